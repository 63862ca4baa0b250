#pragma once
// The customisation of one car: the body, wheel and paint custom rows in use and every custom
// row the car owns. The car table's rows hold one as a new car's default; a new car takes its
// own copy (clone). Saved with its car, fields in this order.

#include "foundation/Fields.h"

#include <cstdint>
#include <vector>

// Custom kinds.
enum class eCustom : int32_t { None = 0, Body = 1, Wheel = 2, Paint = 3 };

class LocalCarCustom {
public:
    int32_t bodyId() const { return m_bodyId; }
    int32_t wheelId() const { return m_wheelId; }
    int32_t paintId() const { return m_paintId; }
    const std::vector<int32_t>& ownIds() const { return m_ownIds; }

    // The id in use for Body, Wheel or Paint; 0 for any other kind.
    int32_t getId(eCustom customType) const;
    // Sets the id in use for Body, Wheel or Paint (nothing for other kinds), then owns the
    // id in every case.
    void setId(eCustom customType, int32_t customRowId);
    // Appends the id to the owned ids unless it is already there.
    void addOwn(int32_t customRowId);
    bool isOwn(int32_t customRowId) const;
    // Whether the id is the one in use for that kind; false for other kinds.
    bool isCurrent(eCustom customType, int32_t customRowId) const;
    // A copy with its own owned list.
    LocalCarCustom clone() const { return *this; }

    std::vector<int32_t> m_ownIds;
    int32_t m_bodyId = 0;
    int32_t m_wheelId = 0;
    int32_t m_paintId = 0;

    KH_FIELDS(LocalCarCustom, m_ownIds, m_bodyId, m_wheelId, m_paintId)
};
