// The kart's own sound: collision volume by speed, the one-shots, and nothing without a kart.
#include "kart/physics/KartAudio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

namespace kart_audio_tests {

using DrovaneKartPhysics::KartAudio;

// Exercises the kart's sound component on a bare object that has an audio source but no kart.
// SetUp wires the source into the component by hand, the tests call the play methods directly, and
// the outcome is read back from the last collision volume and from whether the source is playing.
class KartAudioTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::GameObject* go = engine::GameObject::create("Kart");
        source = go->addComponent<engine::AudioSource>();
        audio = go->addComponent<KartAudio>();
        audio->oneShotSource = source;
    }
    static KartAudio::Clip clip(const char* name) { return engine::AudioClip::create(name, 1, 1000, std::vector<float>(500, 0.1f)); }
    engine::AudioSource* source = nullptr;
    KartAudio* audio = nullptr;
};

TEST_F(KartAudioTest, ACollisionPlaysAtTheScaledSpeedCappedAtOne) {
    audio->PlayCollisionSnd(5.0f);
    EXPECT_LT(audio->lastCollisionVolume(), 0.0f) << "no clips: nothing";
    audio->collisionSnds = {clip("a"), clip("b")};
    struct Case {
        engine::Vector3 velocity;
        float volume;
    };
    // Each expected volume is a tenth of the velocity's length, capped at 1: (3, 4, 0) has length
    // 5 and gives 0.5, while 20 would give 2 and is cut to 1.
    for (const Case& c : {Case{{5.0f, 0.0f, 0.0f}, 0.5f}, Case{{0.0f, 0.0f, 20.0f}, 1.0f}, Case{{3.0f, 4.0f, 0.0f}, 0.5f}}) {
        audio->PlayCollisionSnd(engine::Vector3(0.0f), c.velocity);
        EXPECT_FLOAT_EQ(audio->lastCollisionVolume(), c.volume);
        EXPECT_TRUE(source->isPlaying());
    }
}

TEST_F(KartAudioTest, OneShotsNeedTheirClipAndWithoutAKartTheFrameDoesNothing) {
    // This check has to come before any clip is played, because a source that is already playing
    // would hide a wrongly started jump sound.
    audio->PlayJumpSnd();
    EXPECT_FALSE(source->isPlaying());
    audio->landSnd = clip("land");
    audio->PlayLandSnd();
    EXPECT_TRUE(source->isPlaying());
    audio->frameUpdate(0.1f);
    EXPECT_FLOAT_EQ(audio->airPitchFactor, 1.0f);
}

}  // namespace kart_audio_tests
