#pragma once
// Position, rotation and scale of a scene object, relative to its parent, and its place among
// its siblings. Every scene object has exactly one; it is the object's first component.

#include "engine/core/Component.h"
#include "engine/core/Types.h"

#include <string_view>
#include <vector>

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
public:
    Transform();
    ~Transform() override;

    Transform* parent() const { return m_parent; }
    // Reparents; with worldPositionStays the world pose is kept, otherwise the local one.
    void setParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    bool isChildOf(const Transform* ancestor) const;

    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* getChild(int index) const;
    const std::vector<Transform*>& children() const { return m_children; }
    int getSiblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    // A child (inactive ones included) by name, or by a path of names joined by '/'.
    Transform* find(std::string_view path) const;

    const Vector3& localPosition() const { return m_localPosition; }
    void setLocalPosition(const Vector3& p) {
        m_localPosition = p;
        touch();
    }
    const Quaternion& localRotation() const { return m_localRotation; }
    void setLocalRotation(const Quaternion& q) {
        m_localRotation = glm::normalize(q);
        touch();
    }
    const Vector3& localScale() const { return m_localScale; }
    void setLocalScale(const Vector3& s) {
        m_localScale = s;
        touch();
    }
    Vector3 localEulerAngles() const { return quaternionToEuler(m_localRotation); }
    void setLocalEulerAngles(const Vector3& degrees) {
        m_localRotation = eulerToQuaternion(degrees);
        touch();
    }

    Vector3 position() const;
    void setPosition(const Vector3& worldPosition);
    Quaternion rotation() const;
    void setRotation(const Quaternion& worldRotation);
    Vector3 eulerAngles() const { return quaternionToEuler(rotation()); }
    void setEulerAngles(const Vector3& degrees) { setRotation(eulerToQuaternion(degrees)); }
    void setPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    // The world scale, approximate under skewed parents.
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
    Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
    Vector3 up() const { return rotation() * Vector3(0, 1, 0); }

    Matrix4 localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;
    Vector3 transformPoint(const Vector3& localPoint) const;
    Vector3 inverseTransformPoint(const Vector3& worldPoint) const;
    // Directions are rotated only; vectors are rotated and scaled.
    Vector3 transformDirection(const Vector3& localDirection) const { return rotation() * localDirection; }
    Vector3 inverseTransformDirection(const Vector3& worldDirection) const {
        return glm::inverse(rotation()) * worldDirection;
    }
    Vector3 transformVector(const Vector3& localVector) const;

    void translate(const Vector3& offset, Space relativeTo = Space::Self);
    void rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void lookAt(const Vector3& worldTarget, const Vector3& worldUp = Vector3(0, 1, 0));

    // The change signal, for caches of world-space values. Every local change (position,
    // rotation, scale, parent, sibling order) stamps the transform with the next value of one
    // process-wide counter; a cache made when changeCount() read S still holds for a transform
    // while changedSince(S) is false, which looks at the transform and its ancestors, so a
    // descendant sees its parents' changes. hierarchyVersion() moves whenever a transform is
    // made, destroyed, reparented or reordered. A set costs a counter increment: no allocation,
    // no virtual call.
    uint64_t changeStamp() const { return m_changeStamp; }
    bool changedSince(uint64_t stamp) const {
        for (const Transform* t = this; t; t = t->m_parent)
            if (t->m_changeStamp > stamp) return true;
        return false;
    }
    static uint64_t changeCount() { return s_changeCount; }
    static uint64_t hierarchyVersion() { return s_hierarchyVersion; }

private:
    friend class GameObject;
    friend class Runtime;

    Matrix4 localMatrix() const;
    void attach(Transform* parent, int index);
    void detach();

    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    Vector3 m_localPosition{0.0f};
    Quaternion m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 m_localScale{1.0f};
    uint64_t m_changeStamp = 0;

    // World-space values kept from their last computation, each with the change count it was
    // made at; valid while changedSince(that count) is false. They are computed exactly as
    // without the cache, so results are bit-identical; karts and cameras read the same node's
    // world pose many times between two moves.
    static constexpr uint64_t kNoCache = ~uint64_t{0};
    mutable Matrix4 m_worldMatrix{1.0f};
    mutable Matrix4 m_worldInverse{1.0f};
    mutable Quaternion m_worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable uint64_t m_worldMatrixAt = kNoCache;
    mutable uint64_t m_worldInverseAt = kNoCache;
    mutable uint64_t m_worldRotationAt = kNoCache;
    bool cacheHolds(uint64_t at) const { return at != kNoCache && !changedSince(at); }

    void touch() { m_changeStamp = ++s_changeCount; }
    static void hierarchyChanged() { ++s_hierarchyVersion; }
    inline static uint64_t s_changeCount = 0;
    inline static uint64_t s_hierarchyVersion = 0;
};

}  // namespace engine
