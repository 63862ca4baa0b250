/*
 * Copies an object's identity and pose into a record and back, so that applying a parsed record
 * restores them.
 */
#include "race/track/LocalTransform.h"

#include "engine/core/GameObject.h"

void LocalTransform::apply(engine::GameObject* object) const {
    if (!object) return;
    object->setName(name);
    object->setTag(tag);
    object->setLayer(layer);
    object->transform()->setPositionAndRotation(position, rotation);
    // Scale stays relative to the parent, unlike the world pose set above, so a different parent
    // changes the resulting size.
    object->transform()->setLocalScale(localScale);
}

LocalTransform LocalTransform::parse(const engine::GameObject& object) {
    LocalTransform record;
    record.name = object.name();
    record.tag = object.tag();
    record.layer = object.layer();
    record.position = object.transform()->position();
    record.rotation = object.transform()->rotation();
    record.localScale = object.transform()->localScale();
    return record;
}
