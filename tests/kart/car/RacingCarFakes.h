/*
 * Records what a racing car asks of its services, so that tests can compare plain vectors and
 * strings. The camera, sound, trail and scene fakes append to their own vectors, which a test
 * reads directly. FakeTag instead shares one log pointer and one count among its instances,
 * because tags are created through engine templates and not by the test. registerTemplates
 * therefore has to run before a car builds its HUD, and s_log has to be cleared before the log it
 * points to goes away.
 */
#pragma once
// Fakes of the services a racing car reaches through its interfaces: the race camera, the car
// sound, the wind trail, the race scene's motion blur, and the HUD tags and rival indicator
// (components registered as templates at their resource paths, writing what they are told into
// a shared log).
#include "kart/ICarSound.h"
#include "kart/IRaceCamera.h"
#include "kart/IRacingCar3DHud.h"
#include "kart/IUIRacingCarHud.h"
#include "kart/IWindTrail.h"
#include "game/GameSceneTargets.h"
#include "foundation/Disposable.h"
#include "foundation/WorldScene.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Templates.h"

#include <algorithm>
#include <string>
#include <vector>

namespace racing_car_tests {

struct FakeCamera final : IRaceCamera {
    std::vector<float> shakes;
    void momentShake(float mag) override { shakes.push_back(mag); }
};

struct FakeSound final : ICarSound {
    std::vector<std::string> calls;
    // A null collider becomes "none", so a call without one is logged as "enter none" and does not
    // crash the test.
    static std::string tagOf(const engine::Collider* other) { return other ? other->gameObject()->tag() : std::string("none"); }
    void playCollisionEnter(RacingCar&, const engine::Collider* other) override { calls.push_back("enter " + tagOf(other)); }
    void playCollisionStay(RacingCar&, const engine::Collider* other) override { calls.push_back("stay " + tagOf(other)); }
    void playLand() override { calls.push_back("land"); }
    void playBoost() override { calls.push_back("boost"); }
    void stopBoost() override { calls.push_back("stopBoost"); }
    void pause() override { calls.push_back("pause"); }
    void resume() override { calls.push_back("resume"); }
    // Compares whole entries: count("boost") does not include "stopBoost".
    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
};

struct FakeWindTrail final : IWindTrail {
    // Keeps repeated values too, so comparing with {true, false} also shows that no switch was
    // sent twice.
    std::vector<bool> states;
    void setActiveWindTrail(bool isActive) override { states.push_back(isActive); }
};

class FakeRaceScene : public KorvaneHelper::WorldScene, public IRaceScene {
public:
    std::vector<bool> blur;
    void setActiveMotionBlur(bool isActive) override { blur.push_back(isActive); }
};

// Every fake tag and indicator: counts the living ones and logs its calls.
class FakeTag : public KorvaneHelper::Disposable,
                public IUIRacingCarHud,
                public IRacingCarRank3DHud,
                public IRacingCarMultiName3DHud,
                public IRacingCarRivalIndicator {
public:
    // Not owned; while it is null, tags work but log nothing.
    static inline std::vector<std::string>* s_log = nullptr;
    // Moved by the constructor and destructor. A tag that is still alive when registerTemplates
    // resets it would later take it below zero.
    static inline int s_alive = 0;
    static int alive() { return s_alive; }

    std::string kind;
    FakeTag() { ++s_alive; }
    ~FakeTag() override { --s_alive; }

    void say(const std::string& text) const {
        if (s_log) s_log->push_back(kind + " " + text);
    }
    void initialize(RacingCar&, int32_t raceId) override { say("init " + std::to_string(raceId)); }
    void beginRacing(engine::GameObject* anchor) override { say("begin " + (anchor ? anchor->name() : std::string("none"))); }
    void beginRacing(IUIRacingCarHud* rankHud) override { say(rankHud ? "begin with rank" : "begin alone"); }
    void initialize(const std::string& userName) override { say("init " + userName); }
    void beginRacing() override { say("begin"); }
    void setRank(int32_t rank) override { say("rank " + std::to_string(rank)); }
    void initialize(RacingCar&, RacingCar&) override { say("init"); }
    void endRacing() override { say("end"); }

    // Binds the log, zeroes the count and registers a builder for each resource path; the short
    // kind becomes the object's name and the prefix of its log lines.
    static void registerTemplates(std::vector<std::string>& log) {
        s_log = &log;
        s_alive = 0;
        const std::pair<const char*, const char*> tags[] = {{"UI/Prefab/Race/UIRacingCarRankHud", "rank"},
                                                            {"UI/Prefab/Race/UIRacingCarInfoHud", "info"},
                                                            {"Prefab/Race/RacingCarRank3DHud", "rank3D"},
                                                            {"Prefab/Race/RacingCarMultiName3DHud", "name"},
                                                            {"Prefab/Race/RacingCarRivalIndicator", "indicator"}};
        for (const auto& [path, kind] : tags) {
            // The closure holds its own string because the builder runs after this loop has ended.
            engine::Templates::add(path, [kind = std::string(kind)](engine::Transform* parent) {
                engine::GameObject* go = engine::GameObject::create(kind, parent);
                // The kind is set after construction, so a call made before this would be logged
                // without its prefix.
                go->addComponent<FakeTag>()->kind = kind;
                return go;
            });
        }
    }
};

}  // namespace racing_car_tests
