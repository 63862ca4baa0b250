#pragma once
// Days of the week as the tables number them: Monday 1 to Sunday 7, 0 for none.

#include <cstdint>

enum class eDay : int32_t {
    None = 0,
    Monday = 1,
    Tuesday = 2,
    Wednesday = 3,
    Thursday = 4,
    Friday = 5,
    Saturday = 6,
    Sunday = 7,
};
