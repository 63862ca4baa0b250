#pragma once
// A (current, last) pair of ids; the campaign keeps its chapters in one. Saved as a nested
// object.

#include "foundation/Fields.h"

#include <cstdint>
#include <string>

class LocalProgressId {
public:
    LocalProgressId() = default;
    LocalProgressId(int32_t current, int32_t last) : m_current(current), m_last(last) {}
    explicit LocalProgressId(int32_t id) : m_current(id), m_last(id) {}

    int32_t current() const { return m_current; }
    void current(int32_t value) { m_current = value; }
    int32_t last() const { return m_last; }
    void last(int32_t value) { m_last = value; }
    bool isLastCurrent() const { return m_current == m_last; }
    // "Current {0}, Last {1}".
    std::string toString() const {
        return "Current " + std::to_string(m_current) + ", Last " + std::to_string(m_last);
    }

    KH_FIELDS(LocalProgressId, m_current, m_last)

private:
    int32_t m_current = 0;
    int32_t m_last = 0;
};
