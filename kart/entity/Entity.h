#pragma once
// Everything that drives on a road: a pooled component given its identity by an entity record
// once per use. The identity stays as it was while the entity waits in its pool, until the
// next initialize overwrites it. resourceId and modelId stay on the record.

#include "kart/entity/EntityData.h"

#include "foundation/PoolObject.h"

#include <cstdint>
#include <optional>
#include <string>

class Entity : public KorvaneHelper::PoolObject {
public:
    using EntityData = ::EntityData;

    // Copies uuid, uuid4, suid, id and entityType from the record.
    virtual void initialize(const EntityData& entityData);

    int32_t id() const { return m_id; }
    const std::optional<std::string>& uuid() const { return m_uuid; }
    const std::optional<std::string>& uuid4() const { return m_uuid4; }
    int32_t suid() const { return m_suid; }
    eEntity entityType() const { return m_entityType; }

private:
    int32_t m_id = 0;
    std::optional<std::string> m_uuid;
    std::optional<std::string> m_uuid4;
    int32_t m_suid = 0;
    eEntity m_entityType = eEntity::None;
};

// The base of an entity's pooled visual model.
class EntityModel : public KorvaneHelper::PoolObject {};
