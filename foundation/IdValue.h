#pragma once
// Id-and-number records read from data-table cells. Plain values with public fields; they
// exist only in memory (tables read them, nothing saves them).

#include "foundation/Decimal.h"

#include <cstdint>
#include <vector>

namespace KorvaneHelper {

struct IdValue {
    int32_t id = 0;
    int32_t value = 0;

    IdValue() = default;
    IdValue(int32_t idValue, int32_t valueValue) : id(idValue), value(valueValue) {}
    bool operator==(const IdValue&) const = default;
};

struct IdValue2 {
    int32_t id = 0;
    int32_t value01 = 0;
    int32_t value02 = 0;

    IdValue2() = default;
    IdValue2(int32_t idValue, int32_t first, int32_t second) : id(idValue), value01(first), value02(second) {}
    bool operator==(const IdValue2&) const = default;
};

struct IdValueD2 {
    int32_t id = 0;
    Decimal value01;
    Decimal value02;

    IdValueD2() = default;
    IdValueD2(int32_t idValue, const Decimal& first, const Decimal& second)
        : id(idValue), value01(first), value02(second) {}
    bool operator==(const IdValueD2&) const = default;
};

struct IdValueCount {
    int32_t id = 0;
    int32_t value = 0;
    int32_t count = 0;

    IdValueCount() = default;
    IdValueCount(int32_t idValue, int32_t valueValue, int32_t countValue)
        : id(idValue), value(valueValue), count(countValue) {}
    bool operator==(const IdValueCount&) const = default;
};

struct IdCount {
    int32_t id = 0;
    int32_t count = 0;

    IdCount() = default;
    IdCount(int32_t idValue, int32_t countValue) : id(idValue), count(countValue) {}
    // Items 0 and 1 of the list as id and count; a missing item gives 0 (further items are
    // ignored).
    explicit IdCount(const std::vector<int32_t>& values)
        : id(values.size() > 0 ? values[0] : 0), count(values.size() > 1 ? values[1] : 0) {}
    bool operator==(const IdCount&) const = default;
};

}  // namespace KorvaneHelper
