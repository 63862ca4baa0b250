#pragma once
// Movers: plain objects that carry one scene object from a start to a destination as a routine,
// report progress each frame and call back once on arrival.
//
//   auto mover = std::make_shared<BezierMove>();
//   mover->setSpeed(10.0f);
//   mover->setMoveObject(icon);
//   mover->setStartPosition(from);
//   mover->setDestPosition(to);
//   mover->setArriveCallback([] { ... });
//   mover->move();          // runs on the shared routine host
//
// A mover made with make_shared keeps itself alive while its routine runs, so the caller may
// drop it after move(). Its routine checks the moved object every frame: once the object is
// gone the mover ends quietly, with no arrival. A speed that is not a finite number above 0 is
// refused at move() with an error log, and the mover then arrives at once at its destination
// (a mover at speed 0 would never end). Random draws use the engine's seeded generator.
// Main thread only.

#include "foundation/CoroutineHelper.h"
#include "foundation/MinMax.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Screen.h"
#include "engine/core/Types.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {
class RectTransform;
}

namespace KorvaneHelper {

struct MoveHelper {
    enum class eFixAxis : int32_t { None = 0, X = 1, Y = 2, Z = 4, All = 2147483647 };

    // d = dest - start with the fixed axes zeroed; len = |d|; dir = d / len, or zero when len
    // is 0.00001 or less.
    static void getMoveDir(const engine::Vector3& start, const engine::Vector3& dest, eFixAxis fixAxis,
                           engine::Vector3& dir, float& len);
};

constexpr MoveHelper::eFixAxis operator|(MoveHelper::eFixAxis a, MoveHelper::eFixAxis b) {
    return static_cast<MoveHelper::eFixAxis>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

// An area that positions are kept in or bounced off. The base keeps nothing in.
class MoveBoundary {
public:
    enum class eCollision : int32_t { None = 0, LX = 1, RX = 2, BY = 3, TY = 4 };

    virtual ~MoveBoundary() = default;
    virtual void check(engine::Vector3& position);
    virtual bool isIn(const engine::Vector3& position);
    virtual eCollision isCollision(const engine::Vector3& position);
};

// A sphere: check pulls positions at or past the radius onto it.
class MoveBoundaryCircle : public MoveBoundary {
public:
    void setCenter(const engine::Vector3& center) { m_center = center; }
    void setRadius(float radius) { m_radius = radius; }

    void check(engine::Vector3& position) override;
    bool isIn(const engine::Vector3& position) override;

private:
    engine::Vector3 m_center{0.0f};
    float m_radius = 0.0f;
};

// A rectangle on the ground plane: its x runs along world x, its y along world z.
class MoveBoundaryRect : public MoveBoundary {
public:
    explicit MoveBoundaryRect(const engine::Rect& rect) : m_rect(rect) {}
    void setRect(const engine::Rect& rect) { m_rect = rect; }

    void check(engine::Vector3& position) override;
    bool isIn(const engine::Vector3& position) override;
    // The first of LX (x at or left of the left edge), RX, BY (z at or below the near edge), TY.
    eCollision isCollision(const engine::Vector3& position) override;

private:
    engine::Rect m_rect;
};

class BaseMove : public std::enable_shared_from_this<BaseMove> {
public:
    using ArriveCallback = std::function<void()>;
    using MoveCallback = std::function<void(float t)>;

    virtual ~BaseMove();

    void setSpeed(float speed) { m_speed = speed; }
    void setMoveObject(engine::GameObject* object) { m_moveObject = object; }
    void setStartPosition(const engine::Vector3& position) { m_startPosition = position; }
    void setDestPosition(const engine::Vector3& position) { m_destPosition = position; }
    void setArriveCallback(ArriveCallback callback) { m_arriveCallback = std::move(callback); }
    void setMoveCallback(MoveCallback callback) { m_moveCallback = std::move(callback); }
    void setMoveBoundary(std::shared_ptr<MoveBoundary> boundary) { m_moveBoundary = std::move(boundary); }

    // Stops a previous run and starts the routine on the shared routine host.
    virtual void move();
    // Stops the routine (and the inner ones) without an arrival.
    virtual void stop();
    // The same as move(), on the given component: the routine stops with it.
    virtual void move(engine::Component* host);
    // The routine; the base one waits a frame and ends without arriving.
    virtual engine::Routine coMove();

    // True while the mover's own routine runs.
    bool isMoving() const { return m_coMove.coroutine.isRunning(); }

protected:
    void checkBoundary(engine::Vector3& position);
    bool isInBoundary(const engine::Vector3& position);
    MoveBoundary::eCollision isCollision(const engine::Vector3& position);
    engine::GameObject* moveObject() const { return m_moveObject.get(); }
    void arrive();
    void report(float t);

    float m_speed = 3.0f;
    engine::Ref<engine::GameObject> m_moveObject;
    engine::Vector3 m_startPosition{0.0f};
    engine::Vector3 m_destPosition{0.0f};
    ArriveCallback m_arriveCallback;
    MoveCallback m_moveCallback;
    CoroutineHelper::Data m_coMove;
    std::shared_ptr<MoveBoundary> m_moveBoundary;

private:
    void start(engine::Component* host);
};

class LinearMove : public BaseMove {
public:
    using LerpCallback = std::function<void(float t, bool isEnd)>;
    using EndCallback = std::function<void()>;

    void setArriveEpsilon(float epsilon) { m_arriveEpsilon = epsilon; }
    void setFixAxis(MoveHelper::eFixAxis fixAxis) { m_fixAxis = fixAxis; }
    void setDecelerationBound(float bound) { m_decelerationBound = bound; }

    // A straight line from start to dest at `speed`, over scaled time: each frame
    // callback(fraction, false), then callback(1, true) a frame after the fraction reaches 1.
    // A zero distance gives the end report at once. Ends quietly when the object is gone.
    static engine::Routine coLerpMove(engine::Vector3 start, engine::Vector3 dest, float speed,
                                      engine::Ref<engine::GameObject> object, LerpCallback callback);
    // Critically damped smoothing from start toward dest over scaled time; calls back once the
    // squared distance is at most 0.001 (without snapping onto dest).
    static engine::Routine coSmoothDampMove(engine::Vector3 start, engine::Vector3 dest, float smoothTime,
                                            engine::Ref<engine::GameObject> object, EndCallback callback);
    // Turns toward destRotation by a factor of scaled frame time × rotationSmooth each frame;
    // once the two count as equal, sets destRotation exactly and calls back.
    static engine::Routine coSlerpRotation(engine::Quaternion startRotation, engine::Quaternion destRotation,
                                           float rotationSmooth, engine::Ref<engine::GameObject> object,
                                           EndCallback callback);

protected:
    void getMoveDir(const engine::Vector3& target, engine::Vector3& dir, float& len) const;
    // Slows down inside the deceleration bound; false when the slowed speed is 0 or less.
    bool setDeceleration(float len, float& speed) const;
    bool isArrive(float len) const { return len <= m_arriveEpsilon; }
    // Turns the facing toward dir, moves along it, keeps the boundary and sets the pose.
    engine::Vector3 step(engine::GameObject& object, const engine::Vector3& dir, float speed, float rotationWeight);
    // Starts a routine on the shared host.
    static CoroutineHelper::Data startInner(engine::Routine routine);

    float m_arriveEpsilon = 0.5f;
    MoveHelper::eFixAxis m_fixAxis = MoveHelper::eFixAxis::None;
    float m_decelerationBound = 2.0f;
};

class LerpMove : public LinearMove {
public:
    void setIsRotation(bool isRotation) { m_isRotation = isRotation; }
    void setRotationWeight(float weight) { m_rotationWeight = weight; }

    ~LerpMove() override;
    void stop() override;
    engine::Routine coMove() override;

private:
    bool m_isRotation = false;
    float m_rotationWeight = 1.0f;
    CoroutineHelper::Data m_lerpData;
};

class ForwardMove : public LinearMove {
public:
    void setRotationWeight(float weight) { m_rotationWeight = weight; }
    void setMaxMoveTime(float seconds) { m_maxMoveTime = seconds; }

    engine::Routine coMove() override;

private:
    float m_rotationWeight = 1.0f;
    float m_maxMoveTime = 0.0f;
};

class BoundingMove : public LinearMove {
public:
    void setRotationWeight(float weight) { m_rotationWeight = weight; }

    engine::Routine coMove() override;

private:
    float m_rotationWeight = 1.0f;
};

class RadialAndLinearMove : public LinearMove {
public:
    void setRadialLength(float length) { m_radialLength = length; }
    void setRadialAxis(const engine::Vector3& axis) { m_radialAxis = axis; }
    void setRadialSmoothTime(float seconds) { m_radialSmoothTime = seconds; }
    void setRadialMoveEndWait(float seconds) { m_radialMoveEndWait = seconds; }

    ~RadialAndLinearMove() override;
    void stop() override;
    engine::Routine coMove() override;

private:
    float m_radialLength = 1.0f;
    engine::Vector3 m_radialAxis{0.0f, 1.0f, 0.0f};
    float m_radialSmoothTime = 1.0f;
    float m_radialMoveEndWait = 0.5f;
    CoroutineHelper::Data m_innerData;
};

class SmoothRotationMove : public LinearMove {
public:
    void setSmoothMoveTime(float seconds) { m_smoothMoveTime = seconds; }
    void setSmoothRotationTime(float rate) { m_smoothRotationTime = rate; }
    void setStartRotation(const engine::Quaternion& rotation) { m_startRotation = rotation; }
    void setDestRotation(const engine::Quaternion& rotation) { m_destRotation = rotation; }
    void setIsRotation(bool isRotation) { m_isRotation = isRotation; }

    ~SmoothRotationMove() override;
    void stop() override;
    engine::Routine coMove() override;

private:
    float m_smoothMoveTime = 1.0f;
    float m_smoothRotationTime = 1.0f;
    CoroutineHelper::Data m_smoothDampMoveData;
    CoroutineHelper::Data m_slerpRotationData;
    engine::Quaternion m_startRotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Quaternion m_destRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool m_isRotation = false;
};

class CurveMove : public BaseMove {};

// A quadratic Bezier flight over unscaled time; the speed is measured along the straight line.
class BezierMove : public CurveMove {
public:
    void setIsApplySizeDelta(bool apply) { m_isApplySizeDelta = apply; }
    void setStartSizeDelta(const engine::Vector2& size) { m_startSizeDelta = size; }
    void setDestSizeDelta(const engine::Vector2& size) { m_destSizeDelta = size; }
    void setCenterPositionRate(const fMinMax& rate) { m_centerPositionRate = rate; }
    void setCenterCurveScale(const fMinMax& scale) { m_centerCurveScale = scale; }

    engine::Routine coMove() override;
    // +90 or -90 degrees with equal chance.
    virtual float getCenterPositionAngle();
    // The control point: a random rate along the line from dest back to start, pushed sideways
    // (within the screen plane, on a random side) by a random curve scale.
    virtual engine::Vector3 calcCenterPosition();

private:
    bool m_isApplySizeDelta = false;
    engine::Vector2 m_startSizeDelta{0.0f};
    engine::Vector2 m_destSizeDelta{0.0f};
    fMinMax m_centerPositionRate{0.2f, 0.8f};
    fMinMax m_centerCurveScale{0.0f, 3.0f};
};

}  // namespace KorvaneHelper
