/*
 * Carries scene objects along straight, damped, bouncing or curved paths, frame by frame, and
 * keeps positions inside optional boundaries. Each public move() ends in BaseMove::start(), which
 * stops the previous run, checks the speed and hands the virtual coMove() to a routine host. Some
 * movers do the stepping in coMove() itself; others start inner routines on the shared host and
 * learn of their end through callbacks or shared flags. Inner routines have handles of their own,
 * so such movers also stop them in stop() and in their destructors. The moved object may vanish
 * between frames, so it is fetched again after each wait before it is used.
 */
#include "ui/kit/UIMoves.h"

#include "foundation/Logx.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace KorvaneHelper {

namespace {
// Lengths at or below this count as having no direction, which keeps the divisions by length away
// from zero.
constexpr float kDirEpsilon = 0.00001f;
const engine::Vector3 kUp{0.0f, 1.0f, 0.0f};

// Holds the mover while its routine runs, so a caller may drop it after move().
engine::Routine coKeepAlive(std::shared_ptr<BaseMove> self, engine::Routine inner) {
    engine::Routine body = std::move(inner);
    // self lives in this routine's frame, so the mover's reference is released only when the inner
    // routine has ended or this frame is destroyed.
    co_await std::move(body);
    (void)self;
}

// Tells a handle that was given a routine from one that never was, so stopIfSet() can be called on
// a mover that has not started.
bool isSet(const engine::RoutineHandle& h) { return h.slot() != engine::kNoRoutine; }
void stopIfSet(CoroutineHelper::Data& data) {
    if (isSet(data.coroutine)) data.stop();
}
}  // namespace

// ---------------------------------------------------------------- helpers and boundaries

void MoveHelper::getMoveDir(const engine::Vector3& start, const engine::Vector3& dest, eFixAxis fixAxis,
                            engine::Vector3& dir, float& len) {
    engine::Vector3 d = dest - start;
    const auto bits = static_cast<int32_t>(fixAxis);
    // Each fixed axis is one bit, so combinations work and All clears all three. From (0,0,0) to
    // (3,4,0) with Y fixed, d becomes (3,0,0), len 3 and dir (1,0,0).
    if (bits & static_cast<int32_t>(eFixAxis::X)) d.x = 0.0f;
    if (bits & static_cast<int32_t>(eFixAxis::Y)) d.y = 0.0f;
    if (bits & static_cast<int32_t>(eFixAxis::Z)) d.z = 0.0f;
    len = glm::length(d);
    dir = len > kDirEpsilon ? d / len : engine::Vector3(0.0f);
}

void MoveBoundary::check(engine::Vector3&) {}
// A plain MoveBoundary reports every position as outside, whereas a mover with no boundary at all
// counts every position as inside (see BaseMove::isInBoundary).
bool MoveBoundary::isIn(const engine::Vector3&) { return false; }
MoveBoundary::eCollision MoveBoundary::isCollision(const engine::Vector3&) { return eCollision::None; }

void MoveBoundaryCircle::check(engine::Vector3& position) {
    const engine::Vector3 off = position - m_center;
    const float d = glm::length(off);
    if (d < m_radius) return;
    // Scales the offset back to the radius: with the center at the origin and radius 5, (6,0,8)
    // has length 10 and becomes (3,0,4). An offset too short to give a direction lands on the
    // center; that needs a radius just as small, since d is at least the radius here.
    position = d <= kDirEpsilon ? m_center : m_center + off / d * m_radius;
}

bool MoveBoundaryCircle::isIn(const engine::Vector3& position) {
    const engine::Vector3 off = position - m_center;
    // Compares squares to spare the root. The surface itself counts as inside, and so does a
    // position that check() would rewrite at exactly the radius.
    return glm::dot(off, off) <= m_radius * m_radius;
}

// World y is left alone. With a rectangle at x 0 and width -2, max first gives at least 0 and min
// then gives -2, so every x ends at -2.
void MoveBoundaryRect::check(engine::Vector3& position) {
    // max-then-min rather than std::clamp: a rectangle of negative size must not be undefined.
    position.x = std::min(std::max(position.x, m_rect.x), m_rect.x + m_rect.width);
    position.z = std::min(std::max(position.z, m_rect.y), m_rect.y + m_rect.height);
}

bool MoveBoundaryRect::isIn(const engine::Vector3& p) {
    return p.x >= m_rect.x && p.x <= m_rect.x + m_rect.width && p.z >= m_rect.y && p.z <= m_rect.y + m_rect.height;
}

// Edges count as hits on purpose of order: step() clamps first, so a position past the edge
// arrives here lying exactly on it. With x from 0 to 10, a position at 12 is clamped to 10 and
// still reports RX. At a corner the x edge wins.
MoveBoundary::eCollision MoveBoundaryRect::isCollision(const engine::Vector3& p) {
    if (p.x <= m_rect.x) return eCollision::LX;
    if (p.x >= m_rect.x + m_rect.width) return eCollision::RX;
    if (p.z <= m_rect.y) return eCollision::BY;
    if (p.z >= m_rect.y + m_rect.height) return eCollision::TY;
    return eCollision::None;
}

// ---------------------------------------------------------------- BaseMove

BaseMove::~BaseMove() = default;

void BaseMove::move() { start(nullptr); }

// Null is refused here instead of falling back to the shared host, which is what move() without an
// argument uses.
void BaseMove::move(engine::Component* host) {
    if (!host) {
        Logx::error("host is null");
        return;
    }
    start(host);
}

void BaseMove::start(engine::Component* host) {
    engine::GameObject* object = m_moveObject.get();
    Logx::assert_(object != nullptr, "m_moveObject is null");
    if (!object) return;
    // Virtual, so a derived mover's inner routines are stopped too before a new run can write to
    // the same object.
    stop();
    if (!(std::isfinite(m_speed) && m_speed > 0.0f)) {
        if (Logx::isActive()) Logx::error("Invalid move speed {0}", m_speed);
        // The jump and the arrival happen inside the move() call, before it returns, and no
        // routine is started.
        object->transform()->setPosition(m_destPosition);
        arrive();
        return;
    }
    engine::Component* runner = host ? host : static_cast<engine::Component*>(CoroutineHelper::instance());
    if (!runner) return;
    // Stays null when the shared host runs the routine.
    m_coMove.mono = host;
    engine::Routine body = coMove();
    // The lock is empty for a mover that no shared_ptr owns. The routine then runs unwrapped, and
    // the owner must keep the mover alive until it ends or is stopped.
    if (auto self = weak_from_this().lock()) body = coKeepAlive(std::move(self), std::move(body));
    m_coMove.coroutine = runner->startRoutine(std::move(body));
}

void BaseMove::stop() {
    stopIfSet(m_coMove);
}

engine::Routine BaseMove::coMove() { co_await engine::wait::nextFrame(); }

void BaseMove::checkBoundary(engine::Vector3& position) {
    if (m_moveBoundary) m_moveBoundary->check(position);
}

bool BaseMove::isInBoundary(const engine::Vector3& position) {
    // Without a boundary nothing is outside.
    return m_moveBoundary ? m_moveBoundary->isIn(position) : true;
}

MoveBoundary::eCollision BaseMove::isCollision(const engine::Vector3& position) {
    return m_moveBoundary ? m_moveBoundary->isCollision(position) : MoveBoundary::eCollision::None;
}

void BaseMove::arrive() {
    if (m_arriveCallback) {
        // The callback may reconfigure this mover; run a copy.
        const ArriveCallback callback = m_arriveCallback;
        callback();
    }
}

void BaseMove::report(float t) {
    if (m_moveCallback) m_moveCallback(t);
}

// ---------------------------------------------------------------- LinearMove utilities

void LinearMove::getMoveDir(const engine::Vector3& target, engine::Vector3& dir, float& len) const {
    // Measures from where the object is now, so turning and boundary clamping are taken into
    // account each frame. The start position only stands in when the object is gone.
    const engine::GameObject* object = m_moveObject.get();
    const engine::Vector3 from = object ? object->transform()->position() : m_startPosition;
    MoveHelper::getMoveDir(from, target, m_fixAxis, dir, len);
}

bool LinearMove::setDeceleration(float len, float& speed) const {
    // Outside the bound, speed keeps whatever value the caller holds.
    if (len > m_decelerationBound) return true;
    // Falls linearly with the distance: m_speed 3, bound 2 and len 1 give 1.5. With bound 0 and
    // len 0 the division gives NaN, the comparison below is false, and the callers arrive without
    // using that speed.
    speed = len / m_decelerationBound * m_speed;
    return speed > 0.0f;
}

engine::Vector3 LinearMove::step(engine::GameObject& object, const engine::Vector3& dir, float speed,
                                 float rotationWeight) {
    engine::Transform& t = *object.transform();
    const float dt = engine::Time::deltaTime();
    // Movement follows the turned facing and not dir itself, so an object that starts out facing
    // elsewhere flies a curve. With dt 0.02 and weight 1 the blend factor is 0.02 per frame.
    const engine::Vector3 facing = engine::slerp(t.forward(), dir, dt * rotationWeight);
    engine::Vector3 position = t.position() + facing * speed * dt;
    // Must come before the pose is set, so the object is never placed outside. The clamped
    // position is also what BoundingMove tests for a hit.
    checkBoundary(position);
    t.setPositionAndRotation(position, engine::Facing(facing, kUp, t.rotation()));
    return position;
}

CoroutineHelper::Data LinearMove::startInner(engine::Routine routine) {
    CoroutineHelper::Data data;
    // Uses the shared host even when move(host) put the mover itself on another component.
    if (CoroutineHelper* host = CoroutineHelper::instance()) data.coroutine = host->startRoutine(std::move(routine));
    return data;
}

engine::Routine LinearMove::coLerpMove(engine::Vector3 start, engine::Vector3 dest, float speed,
                                       engine::Ref<engine::GameObject> object, LerpCallback callback) {
    // Distance 6 at speed 3 takes 2 seconds. A zero distance gives 0, so the loop is skipped and
    // only the end report follows.
    const float duration = glm::length(dest - start) / speed;
    float elapsed = 0.0f;
    while (elapsed < duration) {
        engine::GameObject* o = object.get();
        if (!o) co_return;
        elapsed += engine::Time::deltaTime();
        const float f = std::min(elapsed / duration, 1.0f);
        // At the end dest is written as it is, so rounding in the interpolation cannot leave the
        // object slightly off.
        o->transform()->setPosition(f >= 1.0f ? dest : start + (dest - start) * f);
        if (callback) callback(f, false);
        co_await engine::wait::nextFrame();
    }
    // The object may have gone during the frame after the last step; then no end is reported.
    if (!object.get()) co_return;
    if (callback) callback(1.0f, true);
}

engine::Routine LinearMove::coSmoothDampMove(engine::Vector3 start, engine::Vector3 dest, float smoothTime,
                                             engine::Ref<engine::GameObject> object, EndCallback callback) {
    engine::Vector3 current = start;
    // Carried from frame to frame by smoothDamp; resetting it inside the loop would lose the
    // momentum.
    engine::Vector3 velocity{0.0f};
    for (;;) {
        engine::GameObject* o = object.get();
        if (!o) co_return;
        current = engine::smoothDamp(current, dest, velocity, smoothTime, engine::Time::deltaTime());
        o->transform()->setPosition(current);
        const engine::Vector3 off = dest - current;
        // A squared distance of 0.001 is about 0.032 units. The test follows the step, so even a
        // start equal to dest is placed once, and then ends without waiting a frame.
        if (glm::dot(off, off) <= 0.001f) break;
        co_await engine::wait::nextFrame();
    }
    if (callback) callback();
}

engine::Routine LinearMove::coSlerpRotation(engine::Quaternion startRotation, engine::Quaternion destRotation,
                                            float rotationSmooth, engine::Ref<engine::GameObject> object,
                                            EndCallback callback) {
    engine::Quaternion rotation = startRotation;
    for (;;) {
        engine::GameObject* o = object.get();
        if (!o) co_return;
        // Closes a share of the remaining angle each frame, so the turn slows toward its end. The
        // equality test below finishes it by setting the exact rotation.
        rotation = engine::slerp(rotation, destRotation, engine::Time::deltaTime() * rotationSmooth);
        if (engine::sameRotation(rotation, destRotation)) {
            o->transform()->setRotation(destRotation);
            break;
        }
        o->transform()->setRotation(rotation);
        co_await engine::wait::nextFrame();
    }
    if (callback) callback();
}

// ---------------------------------------------------------------- LerpMove

LerpMove::~LerpMove() { stopIfSet(m_lerpData); }

void LerpMove::stop() {
    BaseMove::stop();
    stopIfSet(m_lerpData);
}

engine::Routine LerpMove::coMove() {
    const engine::Vector3 dir = m_isRotation ? engine::safeNormalize(m_destPosition - m_startPosition) : engine::Vector3(0.0f);
    // The inner line outlives this routine, so its reports hold the mover.
    std::shared_ptr<BaseMove> self = weak_from_this().lock();
    // Arrival comes from this callback and not from coMove(), which ends after one frame.
    // isMoving() therefore turns false while the line is still running; stop() reaches the line
    // through m_lerpData.
    m_lerpData = startInner(coLerpMove(m_startPosition, m_destPosition, m_speed, m_moveObject,
                                       [this, self, dir](float t, bool isEnd) {
                                           engine::GameObject* o = moveObject();
                                           if (m_isRotation && o) {
                                               engine::Transform& tr = *o->transform();
                                               const float k = engine::Clamp01(engine::Time::deltaTime() * m_rotationWeight);
                                               const engine::Vector3 facing = glm::mix(tr.forward(), dir, k);
                                               tr.setRotation(engine::Facing(facing, kUp, tr.rotation()));
                                           }
                                           if (isEnd) arrive();
                                           else report(t);
                                       }));
    co_await engine::wait::nextFrame();
}

// ---------------------------------------------------------------- ForwardMove

engine::Routine ForwardMove::coMove() {
    float speed = m_speed;
    engine::Vector3 dir;
    float len = 0.0f;
    getMoveDir(m_destPosition, dir, len);
    float elapsed = 0.0f;
    // The first pass steps before any arrival test, so an object already at its destination still
    // moves for one frame, at full speed.
    for (bool first = true;; first = false) {
        engine::GameObject* o = moveObject();
        if (!o) co_return;
        if (!first) {
            // Reads m_destPosition again each frame, so a destination changed during the flight is
            // followed.
            getMoveDir(m_destPosition, dir, len);
            const bool moving = setDeceleration(len, speed);
            // A maximum time of 0 or less means no limit. Running out of time counts as an
            // arrival, wherever the object is.
            if (!moving || isArrive(len) || (m_maxMoveTime > 0.0f && elapsed >= m_maxMoveTime)) {
                arrive();
                co_return;
            }
            // The value is 0 each time, so the move callback serves as a per-frame signal here,
            // not as progress.
            report(0.0f);
        }
        elapsed += engine::Time::deltaTime();
        step(*o, dir, speed, m_rotationWeight);
        co_await engine::wait::nextFrame();
    }
}

// ---------------------------------------------------------------- BoundingMove

engine::Routine BoundingMove::coMove() {
    float speed = m_speed;
    engine::Vector3 dir;
    float len = 0.0f;
    getMoveDir(m_destPosition, dir, len);
    const float totalLength = len;
    // The time the whole path takes at full speed: length 12 at speed 3 gives 4 seconds. It is not
    // extended by the bounce or by slowing down, and reaching it counts as an arrival.
    const float totalTime = len / m_speed;
    float elapsed = 0.0f;
    bool bounced = false;
    // A local copy, because the bounce replaces the target while m_destPosition stays as set.
    engine::Vector3 dest = m_destPosition;
    for (bool first = true;; first = false) {
        engine::GameObject* o = moveObject();
        if (!o) co_return;
        if (!first) {
            getMoveDir(dest, dir, len);
            const bool moving = setDeceleration(len, speed);
            if (!moving || isArrive(len) || elapsed >= totalTime) {
                arrive();
                co_return;
            }
        }
        elapsed += engine::Time::deltaTime();
        const engine::Vector3 position = step(*o, dir, speed, m_rotationWeight);
        // Only the first hit bounces; later the object is just kept inside by step(). A boundary
        // that does not override isCollision(), such as the circle, never causes a bounce.
        if (!bounced && m_moveBoundary) {
            const MoveBoundary::eCollision c = isCollision(position);
            if (c != MoveBoundary::eCollision::None) {
                bounced = true;
                switch (c) {
                    // Forces the sign that points away from the edge instead of flipping it, so a
                    // direction already leading inward is kept.
                    case MoveBoundary::eCollision::LX: dir.x = std::fabs(dir.x); break;
                    case MoveBoundary::eCollision::RX: dir.x = -std::fabs(dir.x); break;
                    case MoveBoundary::eCollision::BY: dir.z = std::fabs(dir.z); break;
                    case MoveBoundary::eCollision::TY: dir.z = -std::fabs(dir.z); break;
                    case MoveBoundary::eCollision::None: break;
                }
                // What is left of the original length after the straight distance from the start:
                // total 13 with the hit 8 away leaves 5.
                const float remaining = totalLength - glm::length(position - m_startPosition);
                if (remaining <= 0.0f) {
                    arrive();
                    co_return;
                }
                // A hit at (10,0,5) on RX with dir (0.6,0,0.8) turns dir into (-0.6,0,0.8); with 5
                // remaining the new target is (7,0,9).
                dest = position + dir * remaining;
            }
        }
        co_await engine::wait::nextFrame();
    }
}

// ---------------------------------------------------------------- RadialAndLinearMove

RadialAndLinearMove::~RadialAndLinearMove() { stopIfSet(m_innerData); }

void RadialAndLinearMove::stop() {
    BaseMove::stop();
    stopIfSet(m_innerData);
}

engine::Routine RadialAndLinearMove::coMove() {
    std::shared_ptr<BaseMove> self = weak_from_this().lock();
    if (engine::GameObject* o = moveObject()) o->transform()->setPosition(m_startPosition);
    // A vector at right angles to the axis: (0,1,0) gives (0,0,-1), which is then turned by a
    // random angle and scaled by the radial length. An axis along x gives zero, so the burst point
    // is the start itself.
    const engine::Vector3 r = glm::cross(m_radialAxis, engine::Vector3(1.0f, 0.0f, 0.0f));
    const engine::Vector3 radial =
        m_startPosition + engine::angleAxis(engine::Random::range(0.0f, 360.0f), m_radialAxis) * r * m_radialLength;

    // The inner routines run on the host and may outlive this frame: they hold what they touch.
    // Both are built here (a routine starts lazily), so that the flight allocates nothing after
    // its first step.
    auto burstDone = std::make_shared<bool>(false);
    auto lineDone = std::make_shared<bool>(false);
    // Only built here and started after the burst and the pause. Until then it must not run, as
    // both routines write the same object's position.
    engine::Routine line = coLerpMove(radial, m_destPosition, m_speed, m_moveObject,
                                      [this, self, lineDone](float t, bool isEnd) {
                                          if (isEnd) *lineDone = true;
                                          else report(t);
                                      });
    m_innerData = startInner(coSmoothDampMove(m_startPosition, radial, m_radialSmoothTime, m_moveObject,
                                              [burstDone] { *burstDone = true; }));
    // The straight phase starts in the frame after the burst's call, also when that call came
    // at once (no burst).
    do {
        co_await engine::wait::nextFrame();
        if (!moveObject()) {
            // Also stops the inner routine, not just this one; no arrival is made.
            stop();
            co_return;
        }
    } while (!*burstDone);
    if (m_radialMoveEndWait > 0.0f) co_await engine::wait::seconds(m_radialMoveEndWait);
    // The object may have vanished during the pause.
    if (!moveObject()) co_return;

    // The burst has ended by now, so its handle can be replaced without leaving a running routine
    // behind.
    m_innerData = startInner(std::move(line));
    while (!*lineDone) {
        if (!moveObject()) {
            stop();
            co_return;
        }
        co_await engine::wait::nextFrame();
    }
    (void)self;
    // Called from this routine and not from the line's callback, so the mover counts as moving
    // through burst, pause and line.
    arrive();
}

// ---------------------------------------------------------------- SmoothRotationMove

SmoothRotationMove::~SmoothRotationMove() {
    stopIfSet(m_smoothDampMoveData);
    stopIfSet(m_slerpRotationData);
}

void SmoothRotationMove::stop() {
    BaseMove::stop();
    stopIfSet(m_smoothDampMoveData);
    stopIfSet(m_slerpRotationData);
}

// m_speed plays no part in this flight, yet start() still demands a valid one and otherwise jumps
// to the destination.
engine::Routine SmoothRotationMove::coMove() {
    std::shared_ptr<BaseMove> self = weak_from_this().lock();
    auto moveDone = std::make_shared<bool>(false);
    // Starts as true when no rotation is wanted, so the loop below waits for the movement alone.
    auto rotationDone = std::make_shared<bool>(!m_isRotation);
    m_smoothDampMoveData = startInner(coSmoothDampMove(m_startPosition, m_destPosition, m_smoothMoveTime, m_moveObject,
                                                       [moveDone] { *moveDone = true; }));
    // m_smoothRotationTime is passed as a rate, so a larger value turns faster: rate 2 at a frame
    // time of 0.02 gives a factor of 0.04.
    if (m_isRotation)
        m_slerpRotationData = startInner(coSlerpRotation(m_startRotation, m_destRotation, m_smoothRotationTime,
                                                         m_moveObject, [rotationDone] { *rotationDone = true; }));
    while (!(*moveDone && *rotationDone)) {
        if (!moveObject()) {
            stop();
            co_return;
        }
        co_await engine::wait::nextFrame();
    }
    (void)self;
    arrive();
}

// ---------------------------------------------------------------- BezierMove

float BezierMove::getCenterPositionAngle() { return engine::Random::range(0, 2) == 0 ? 90.0f : -90.0f; }

engine::Vector3 BezierMove::calcCenterPosition() {
    const engine::Vector3 dir = engine::safeNormalize(m_destPosition - m_startPosition);
    const float angle = getCenterPositionAngle();
    // Turning about the z axis keeps the side vector in the xy plane for a flight in that plane:
    // dir (1,0,0) at +90 degrees gives (0,-1,0).
    const engine::Vector3 side = engine::angleAxis(angle, engine::Vector3(0.0f, 0.0f, -1.0f)) * dir;
    const float rate = engine::Clamp01(engine::Random::range(m_centerPositionRate.min, m_centerPositionRate.max));
    const float scale = engine::Random::range(m_centerCurveScale.min, m_centerCurveScale.max);
    // Rate 0 is the destination and 1 the start. From (0,0,0) to (10,0,0), rate 0.2, side (0,-1,0)
    // and scale 3 give (8,-3,0).
    return m_destPosition + (m_startPosition - m_destPosition) * rate + side * scale;
}

engine::Routine BezierMove::coMove() {
    // Start, destination and control point are fixed for the whole flight; setting new positions
    // takes effect at the next move().
    const engine::Vector3 start = m_startPosition;
    const engine::Vector3 dest = m_destPosition;
    const float total = glm::length(dest - start);
    float travelled = 0.0f;
    const engine::Vector3 control = calcCenterPosition();
    for (;;) {
        engine::GameObject* o = moveObject();
        if (!o) co_return;
        // Equal start and destination leave here at once and arrive without a report, so the
        // divisions by total below never see zero.
        if (!(travelled < total)) break;
        // The cap keeps the last step from passing the end.
        travelled += std::min(engine::Time::unscaledDeltaTime() * m_speed, total - travelled);
        const float t = engine::Clamp01(travelled / total);
        // Two blends along the control lines and a third between them give the quadratic curve: on
        // one axis, start 0, control 8 and dest 10 at t 0.5 give a 4, b 9 and position 6.5.
        const engine::Vector3 a = glm::mix(start, control, t);
        const engine::Vector3 b = glm::mix(control, dest, t);
        o->transform()->setPosition(glm::mix(a, b, t));
        if (m_isApplySizeDelta)
            if (auto* rect = o->getComponent<engine::RectTransform>())
                rect->setSizeDelta(glm::mix(m_startSizeDelta, m_destSizeDelta, t));
        report(travelled / total);
        co_await engine::wait::nextFrame();
    }
    arrive();
}

}  // namespace KorvaneHelper
