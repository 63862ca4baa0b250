/*
 * Builds a small kart race in the engine runtime, advances it in fixed steps and prints a report
 * that can be compared between runs. build makes the ground or the road first, since the karts are
 * placed relative to it, then gives every kart either fixed inputs or a road follower. run turns
 * seconds into whole steps, and report writes each kart's state and hashes those lines. The kart
 * and follower lists hold plain pointers to objects living in the runtime.
 */
#include "race/sim/KartRace.h"

#include "race/track/GameRoadPathTool.h"
#include "race/track/TrackGenerator.h"
#include "race/track/TrackGeometry.h"

#include "kart/physics/Kart.h"
#include "kart/physics/KartInput.h"
#include "kart/physics/KartTemplate.h"

#include "foundation/JsonHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"

#include <cinttypes>
#include <cstdio>

using DrovaneKartPhysics::Kart;
using DrovaneKartPhysics::KartTemplateDims;
using engine::Vector3;

namespace {
constexpr auto kDir = eRoadDrivingDirection::Forward;
// The default kart at rest: its origin this far above the ground (see KartTemplate.h).
constexpr float kRestHeight = 80.19f / 125.0f - KartTemplateDims::kWheelHeight;
constexpr float kFlatTop = 10.0f;
}  // namespace

// The count and the track name are checked before anything changes, so a refusal for either leaves
// the previous state alone. A road that fails to load is noticed only after the lists have been
// cleared.
bool KartRace::build(const KartRaceOptions& options, std::string& error) {
    if (options.karts < 1 || options.karts > kMaxKarts) {
        error = "the kart count must be 1 to " + std::to_string(kMaxKarts);
        return false;
    }
    const bool flat = options.track == "flat";
    if (!flat && options.track != "oval" && options.track != "eight") {
        error = "unknown track '" + options.track + "' (oval, eight or flat)";
        return false;
    }
    // Seeding comes before any object is made, so whatever draws random numbers during the build
    // or the race starts from the same point for the same seed.
    engine::Random::seed(options.seed);
    // This forgets the pointers but destroys no objects, which is why the runtime has to be reset
    // before a second build.
    m_karts.clear();
    m_followers.clear();
    m_steps = 0;
    m_road = nullptr;

    if (flat) {
        engine::GameObject* plane = engine::GameObject::create("Plane");
        plane->transform()->setPosition({0, kFlatTop, 0});
        const float e = 5000.0f;
        // Both triangles are wound so that the cross product of their edges points up, towards the
        // karts.
        plane->addComponent<engine::MeshCollider>()->setMesh({{-e, 0, -e}, {e, 0, -e}, {e, 0, e}, {-e, 0, e}}, {0, 2, 1, 0, 3, 2});
    } else {
        const TrackGenerator::Track track = options.track == "oval" ? TrackGenerator::oval() : TrackGenerator::figureEight();
        m_road = GameRoadPathTool::load(KorvaneHelper::JsonHelper::toJson(track.road), kDir, track.startFinish);
        if (!m_road) {
            error = "the generated track does not load";
            return false;
        }
        const GameRoadPathNode* startNode = m_road->getStartNode(kDir);
        const GameRoadPathNode* finishNode = m_road->getFinishNode(kDir);
        // An id of -1 stands for a start or finish node that the road does not have.
        const int32_t bandIds[] = {startNode ? startNode->id() : -1, finishNode ? finishNode->id() : -1};
        TrackGeometry::create(m_road->roadPaths(), nullptr, bandIds);
    }

    // Tests whether an input was given, not its value, so a throttle of 0 also replaces the road
    // follower.
    const bool fixed = flat || options.throttle || options.brake || options.steer;
    for (int32_t i = 0; i < options.karts; ++i) {
        // Even indexes go left and odd ones right, two to a row. Index 5 is in row 2 at lane +4:
        // on a road it starts 1 + 2 * 2 = 5 links back, on the plane at x = 6 and z = -20.
        const int32_t row = i / 2;
        const float lane = (i % 2 == 0 ? -1.0f : 1.0f) * kGridLane;
        engine::GameObject* go = nullptr;
        if (flat) {
            go = DrovaneKartPhysics::buildDefaultKart(nullptr, false);
            go->transform()->setPosition({lane * 1.5f, kFlatTop + kRestHeight, -10.0f * static_cast<float>(row)});
        } else {
            go = placeKart(1 + 2 * row, lane);
        }
        Kart* kart = go->getComponent<Kart>();
        m_karts.push_back(kart);
        if (fixed) {
            auto* input = go->addComponent<DrovaneKartPhysics::KartInput>();
            // Full throttle is the default only on the plane with no input given. A plane with
            // just a steer of 0.5 leaves the throttle at 0.
            input->targetAccel = options.throttle.value_or(flat && !options.brake && !options.steer ? 1.0f : 0.0f);
            input->targetBrake = options.brake.value_or(0.0f);
            input->targetSteer = options.steer.value_or(0.0f);
        } else {
            auto* follower = go->addComponent<RoadFollower>();
            follower->setRoad(m_road, kDir, lane);
            // Either all karts get a follower or none does, so both lists share their indexes;
            // report depends on this.
            m_followers.push_back(follower);
        }
    }
    return true;
}

engine::GameObject* KartRace::placeKart(int32_t linksBack, float lane) const {
    if (!m_road) return nullptr;
    const GameRoadPathNode* node = m_road->getStartNode(kDir);
    // Follows the first previous link where the road branches and stops early at a node that has
    // none, so an open road yields its earliest node instead of failing.
    for (int32_t i = 0; i < linksBack && node && node->graph(); ++i) {
        const std::span<const int32_t> prev = node->getPrevIds(kDir);
        if (prev.empty()) break;
        node = node->graph()->findNode(prev.front());
    }
    if (!node) return nullptr;
    engine::GameObject* go = DrovaneKartPhysics::buildDefaultKart(nullptr, false);
    go->transform()->setPosition(node->getPosition(lane, kDir) + Vector3(0.0f, kRestHeight, 0.0f));
    Kart* kart = go->getComponent<Kart>();
    // The heading goes on the rotator, not on the root object, and kartLine measures speed along
    // the same rotator.
    kart->rotator->setRotation(engine::Facing(node->getNextDir(kDir), Vector3(0, 1, 0)));
    return go;
}

void KartRace::step() {
    engine::Runtime::instance().step(engine::Time::fixedDeltaTime());
    ++m_steps;
}

void KartRace::run(float seconds) {
    // Rounds to the nearest step, because the division can land just below a whole number:
    // 2999.9999 must give 3000 steps, where a plain cast would give 2999.
    const auto n = static_cast<int64_t>(std::llround(static_cast<double>(seconds) / engine::Time::fixedDeltaTime()));
    for (int64_t i = 0; i < n; ++i) step();
}

std::string KartRace::kartLine(int32_t number, const Kart& kart, float bestLap) {
    const Vector3 p = kart.tr->position();
    const Vector3 v = kart.rb->velocity();
    const float speed = glm::dot(v, kart.rotator->forward());
    char line[320];
    // Hex floats show every bit of position and velocity, so even the smallest drift changes the
    // text and its hash.
    std::snprintf(line, sizeof(line), "kart %d position %a %a %a velocity %a %a %a speed %.3f lap %.3f\n", number,
                  static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z), static_cast<double>(v.x),
                  static_cast<double>(v.y), static_cast<double>(v.z), static_cast<double>(speed), static_cast<double>(bestLap));
    return line;
}

std::string KartRace::report() const {
    std::string text;
    for (size_t i = 0; i < m_karts.size(); ++i) {
        const float lap = i < m_followers.size() ? m_followers[i]->bestLap() : 0.0f;
        text += kartLine(static_cast<int32_t>(i + 1), *m_karts[i], lap);
    }
    char line[40];
    // The hash covers the kart lines only, as its own line is appended afterwards.
    std::snprintf(line, sizeof(line), "hash %016" PRIx64 "\n", hash(text));
    return text + line;
}

uint64_t KartRace::hash(std::string_view text) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : text) {
        // The cast to unsigned keeps a negative char from flipping the upper bits as well. The
        // multiplication below wraps at 64 bits by design, and empty text returns the starting
        // value.
        h ^= static_cast<uint8_t>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}
