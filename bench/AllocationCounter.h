#pragma once
// Counts heap allocations made by the process, so a benchmark can report allocations per
// iteration next to its time.

#include <cstdint>

namespace bench {
uint64_t allocationCount();
}
