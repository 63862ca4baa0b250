/*
 * Keeps one car's body, wheel and paint ids in step with the list of ids it owns. Setting an id
 * also passes it through addOwn, which uses isOwn to keep duplicates out, so the list grows in
 * order of first use. Nothing here removes an owned id.
 */
#include "data/LocalCarCustom.h"

#include <algorithm>

int32_t LocalCarCustom::getId(eCustom customType) const {
    switch (customType) {
        case eCustom::Body:
            return m_bodyId;
        case eCustom::Wheel:
            return m_wheelId;
        case eCustom::Paint:
            return m_paintId;
        case eCustom::None:
            break;
    }
    return 0;
}

void LocalCarCustom::setId(eCustom customType, int32_t customRowId) {
    switch (customType) {
        case eCustom::Body:
            m_bodyId = customRowId;
            break;
        case eCustom::Wheel:
            m_wheelId = customRowId;
            break;
        case eCustom::Paint:
            m_paintId = customRowId;
            break;
        case eCustom::None:
            break;
    }
    // Runs after the switch, so None changes no slot yet still records the id.
    addOwn(customRowId);
}

void LocalCarCustom::addOwn(int32_t customRowId) {
    if (!isOwn(customRowId)) m_ownIds.push_back(customRowId);
}

bool LocalCarCustom::isOwn(int32_t customRowId) const {
    return std::find(m_ownIds.begin(), m_ownIds.end(), customRowId) != m_ownIds.end();
}

bool LocalCarCustom::isCurrent(eCustom customType, int32_t customRowId) const {
    // None is answered apart because getId gives 0 for it, and a plain comparison would make id 0
    // current.
    switch (customType) {
        case eCustom::Body:
        case eCustom::Wheel:
        case eCustom::Paint:
            return getId(customType) == customRowId;
        case eCustom::None:
            break;
    }
    return false;
}
