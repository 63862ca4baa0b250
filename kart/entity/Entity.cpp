/*
 * Takes the identity part of a record into the entity's own fields.
 */
#include "kart/entity/Entity.h"

void Entity::initialize(const EntityData& entityData) {
    m_uuid = entityData.uuid;
    m_uuid4 = entityData.uuid4;
    m_suid = entityData.suid;
    m_id = entityData.id;
    m_entityType = entityData.entityType;
}
