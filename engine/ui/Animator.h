#pragma once
// State-machine animation in the animate phase. A controller (registered by resource path as
// a builder, like templates: each animator gets a fresh one) holds parameters, states with
// clips and transitions. A clip has a length, a loop flag, curves over animatable properties of
// the object or a child by path, and events (time, handler name, argument) delivered to the
// object's components that handle animation events.
//
//   engine::AnimatorControllers::add("UI/Popup", [] {
//       auto c = std::make_shared<engine::AnimatorController>();
//       c->addParameter("Show", engine::AnimatorParameterType::Trigger);
//       auto& open = c->addState("Open", clip);   // the first state is the default
//       ...
//       return c;
//   });
//   animator->setController("UI/Popup");
//   animator->setTrigger("Show");
//
// Transitions are instant: from the current state or from any state, when every condition
// holds (and, with an exit time, once the state's normalised time reaches it). Any-state
// transitions never go to the state already playing unless allowed. Each event comes once as
// the state's time passes it; one at 0 comes when a state is entered at 0; a non-looping
// state's end event also comes when played from normalised 1. Setting a parameter to its value
// changes nothing. Re-enabling goes back to the default state and parameter values unless
// `keepStateOnDisable`.

#include "engine/core/Component.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

enum class AnimatedProperty : int32_t {
    LocalPositionX, LocalPositionY, LocalPositionZ, LocalScaleX, LocalScaleY, LocalScaleZ, LocalRotationZ,
    AnchoredPositionX, AnchoredPositionY, SizeDeltaX, SizeDeltaY,
    Alpha,  // the CanvasGroup's
    ColorR, ColorG, ColorB, ColorA,  // the Graphic's
    Fill,   // the Image's fill amount
    Active, // the object's active flag (value > 0.5)
};

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
};

struct AnimationCurve {
    std::string path;  // the child's path from the animator's object; empty for the object
    AnimatedProperty property = AnimatedProperty::Alpha;
    std::vector<Keyframe> keys;  // by time; linear between keys, held outside
    float evaluate(float time) const;
};

using AnimationEventArg = std::variant<std::monostate, int32_t, float, std::string>;

struct AnimationEvent {
    float time = 0.0f;
    std::string handler;
    AnimationEventArg argument;
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;
};

// Components that take animation events by handler name.
struct IAnimationEventHandler {
    virtual ~IAnimationEventHandler() = default;
    virtual void onAnimationEvent(std::string_view handler, const AnimationEventArg& argument) = 0;
};

enum class AnimatorParameterType : int32_t { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorCondition {
    enum class Mode : int32_t { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };
    Mode mode = Mode::If;
    std::string parameter;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int32_t destination = -1;  // state index
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalised
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1.0f;
    std::vector<AnimatorTransition> transitions;
    // A transition to `destination` by name, filled in by the controller's `connect`.
    AnimatorTransition& addTransition(int32_t destination);
};

class AnimatorController {
public:
    struct Parameter {
        std::string name;
        AnimatorParameterType type;
        float defaultValue = 0.0f;
    };
    void addParameter(std::string name, AnimatorParameterType type, float defaultValue = 0.0f);
    AnimatorState& addState(std::string name, std::shared_ptr<const AnimationClip> clip);
    AnimatorTransition& addAnyStateTransition(int32_t destination);
    int32_t stateIndex(std::string_view name) const;
    void setDefaultState(int32_t index) { m_default = index; }

    const std::vector<Parameter>& parameters() const { return m_parameters; }
    std::vector<AnimatorState>& states() { return m_states; }
    const std::vector<AnimatorState>& states() const { return m_states; }
    const std::vector<AnimatorTransition>& anyStateTransitions() const { return m_any; }
    int32_t defaultState() const { return m_default; }
    // The clips of every state, by name.
    std::shared_ptr<const AnimationClip> clip(std::string_view name) const;

private:
    std::vector<Parameter> m_parameters;
    std::vector<AnimatorState> m_states;
    std::vector<AnimatorTransition> m_any;
    int32_t m_default = 0;
};

// Controllers by resource path.
class AnimatorControllers {
public:
    using Builder = std::function<std::shared_ptr<AnimatorController>()>;
    static void add(std::string path, Builder builder);
    // A fresh controller; none (with an error) for an unknown path.
    static std::shared_ptr<AnimatorController> build(std::string_view path);
};

struct AnimatorStateInfo {
    std::string_view name;
    float normalizedTime = 0.0f;  // counts loops: 2.5 is half way through the third
    float length = 0.0f;
    float speed = 1.0f;
    bool loop = false;
    bool isName(std::string_view n) const { return name == n; }
};

class Animator : public Component {
public:
    enum class UpdateMode : int32_t { Normal = 0, UnscaledTime = 2 };

    bool setController(std::string_view path);
    void setController(std::shared_ptr<AnimatorController> controller);
    AnimatorController* controller() const { return m_controller.get(); }

    UpdateMode updateMode = UpdateMode::Normal;
    float speed = 1.0f;
    bool keepStateOnDisable = false;

    // Unknown names warn and read 0 (false).
    void setFloat(std::string_view name, float v);
    void setInteger(std::string_view name, int32_t v);
    void setBool(std::string_view name, bool v);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    float getFloat(std::string_view name) const;
    int32_t getInteger(std::string_view name) const;
    bool getBool(std::string_view name) const;

    // Jumps to a state at a normalised time (negative: from the start); layer 0 only.
    void play(std::string_view state, int32_t layer = 0, float normalizedTime = -1.0f);
    AnimatorStateInfo currentStateInfo(int32_t layer = 0) const;
    std::shared_ptr<const AnimationClip> clip(std::string_view name) const;

    // Advances by `dt` seconds of this animator's time (the animate phase calls it).
    void advance(float dt);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    int32_t parameterIndex(std::string_view name) const;
    void resetToDefault();
    void enter(int32_t state, float normalizedTime);
    bool conditionsHold(const AnimatorTransition& t) const;
    void consumeTriggers(const AnimatorTransition& t);
    void fireEvents(float from, float to, bool inclusiveFrom);
    void apply();

    std::shared_ptr<AnimatorController> m_controller;
    std::vector<float> m_values;
    int32_t m_state = -1;
    float m_time = 0.0f;  // seconds into the state (not wrapped)
    bool m_started = false;
};

}  // namespace engine
