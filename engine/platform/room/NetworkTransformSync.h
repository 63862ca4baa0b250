#pragma once
// Keeps a network object's pose in step across clients. The owner's service sends the position,
// the rotation of one chosen node (the object itself unless another is set), the velocity and
// its server time for all of its objects in one unreliable message per tick. Other clients keep
// the received states ordered by the owner's time and show the object 100 ms in the past,
// interpolated between states; past the newest state they extrapolate along its velocity for at
// most 250 ms, then hold. Remote objects' bodies are kinematic and moved every physics step.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/Types.h"

#include <functional>
#include <vector>

namespace engine {

class NetworkView;

struct SyncState {
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 velocity{0.0f};
    double ownerTime = 0.0;   // the owner's server time when it sent the state
    double serverTime = 0.0;  // when the server received it
};

class NetworkTransformSync final : public Component {
public:
    static constexpr double kInterpolationDelay = 0.1;
    static constexpr double kMaxExtrapolation = 0.25;
    static constexpr size_t kMaxStates = 32;

    // (received, last validated) → accept. Non-finite states never reach it.
    using Validator = std::function<bool(const SyncState& received, const SyncState& lastValidated)>;

    void setValidator(Validator validator) { m_validator = std::move(validator); }
    // The node whose local rotation is sent and set (the object's own transform when unset).
    void setRotationNode(Transform* node) { m_rotationNode = node; }
    Transform* rotationNode() const;

    // A received state: dropped when not finite or refused by the validator, else kept in order.
    void receive(const SyncState& state);
    // The pose shown at a server time, from the kept states; false when there are none.
    bool sample(double time, Vector3& position, Quaternion& rotation) const;
    // Moves the object to its pose at the service's server time less the interpolation delay.
    void applyAt(double serverTime);

    const std::vector<SyncState>& states() const { return m_states; }
    bool hasValidated() const { return m_hasValidated; }
    const SyncState& lastValidated() const { return m_lastValidated; }
    size_t droppedStates() const { return m_dropped; }

    // The state the owner sends now.
    SyncState capture(double serverTime);

protected:
    void start() override;
    void fixedUpdate() override;
    void onDestroy() override;

private:
    NetworkView* view() const;

    Validator m_validator;
    Ref<Transform> m_rotationNode;
    std::vector<SyncState> m_states;  // ascending owner time
    SyncState m_lastValidated;
    bool m_hasValidated = false;
    size_t m_dropped = 0;
    Vector3 m_lastPosition{0.0f};
    double m_lastCaptureTime = -1.0;
};

}  // namespace engine
