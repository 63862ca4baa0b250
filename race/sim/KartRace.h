#pragma once
// A headless race of default karts on a generated track: the oval (map 1), the figure-eight
// (map 2) or a flat plane, the karts on a grid behind the start, each driven by a road follower
// or by fixed inputs. Used by the on-track tests, the race benchmark and kartsim.
//
//   engine::Runtime::instance().reset();
//   KartRace race;
//   std::string error;
//   if (!race.build({.track = "oval", .karts = 8, .seed = 1}, error)) fail(error);
//   race.run(60.0f);
//   std::cout << race.report();
//
// Every frame is exactly one physics step; the same options give the same results bit for bit.

#include "race/sim/RoadFollower.h"

#include "engine/core/Types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DrovaneKartPhysics {
class Kart;
class KartInput;
}
namespace engine {
class GameObject;
}
class GameRoadPathTool;

struct KartRaceOptions {
    // "oval", "eight" or "flat".
    std::string track = "oval";
    int32_t karts = 8;
    uint64_t seed = 1;
    // Fixed inputs in place of the road follower; any one given fixes all three (the others
    // 0). A flat plane has no road: its karts drive the fixed inputs, full throttle by default.
    std::optional<float> throttle{};
    std::optional<float> brake{};
    std::optional<float> steer{};
};

class KartRace {
public:
    static constexpr int32_t kMaxKarts = 10;
    // Grid: two columns this far left and right of the centre line, a row every two links.
    static constexpr float kGridLane = 4.0f;

    // Builds the world into the current (freshly reset) runtime and seeds the generator. False
    // with a one-line reason for unknown options.
    bool build(const KartRaceOptions& options, std::string& error);
    // Runs whole physics steps, one per frame, for the seconds of game time.
    void run(float seconds);
    void step();

    // One line per kart, "kart <n> position <x> <y> <z> velocity <x> <y> <z> speed <s> lap <t>"
    // (hex floats; the speed along the kart's forward axis and the best lap time in decimal),
    // then "hash <16 hex digits>" of those lines.
    std::string report() const;
    static std::string kartLine(int32_t number, const DrovaneKartPhysics::Kart& kart, float bestLap);
    // FNV-1a, 64 bit.
    static uint64_t hash(std::string_view text);

    const std::vector<DrovaneKartPhysics::Kart*>& karts() const { return m_karts; }
    // The followers, one per kart; empty with fixed inputs.
    const std::vector<RoadFollower*>& followers() const { return m_followers; }
    GameRoadPathTool* road() const { return m_road; }
    int64_t steps() const { return m_steps; }

    // A kart placed on the road: `linksBack` links behind the start node, `lane` right of the
    // centre line (negative: left), at rest height, facing along the road. Null without a road.
    engine::GameObject* placeKart(int32_t linksBack, float lane) const;

private:
    GameRoadPathTool* m_road = nullptr;
    std::vector<DrovaneKartPhysics::Kart*> m_karts;
    std::vector<RoadFollower*> m_followers;
    int64_t m_steps = 0;
};
