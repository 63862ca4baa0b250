#pragma once
// Languages of the game. The order of the values is also the order of the text columns of
// the string table.

#include <cstdint>

namespace KorvaneHelper {

enum class eLanguage : int32_t {
    Kr = 0,
    En = 1,
    Jp = 2,
    Cn = 3,
    Tw = 4,
    Vn = 5,
    Th = 6,
    Ru = 7,
    Id = 8,
    Es = 9,
    Pt = 10,
    De = 11,
    Tr = 12,
    Hi = 13,
    Fr = 14,
    My = 15,
    It = 16,
    None = 100,
};

}  // namespace KorvaneHelper
