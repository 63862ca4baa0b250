/*
 * Maintains the transform tree and converts between local and world poses. The local position,
 * rotation and scale are the source of truth; world values come from walking the parents, and the
 * two world matrices and the world rotation are cached against a process-wide change count. World
 * setters convert their input into the parent's space, write the local value and call touch(),
 * without which this transform and its descendants would keep serving old caches. Roots have no
 * parent and are listed by the Runtime instead.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Transform::Transform() {
    m_isBehaviour = false;
    touch();
    hierarchyChanged();
}

Transform::~Transform() { hierarchyChanged(); }

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return const_cast<Transform*>(t);
}

// A transform counts as a child of itself, so setParent's one check also refuses parenting to
// itself. Null gives false, since the walk stops before comparing it.
bool Transform::isChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent) {
        if (t == ancestor) return true;
    }
    return false;
}

Transform* Transform::getChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::error("Transform child out of bounds");
        return nullptr;
    }
    return m_children[static_cast<size_t>(index)];
}

int Transform::getSiblingIndex() const {
    if (m_parent) {
        const auto& list = m_parent->m_children;
        auto it = std::find(list.begin(), list.end(), this);
        return it == list.end() ? 0 : static_cast<int>(it - list.begin());
    }
    const auto& r = Runtime::instance().rootObjects();
    auto it = std::find(r.begin(), r.end(), gameObject());
    return it == r.end() ? 0 : static_cast<int>(it - r.begin());
}

void Transform::setSiblingIndex(int index) {
    hierarchyChanged();
    if (!m_parent) {
        Runtime::instance().insertRoot(gameObject(), index);
        return;
    }
    auto& list = m_parent->m_children;
    list.erase(std::find(list.begin(), list.end(), this));
    // The index counts places after this child has been taken out: in A, B, C, moving A to 1 gives
    // B, A, C.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    hierarchyChanged();
}

void Transform::setAsLastSibling() { setSiblingIndex(1 << 30); }

// Takes the first match at each level without backtracking: with two children named a, the path
// a/b searches only the first. Empty parts are skipped, so a//b equals a/b, and an empty path ends
// at this transform and returns null.
Transform* Transform::find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : current->m_children) {
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return current == this ? nullptr : const_cast<Transform*>(current);
}

// Only links to the new parent, so detach() must have removed the old link first, or this would
// stay in two lists. An index outside 0..size, such as setParent's -1, appends.
void Transform::attach(Transform* parent, int index) {
    m_parent = parent;
    touch();
    hierarchyChanged();
    auto& list = parent->m_children;
    if (index < 0 || index > static_cast<int>(list.size())) list.push_back(this);
    else list.insert(list.begin() + index, this);
}

void Transform::detach() {
    touch();
    hierarchyChanged();
    if (!m_parent) {
        Runtime::instance().unregisterRoot(gameObject());
        return;
    }
    auto& list = m_parent->m_children;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_parent = nullptr;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    if (parent && parent->isChildOf(this)) {
        Log::error("setParent: an object cannot be parented under itself or one of its children");
        return;
    }
    GameObject* go = gameObject();
    if (go->m_destroying) return;
    // The world pose must be read while the old parent is still linked; after detach() these calls
    // would return the local values.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();

    const int32_t scene = go->sceneId();
    detach();
    if (parent) {
        attach(parent, -1);
    } else {
        go->m_sceneId = scene;
        Runtime::instance().registerRoot(go);
    }

    // The local pose may be written after this stamp because nothing in between reads this
    // transform's own world values and so fills its caches.
    touch();
    if (worldPositionStays) {
        if (m_parent) {
            m_localPosition = m_parent->inverseTransformPoint(worldPos);
            m_localRotation = glm::normalize(glm::inverse(m_parent->rotation()) * worldRot);
            const Vector3 ps = m_parent->lossyScale();
            // World scale 6 under a parent of world scale 2 gives local 3. No local scale can undo
            // a parent axis of 0, so that axis becomes 0 instead of being divided by zero.
            m_localScale = Vector3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                                   ps.z != 0 ? worldScale.z / ps.z : 0);
        } else {
            m_localPosition = worldPos;
            m_localRotation = worldRot;
            m_localScale = worldScale;
        }
    }

    // Moving under an inactive parent (or out from under one) changes the hierarchy state.
    const bool nowActive = go->m_activeSelf && (!m_parent || m_parent->gameObject()->activeInHierarchy());
    if (nowActive != go->m_activeInHierarchy) Runtime::instance().setHierarchyActive(go, nowActive);
}

Matrix4 Transform::localMatrix() const {
    Matrix4 m = glm::translate(Matrix4(1.0f), m_localPosition);
    m *= glm::mat4_cast(m_localRotation);
    m = glm::scale(m, m_localScale);
    return m;
}

Matrix4 Transform::localToWorldMatrix() const {
    if (cacheHolds(m_worldMatrixAt)) return m_worldMatrix;
    Matrix4 m = localMatrix();
    for (const Transform* p = m_parent; p; p = p->m_parent) m = p->localMatrix() * m;
    m_worldMatrix = m;
    // If the count is 40 here, a later touch() on this transform or an ancestor stamps 41 or more
    // and voids the cache; a touch() elsewhere leaves it valid.
    m_worldMatrixAt = s_changeCount;
    return m;
}

Matrix4 Transform::worldToLocalMatrix() const {
    if (cacheHolds(m_worldInverseAt)) return m_worldInverse;
    m_worldInverse = glm::inverse(localToWorldMatrix());
    m_worldInverseAt = s_changeCount;
    return m_worldInverse;
}

Vector3 Transform::position() const {
    if (!m_parent) return m_localPosition;
    return m_parent->transformPoint(m_localPosition);
}

void Transform::setPosition(const Vector3& worldPosition) {
    m_localPosition = m_parent ? m_parent->inverseTransformPoint(worldPosition) : worldPosition;
    touch();
}

Quaternion Transform::rotation() const {
    if (cacheHolds(m_worldRotationAt)) return m_worldRotation;
    Quaternion q = m_localRotation;
    for (const Transform* p = m_parent; p; p = p->m_parent) q = p->m_localRotation * q;
    m_worldRotation = q;
    m_worldRotationAt = s_changeCount;
    return q;
}

void Transform::setRotation(const Quaternion& worldRotation) {
    const Quaternion q = glm::normalize(worldRotation);
    // World rotation is parent * local, so the local part is inverse(parent) * world; normalizing
    // keeps rounding error from building up over repeated sets.
    m_localRotation = m_parent ? glm::normalize(glm::inverse(m_parent->rotation()) * q) : q;
    touch();
}

void Transform::setPositionAndRotation(const Vector3& p, const Quaternion& q) {
    setPosition(p);
    setRotation(q);
}

Vector3 Transform::lossyScale() const {
    Vector3 s = m_localScale;
    for (const Transform* p = m_parent; p; p = p->m_parent) s *= p->m_localScale;
    return s;
}

Vector3 Transform::transformPoint(const Vector3& localPoint) const {
    return Vector3(localToWorldMatrix() * Vector4(localPoint, 1.0f));
}

Vector3 Transform::inverseTransformPoint(const Vector3& worldPoint) const {
    return Vector3(worldToLocalMatrix() * Vector4(worldPoint, 1.0f));
}

Vector3 Transform::transformVector(const Vector3& localVector) const {
    return Vector3(localToWorldMatrix() * Vector4(localVector, 0.0f));
}

// For Self the offset is only rotated into world axes, so scale does not stretch it: 2 units
// forward stays 2 world units.
void Transform::translate(const Vector3& offset, Space relativeTo) {
    if (relativeTo == Space::World) setPosition(position() + offset);
    else setPosition(position() + transformDirection(offset));
}

void Transform::rotate(const Vector3& eulerDegrees, Space relativeTo) {
    const Quaternion q = eulerToQuaternion(eulerDegrees);
    if (relativeTo == Space::Self) {
        m_localRotation = glm::normalize(m_localRotation * q);
        touch();
    } else {
        setRotation(q * rotation());
    }
}

void Transform::lookAt(const Vector3& worldTarget, const Vector3& worldUp) {
    const Vector3 dir = worldTarget - position();
    // A target closer than about 1e-6 units gives no usable direction, so the rotation is left
    // alone.
    if (glm::dot(dir, dir) < 1e-12f) return;
    const Vector3 f = glm::normalize(dir);
    Vector3 r = glm::cross(worldUp, f);
    // With worldUp parallel to the view the cross product vanishes, so the world z axis stands in:
    // looking straight up with the default worldUp gives right (-1, 0, 0) and up (0, 0, 1).
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(Vector3(0, 0, 1), f);
    r = glm::normalize(r);
    const Vector3 u = glm::cross(f, r);
    // Columns are the local axes in world space: right, up, forward.
    const glm::mat3 basis(r, u, f);
    setRotation(glm::quat_cast(basis));
}

}  // namespace engine
