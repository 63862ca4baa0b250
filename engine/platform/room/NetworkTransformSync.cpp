/*
 * Turns the owner's pose into states to send, and received states into the smoothed pose of a
 * remote object. Received states pass a finite check and an optional validator, then enter a list
 * kept strictly ascending by owner time, which each physics step of a remote object samples and
 * prunes. The NetworkView on the same game object supplies the clock and tells which role applies.
 */
#include "engine/platform/room/NetworkTransformSync.h"

#include "engine/core/GameObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/room/RoomService.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// A NaN owner time would break the ordering that the binary searches rely on, so both clocks are
// tested along with the pose and velocity.
bool finite(const SyncState& s) {
    const float f[] = {s.position.x, s.position.y, s.position.z, s.rotation.x, s.rotation.y, s.rotation.z,
                       s.rotation.w, s.velocity.x, s.velocity.y, s.velocity.z};
    for (float v : f)
        if (!std::isfinite(v)) return false;
    return std::isfinite(s.ownerTime) && std::isfinite(s.serverTime);
}

}  // namespace

NetworkView* NetworkTransformSync::view() const { return gameObject()->getComponent<NetworkView>(); }

Transform* NetworkTransformSync::rotationNode() const {
    Transform* node = m_rotationNode.get();
    return node ? node : transform();
}

void NetworkTransformSync::start() {
    NetworkView* v = view();
    if (!v) return;
    v->m_sync = this;
    // A remote body is made kinematic so that the simulation does not fight the poses set by
    // fixedUpdate().
    if (!v->isMine())
        if (auto* body = gameObject()->getComponent<RigidBody>()) body->setKinematic(true);
}

void NetworkTransformSync::onDestroy() {
    // Cleared only while it still points here, so a component registered later keeps its place.
    if (NetworkView* v = view(); v && v->m_sync == this) v->m_sync = nullptr;
}

void NetworkTransformSync::fixedUpdate() {
    NetworkView* v = view();
    if (!v || !v->service() || v->isMine()) return;
    applyAt(v->service()->serverTime());
}

SyncState NetworkTransformSync::capture(double serverTime) {
    SyncState s;
    s.position = transform()->position();
    s.rotation = rotationNode()->localRotation();
    // Without a body the velocity is the position change since the previous capture: 0.5 units in
    // 0.05 s gives 10 per second. A first capture sends zero.
    if (auto* body = gameObject()->getComponent<RigidBody>()) {
        s.velocity = body->velocity();
    } else if (m_lastCaptureTime >= 0.0 && serverTime > m_lastCaptureTime) {
        s.velocity = (s.position - m_lastPosition) / static_cast<float>(serverTime - m_lastCaptureTime);
    }
    m_lastPosition = s.position;
    m_lastCaptureTime = serverTime;
    s.ownerTime = serverTime;
    return s;
}

void NetworkTransformSync::receive(const SyncState& state) {
    if (!finite(state)) {
        ++m_dropped;
        return;
    }
    // The first finite state has nothing to be compared with, so it skips the validator.
    if (m_hasValidated && m_validator && !m_validator(state, m_lastValidated)) {
        ++m_dropped;
        return;
    }
    m_lastValidated = state;
    m_hasValidated = true;
    auto at = std::upper_bound(m_states.begin(), m_states.end(), state.ownerTime,
                               [](double t, const SyncState& s) { return t < s.ownerTime; });
    if (at != m_states.begin() && std::prev(at)->ownerTime == state.ownerTime) {
        *std::prev(at) = state;  // a repeat of the same moment replaces the earlier copy
        return;
    }
    m_states.insert(at, state);
    // A late state older than all the others is itself the one erased here.
    if (m_states.size() > kMaxStates) m_states.erase(m_states.begin());
}

bool NetworkTransformSync::sample(double time, Vector3& position, Quaternion& rotation) const {
    if (m_states.empty()) return false;
    const SyncState& first = m_states.front();
    const SyncState& last = m_states.back();
    if (time <= first.ownerTime) {
        position = first.position;
        rotation = first.rotation;
        return true;
    }
    if (time >= last.ownerTime) {
        // With the last state at 10.0 and a velocity of 2, time 10.1 shows 0.2 units ahead; from
        // 10.25 on it holds at 0.5.
        const double ahead = std::min(time - last.ownerTime, kMaxExtrapolation);
        position = last.position + last.velocity * static_cast<float>(ahead);
        rotation = last.rotation;
        return true;
    }
    // Time lies strictly between the first and last state here, so both neighbours exist, and
    // receive() keeps no equal times, so the divisor is above zero. Time 1.1 between 1.0 and 1.2
    // gives u = 0.5.
    auto next = std::upper_bound(m_states.begin(), m_states.end(), time,
                                 [](double t, const SyncState& s) { return t < s.ownerTime; });
    const SyncState& b = *next;
    const SyncState& a = *std::prev(next);
    const float u = static_cast<float>((time - a.ownerTime) / (b.ownerTime - a.ownerTime));
    position = a.position + (b.position - a.position) * u;
    rotation = glm::slerp(a.rotation, b.rotation, u);
    return true;
}

void NetworkTransformSync::applyAt(double serverTime) {
    const double time = serverTime - kInterpolationDelay;
    Vector3 position;
    Quaternion rotation;
    if (!sample(time, position, rotation)) return;
    // States wholly behind the shown moment are no longer needed (one is kept to interpolate from).
    while (m_states.size() > 2 && m_states[1].ownerTime <= time) m_states.erase(m_states.begin());
    transform()->setPosition(position);
    rotationNode()->setLocalRotation(rotation);
}

}  // namespace engine
