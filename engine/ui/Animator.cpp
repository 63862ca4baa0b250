/*
 * Plays animation clips on scene objects, driven by a state machine of parameters, conditions and
 * transitions. Controllers come from builders registered under a path, and enabled animators are
 * stepped from a hook in the Animate phase. A step moves the time on, fires the clip events it
 * passes, writes the curve values to their targets and then takes at most one transition. Event
 * handlers run in the middle of a step and may disable or destroy the animator, which is why the
 * stepping code holds a Ref to it and tests its state after firing.
 */
#include "engine/ui/Animator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace engine {
namespace {

constexpr int32_t kAnimateHookOrder = 0;

// The transparent comparison lets a string_view be looked up without building a string.
std::map<std::string, AnimatorControllers::Builder, std::less<>>& builders() {
    static std::map<std::string, AnimatorControllers::Builder, std::less<>> b;
    return b;
}

// The list of enabled animators, together with the hook that steps them. It is created on first
// use, when an animator is first enabled or disabled.
struct Registry {
    std::vector<Animator*> animators;
    Registry() {
        hook();
        // A runtime reset forgets both the animators and the registered builders, so controllers
        // must be added again afterwards.
        Runtime::instance().addResetHook([this] {
            animators.clear();
            builders().clear();
            hook();
        });
    }
    void hook() {
        Runtime::instance().addPhaseHook(FramePhase::Animate, [this] {
            // Goes by index and reads the size afresh each time, because a handler may enable an
            // animator and so grow the list. One added during the pass is stepped in the same
            // pass.
            for (size_t i = 0; i < animators.size(); ++i) {
                Animator* a = animators[i];
                if (!a) continue;
                const float dt = a->updateMode == Animator::UpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
                detail::guarded([&] { a->advance(dt); });
            }
            // Entries cleared by onDisable are removed only here, when no loop is walking the
            // list.
            std::erase(animators, nullptr);
        }, kAnimateHookOrder);
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

// Interpolates linearly between keys, which must be in ascending time order, and holds the end
// values outside them. With keys (0, 0) and (2, 10), time 0.5 gives 2.5. Two keys at the same time
// make a step: that exact time gives the first one's value, and later times start from the second.
float AnimationCurve::evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].time) {
            const Keyframe& a = keys[i - 1];
            const Keyframe& b = keys[i];
            const float span = b.time - a.time;
            return span > 0.0f ? a.value + (b.value - a.value) * (t - a.time) / span : b.value;
        }
    // Reached when t is not a number, as each comparison above is then false.
    return keys.back().value;
}

// The destination is an index into the controller's states, as stateIndex returns it.
AnimatorTransition& AnimatorState::addTransition(int32_t destination) {
    transitions.push_back({});
    transitions.back().destination = destination;
    return transitions.back();
}

// An animator keeps its values in the same order as this list and sizes them in resetToDefault, so
// parameters are to be added before the controller is handed to an animator.
void AnimatorController::addParameter(std::string name, AnimatorParameterType type, float defaultValue) {
    m_parameters.push_back({std::move(name), type, defaultValue});
}

AnimatorState& AnimatorController::addState(std::string name, std::shared_ptr<const AnimationClip> clip) {
    AnimatorState state;
    state.name = std::move(name);
    state.clip = std::move(clip);
    m_states.push_back(std::move(state));
    return m_states.back();
}

AnimatorTransition& AnimatorController::addAnyStateTransition(int32_t destination) {
    m_any.push_back({});
    m_any.back().destination = destination;
    return m_any.back();
}

// The first state of that name wins; -1 when there is none.
int32_t AnimatorController::stateIndex(std::string_view name) const {
    for (size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

// Matches the name of the clip itself, not that of the state holding it.
std::shared_ptr<const AnimationClip> AnimatorController::clip(std::string_view name) const {
    for (const auto& s : m_states)
        if (s.clip && s.clip->name == name) return s.clip;
    return nullptr;
}

// Adding under a path already taken replaces the earlier builder.
void AnimatorControllers::add(std::string path, Builder builder) { builders()[std::move(path)] = std::move(builder); }

std::shared_ptr<AnimatorController> AnimatorControllers::build(std::string_view path) {
    auto it = builders().find(path);
    // An empty builder is treated like a missing one, since calling it would throw.
    if (it == builders().end() || !it->second) {
        Log::error(std::string("Animator: no controller at \"").append(path).append("\""));
        return nullptr;
    }
    return it->second();
}

bool Animator::setController(std::string_view path) {
    auto c = AnimatorControllers::build(path);
    // On failure the present controller and its state are left as they were.
    if (!c) return false;
    setController(std::move(c));
    return true;
}

void Animator::setController(std::shared_ptr<AnimatorController> controller) {
    m_controller = std::move(controller);
    // The old state index and values belong to the previous controller. The default state is
    // entered at the next step, unless play comes first.
    resetToDefault();
}

void Animator::onEnable() {
    registry().animators.push_back(this);
    // State and parameter values survive a disable only when keepStateOnDisable is set and a state
    // has been entered before.
    if (!keepStateOnDisable || !m_started) resetToDefault();
}

void Animator::onDisable() {
    // The entry is cleared, not erased, because this may run inside the hook's loop, where erasing
    // would shift the entries and skip an animator.
    for (auto& a : registry().animators)
        if (a == this) a = nullptr;
}

void Animator::resetToDefault() {
    m_values.clear();
    // -1 means no state yet; advance enters the default state when it finds this.
    m_state = -1;
    m_time = 0.0f;
    m_started = false;
    if (!m_controller) return;
    // One value for each parameter, in the same order, so a parameter's index serves for both
    // lists.
    for (const auto& p : m_controller->parameters()) m_values.push_back(p.defaultValue);
}

int32_t Animator::parameterIndex(std::string_view name) const {
    if (m_controller) {
        const auto& ps = m_controller->parameters();
        for (size_t i = 0; i < ps.size(); ++i)
            if (ps[i].name == name) return static_cast<int32_t>(i);
    }
    Log::warning(std::string("Animator: no parameter named \"").append(name).append("\""));
    return -1;
}

void Animator::setFloat(std::string_view n, float v) {
    if (int32_t i = parameterIndex(n); i >= 0) m_values[size_t(i)] = v;
}
void Animator::setInteger(std::string_view n, int32_t v) {
    // All parameter types are stored as float, so integers beyond 16777216 may be rounded.
    if (int32_t i = parameterIndex(n); i >= 0) m_values[size_t(i)] = float(v);
}
void Animator::setBool(std::string_view n, bool v) {
    if (int32_t i = parameterIndex(n); i >= 0) m_values[size_t(i)] = v ? 1.0f : 0.0f;
}
// A trigger is a bool that is cleared by the transition it sets off; until then it stays set.
void Animator::setTrigger(std::string_view n) { setBool(n, true); }
void Animator::resetTrigger(std::string_view n) { setBool(n, false); }
float Animator::getFloat(std::string_view n) const {
    const int32_t i = parameterIndex(n);
    // An unknown name logs a warning and reads as 0, which getInteger and getBool pass on as 0 and
    // false.
    return i >= 0 ? m_values[size_t(i)] : 0.0f;
}
int32_t Animator::getInteger(std::string_view n) const { return static_cast<int32_t>(getFloat(n)); }
bool Animator::getBool(std::string_view n) const { return getFloat(n) != 0.0f; }

std::shared_ptr<const AnimationClip> Animator::clip(std::string_view name) const {
    return m_controller ? m_controller->clip(name) : nullptr;
}

AnimatorStateInfo Animator::currentStateInfo(int32_t) const {
    AnimatorStateInfo info;
    if (!m_controller || m_state < 0) return info;
    const AnimatorState& s = m_controller->states()[size_t(m_state)];
    info.name = s.name;
    info.speed = s.speed;
    if (s.clip) {
        info.length = s.clip->length;
        info.loop = s.clip->loop;
        // Time is not wrapped for looping clips, so the whole part counts finished passes: time 5
        // in a clip of length 2 gives 2.5. A clip of no length counts as finished.
        info.normalizedTime = s.clip->length > 0.0f ? m_time / s.clip->length : 1.0f;
    }
    return info;
}

// Enters the state at once, without conditions or transitions, and shows its pose straight away.
// The start is a fraction of the clip's length, with negative values taken as 0.
void Animator::play(std::string_view state, int32_t, float normalizedTime) {
    if (!m_controller) return;
    const int32_t i = m_controller->stateIndex(state);
    if (i < 0) {
        Log::warning(std::string("Animator: no state named \"").append(state).append("\""));
        return;
    }
    m_started = true;
    enter(i, normalizedTime < 0.0f ? 0.0f : normalizedTime);
}

// Starting at 0 fires the events at time 0 here, because later steps leave out their own start
// time. A start partway through fires none of the events it jumps over.
void Animator::enter(int32_t state, float normalizedTime) {
    m_state = state;
    const AnimatorState& s = m_controller->states()[size_t(state)];
    const float length = s.clip ? s.clip->length : 0.0f;
    m_time = normalizedTime * length;
    if (!s.clip) return;
    if (normalizedTime == 0.0f) fireEvents(0.0f, 0.0f, true);
    else if (!s.clip->loop && normalizedTime >= 1.0f) fireEvents(length, length, true);  // a jump to the end still ends
    apply();
}

// True when all conditions hold; one that names an unknown parameter fails. An empty list holds as
// well, which is why advance rules out transitions with neither conditions nor an exit time.
bool Animator::conditionsHold(const AnimatorTransition& t) const {
    const auto& ps = m_controller->parameters();
    for (const auto& c : t.conditions) {
        int32_t idx = -1;
        for (size_t i = 0; i < ps.size(); ++i)
            if (ps[i].name == c.parameter) idx = int32_t(i);
        if (idx < 0) return false;
        const float v = m_values[size_t(idx)];
        using M = AnimatorCondition::Mode;
        switch (c.mode) {
            case M::If: if (v == 0.0f) return false; break;
            case M::IfNot: if (v != 0.0f) return false; break;
            case M::Greater: if (!(v > c.threshold)) return false; break;
            case M::Less: if (!(v < c.threshold)) return false; break;
            // An exact comparison, suited to integer parameters; a computed float may miss its
            // threshold by rounding.
            case M::Equals: if (v != c.threshold) return false; break;
            case M::NotEqual: if (v == c.threshold) return false; break;
        }
    }
    return true;
}

// Clears only the triggers this transition names, so others stay set for a later one.
void Animator::consumeTriggers(const AnimatorTransition& t) {
    const auto& ps = m_controller->parameters();
    for (const auto& c : t.conditions)
        for (size_t i = 0; i < ps.size(); ++i)
            if (ps[i].name == c.parameter && ps[i].type == AnimatorParameterType::Trigger) m_values[i] = 0.0f;
}

// Events whose time, within one pass of the clip, lies in (from, to] (or [from, to]).
void Animator::fireEvents(float from, float to, bool inclusiveFrom) {
    const AnimatorState& s = m_controller->states()[size_t(m_state)];
    if (!s.clip) return;
    Ref<Animator> self(this);
    const int32_t state = m_state;
    for (const AnimationEvent& e : s.clip->events) {
        // Leaving out the start lets consecutive steps share a boundary without firing its event
        // twice.
        if (!(e.time < to || e.time == to) || !(e.time > from || (inclusiveFrom && e.time == from))) continue;
        GameObject* go = gameObject();
        // Handlers are looked for on the animator's own object only. The count is read again each
        // time, since a handler may add or remove components.
        for (int i = 0; go && i < go->componentCount(); ++i) {
            Component* c = go->componentAt(i);
            if (auto* h = dynamic_cast<IAnimationEventHandler*>(c); h && c->isActiveAndEnabled())
                detail::guarded([&] { h->onAnimationEvent(e.handler, e.argument); });
            if (!self || !isActiveAndEnabled() || go->isDestroyPending()) return;  // the handler took the object away
        }
        // A handler moved the animator to another state, so the rest of this clip's events no
        // longer apply.
        if (m_state != state) return;
    }
}

void Animator::advance(float dt) {
    if (!m_controller || m_controller->states().empty()) return;
    // The first step enters the default state at time 0 and then goes on to advance by dt in the
    // same frame.
    if (m_state < 0) {
        m_started = true;
        enter(m_controller->defaultState(), 0.0f);
        if (!isActiveAndEnabled()) return;
    }
    Ref<Animator> self(this);
    const AnimatorState* s = &m_controller->states()[size_t(m_state)];
    const float length = s->clip ? s->clip->length : 0.0f;
    const float step = dt * speed * s->speed;
    const float before = m_time;
    // With a zero or negative step the time stands still, but the pose is still written and
    // transitions are still checked.
    if (length > 0.0f && step > 0.0f) {
        float after = m_time + step;
        // A clip that does not loop stops at its end. From then on before equals after, so its end
        // events are not fired again.
        if (!s->clip->loop) after = std::min(after, length);
        // Events per pass of the clip between the two times.
        float t = before;
        // Splits the step at the clip's ends, so that events are compared with times inside one
        // pass. For a looping clip of length 1 going from 0.75 to 1.25, this fires (0.75, 1], then
        // the events at 0, then (0, 0.25].
        while (t < after && self) {
            const float passStart = std::floor(t / length) * length;
            const float passEnd = std::min(after, passStart + length);
            fireEvents(t - passStart, passEnd - passStart, false);
            if (!self || !isActiveAndEnabled()) return;
            if (passEnd >= passStart + length && s->clip->loop) fireEvents(-1.0f, 0.0f, false);  // time 0 of the next pass
            t = passEnd;
            if (passEnd == after) break;
        }
        // Comes before any member is touched, as a handler may have destroyed the animator.
        if (!self) return;
        m_time = after;
    }
    apply();
    // Transitions: any state first, then the current state's; at most one per frame.
    const float normalized = length > 0.0f ? m_time / length : 1.0f;
    auto ready = [&](const AnimatorTransition& t) {
        // For a clip of length 2 an exit time of 0.75 is met from time 1.5 on. In a looping clip
        // it stays met in later passes, because the normalized time keeps growing.
        if (t.hasExitTime && normalized < t.exitTime) return false;
        if (!t.hasExitTime && t.conditions.empty()) return false;
        return conditionsHold(t);
    };
    for (const auto& t : m_controller->anyStateTransitions()) {
        // Without this a condition that stays true would restart the state at every step.
        if (t.destination == m_state && !t.canTransitionToSelf) continue;
        if (ready(t)) {
            // Done before enter, whose event handlers may set the same trigger again; clearing it
            // afterwards would lose that.
            consumeTriggers(t);
            enter(t.destination, 0.0f);
            return;
        }
    }
    for (const auto& t : s->transitions) {
        // A negative destination leads nowhere and is passed over.
        if (t.destination < 0 || (t.destination == m_state && !t.canTransitionToSelf)) continue;
        if (ready(t)) {
            consumeTriggers(t);
            enter(t.destination, 0.0f);
            return;
        }
    }
}

void Animator::apply() {
    const AnimatorState& s = m_controller->states()[size_t(m_state)];
    if (!s.clip) return;
    const float length = s.clip->length;
    float t = m_time;
    // At exactly the clip's length this gives 0, so a looping clip shows its first pose there, not
    // its last.
    if (s.clip->loop && length > 0.0f) t = std::fmod(m_time, length);
    for (const AnimationCurve& c : s.clip->curves) {
        // The path is looked up anew at each apply, so a target that is missing is skipped now and
        // picked up once it exists.
        Transform* target = c.path.empty() ? transform() : transform()->find(c.path);
        if (!target) continue;
        GameObject* go = target->gameObject();
        const float v = c.evaluate(t);
        // Read again for each curve, so a curve changes one axis and keeps what earlier curves
        // wrote to the others.
        Vector3 p = target->localPosition(), sc = target->localScale();
        using P = AnimatedProperty;
        switch (c.property) {
            case P::LocalPositionX: p.x = v; target->setLocalPosition(p); break;
            case P::LocalPositionY: p.y = v; target->setLocalPosition(p); break;
            case P::LocalPositionZ: p.z = v; target->setLocalPosition(p); break;
            case P::LocalScaleX: sc.x = v; target->setLocalScale(sc); break;
            case P::LocalScaleY: sc.y = v; target->setLocalScale(sc); break;
            case P::LocalScaleZ: sc.z = v; target->setLocalScale(sc); break;
            // Unlike position and scale, this sets the whole rotation: the x and y angles become
            // 0.
            case P::LocalRotationZ: target->setLocalEulerAngles({0, 0, v}); break;
            case P::AnchoredPositionX:
            case P::AnchoredPositionY:
            case P::SizeDeltaX:
            case P::SizeDeltaY:
                if (auto* rt = go->getComponent<RectTransform>()) {
                    if (c.property == P::AnchoredPositionX || c.property == P::AnchoredPositionY) {
                        Vector2 a = rt->anchoredPosition();
                        a[c.property == P::AnchoredPositionX ? 0 : 1] = v;
                        rt->setAnchoredPosition(a);
                    } else {
                        Vector2 d = rt->sizeDelta();
                        d[c.property == P::SizeDeltaX ? 0 : 1] = v;
                        rt->setSizeDelta(d);
                    }
                }
                break;
            case P::Alpha:
                if (auto* g = go->getComponent<CanvasGroup>()) g->setAlpha(v);
                break;
            case P::ColorR:
            case P::ColorG:
            case P::ColorB:
            case P::ColorA:
                if (auto* g = go->getComponent<Graphic>()) {
                    // The colour is read, changed in one channel and written back, so the four
                    // channels can have separate curves.
                    Color col = g->color();
                    (c.property == P::ColorR ? col.r : c.property == P::ColorG ? col.g : c.property == P::ColorB ? col.b : col.a) = v;
                    g->setColor(col);
                }
                break;
            case P::Fill:
                if (auto* img = go->getComponent<Image>()) img->setFillAmount(v);
                break;
            case P::Active:
                // The animator's own object is left out, as switching it off would disable the
                // animator, which could then not switch it on again. A curve running from 0 to 1
                // switches its target on just past the halfway point.
                if (go != gameObject()) go->setActive(v > 0.5f);
                break;
        }
    }
}

}  // namespace engine
