// Sources under the null driver: play positions follow the real time of the frames.
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

// A silent clip of `seconds` at 22050 Hz.
std::shared_ptr<AudioClip> clipOf(float seconds, const char* name = "clip") {
    // The cast drops the fraction of a sample, so 1.0 s gives 22050 zeros and 0.5 s gives 11025.
    // Silence is enough, because the tests read positions and states, not sound.
    return AudioClip::create(name, 1, 22050, std::vector<float>(static_cast<size_t>(seconds * 22050), 0.0f));
}

// The base for the source tests. Each test moves time itself through the frame helpers, so a
// source advances only by the seconds a test passes in.
class AudioSourceTest : public testing_support::EngineTest {
protected:
    // Returns a source that has a clip but is not playing; the test starts it. The raw pointer
    // stays usable only while the source's object lives.
    AudioSource* makeSource(std::shared_ptr<AudioClip> clip = clipOf(1.0f)) {
        auto* source = GameObject::create("Speaker")->addComponent<AudioSource>();
        source->setClip(std::move(clip));
        return source;
    }
};

// One row of the rate table. The expected time is pitch × frameSeconds × frames, with timeScale
// left out on purpose: PitchTwo runs at time scale 0 and still expects 2 × 0.25 × 3 = 1.5.
struct RateCase {
    const char* name;
    float timeScale;
    float pitch;
    float frameSeconds;
    int frames;
    float expectedTime;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class PlayPositionTest : public AudioSourceTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(PlayPositionTest, FollowsRealTimeTimesPitch) {
    const RateCase& c = GetParam();
    // Four seconds keeps each case clear of the end; the furthest, LongFrame, reaches 3.0 s. A
    // shorter clip could stop and fail the isPlaying check.
    AudioSource* source = makeSource(clipOf(4.0f));
    source->setPitch(c.pitch);
    Time::setTimeScale(c.timeScale);
    source->play();
    frames(c.frames, c.frameSeconds);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), c.expectedTime);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayPositionTest,
    ::testing::Values(RateCase{"Normal", 1.0f, 1.0f, 0.25f, 3, 0.75f}, RateCase{"TimeScaleZero", 0.0f, 1.0f, 0.25f, 3, 0.75f},
                      RateCase{"TimeScaleHalf", 0.5f, 1.0f, 0.25f, 3, 0.75f}, RateCase{"TimeScaleTwo", 2.0f, 1.0f, 0.25f, 3, 0.75f},
                      // A real frame longer than the longest game frame still counts whole.
                      RateCase{"LongFrame", 1.0f, 1.0f, 1.5f, 2, 3.0f}, RateCase{"PitchTwo", 0.0f, 2.0f, 0.25f, 3, 1.5f},
                      RateCase{"PitchHalf", 1.0f, 0.5f, 0.25f, 3, 0.375f}, RateCase{"PitchZeroHolds", 1.0f, 0.0f, 0.25f, 3, 0.0f}),
    [](const ::testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

TEST_F(AudioSourceTest, StopsAtTheEndOfItsClip) {
    AudioSource* source = makeSource(clipOf(1.0f));
    source->play();
    // Quarter seconds are exact in binary, so three frames land on 0.75 and the fourth on exactly
    // 1.0, where the source stops and its time goes back to 0.
    frames(3, 0.25f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.75f);
    frame(0.25f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    EXPECT_EQ(source->clip()->name(), "clip");  // it keeps its clip
    frame(0.25f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, ALoopingSourceWraps) {
    AudioSource* source = makeSource(clipOf(1.0f));
    source->setLoop(true);
    source->play();
    // Five frames make 1.25 s, which wraps to 0.25. The long frame below then goes to 2.75 and
    // wraps to 0.75.
    frames(5, 0.25f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.25f);
    frame(2.5f);  // longer than the clip: wraps more than once
    EXPECT_FLOAT_EQ(source->time(), 0.75f);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnpauseGoesOn) {
    AudioSource* source = makeSource(clipOf(1.0f));
    source->play();
    frame(0.25f);
    source->pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    frames(8, 0.25f);  // far past the clip's end
    EXPECT_FLOAT_EQ(source->time(), 0.25f);
    source->unPause();
    EXPECT_TRUE(source->isPlaying());
    frame(0.25f);
    EXPECT_FLOAT_EQ(source->time(), 0.5f);
}

TEST_F(AudioSourceTest, PausingASilentSourceLeavesNothingToResume) {
    AudioSource* source = makeSource();
    // Pausing a source that isn't playing must not set the paused state, or a later unPause would
    // have something to resume.
    source->pause();
    EXPECT_FALSE(source->isPaused());
    source->play();
    source->pause();
    source->play();  // play starts over, unpaused
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(source->isPaused());
}

TEST_F(AudioSourceTest, PlayRestartsAndANewClipStopsTheOldOne) {
    AudioSource* source = makeSource(clipOf(1.0f));
    source->play();
    frame(0.5f);
    source->play();
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    // Plays on for a quarter second, so the clip is changed while the source is in the middle of
    // playing.
    frame(0.25f);
    source->setClip(clipOf(1.0f, "other"));
    EXPECT_FALSE(source->isPlaying());
    source->setClip(nullptr);
    source->play();  // no clip: nothing
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlapAndEndOnTheirOwn) {
    AudioSource* source = makeSource();
    auto shot = clipOf(1.0f, "shot");
    // This shot runs from 0 to 1.0 s and the next from 0.5 to 1.5 s. The source counts as playing
    // until the later one ends, so the check at 1.0 s still holds and the one at 1.5 s does not.
    source->playOneShot(shot, 0.5f);
    frame(0.5f);
    source->playOneShot(shot);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);  // the clip's position is not the one-shots'
    frame(0.5f);                            // the first has ended
    EXPECT_TRUE(source->isPlaying());
    frame(0.5f);
    EXPECT_FALSE(source->isPlaying());
    source->playOneShot(nullptr);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, StopEndsTheClipAndTheOneShots) {
    AudioSource* source = makeSource();
    source->play();
    source->playOneShot(clipOf(1.0f));
    // Stop is called on a paused source, the harder case: it has to clear the paused state too, or
    // the unPause below would bring the clip or the shot back.
    source->pause();
    source->stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(source->isPaused());
    source->unPause();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PausingTheListenerHoldsEverySource) {
    AudioSource* a = makeSource();
    AudioSource* b = makeSource();
    a->play();
    // Half a second is shorter than the full second spent under the listener's pause, so the shot
    // would be over by then if the pause did not hold it. It ends only in the two frames after the
    // pause is lifted.
    b->playOneShot(clipOf(0.5f));
    AudioListener::setPause(true);
    frames(4, 0.25f);
    // Unlike a source's own pause, the listener's pause leaves isPlaying true: the sources are
    // held, not stopped.
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());
    EXPECT_FLOAT_EQ(a->time(), 0.0f);
    AudioListener::setPause(false);
    frames(2, 0.25f);
    EXPECT_FLOAT_EQ(a->time(), 0.5f);
    EXPECT_FALSE(b->isPlaying());
}

TEST_F(AudioSourceTest, ADisabledSourceStopsAndRefusesToPlay) {
    AudioSource* source = makeSource();
    source->play();
    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    source->play();
    source->playOneShot(clipOf(1.0f));
    EXPECT_FALSE(source->isPlaying());
    // One warning for play and one for playOneShot; disabling the source logs none.
    EXPECT_EQ(logsOf(LogType::Warning).size(), 2u);

    source->setEnabled(true);
    source->play();
    // Turning off the whole object must stop the source just as disabling the component does.
    source->gameObject()->setActive(false);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, SetTimeMovesTheClipAndIsClamped) {
    AudioSource* source = makeSource(clipOf(1.0f));
    source->play();
    source->setTime(0.5f);
    frame(0.25f);
    EXPECT_FLOAT_EQ(source->time(), 0.75f);
    source->setTime(-3.0f);
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    source->setTime(7.0f);  // held at the last sample: the next frame ends it
    EXPECT_TRUE(source->isPlaying());
    // A sixteenth of a second is far shorter than the clip, so the source can end here only if
    // setTime put it at the very end.
    frame(0.0625f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, VolumeAndPitchAreClamped) {
    AudioSource* source = makeSource();
    source->setVolume(1.5f);
    EXPECT_EQ(source->volume(), 1.0f);
    source->setVolume(-1.0f);
    EXPECT_EQ(source->volume(), 0.0f);
    source->setPitch(9.0f);
    EXPECT_EQ(source->pitch(), 3.0f);
    // NaN fails every comparison, so a plain min and max clamp could let it through. It has to
    // come out as 0, a pitch that holds the position.
    source->setPitch(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(source->pitch(), 0.0f);
    AudioListener::setVolume(2.0f);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
}

TEST_F(AudioSourceTest, TheFrameHookIsBackOnceAfterEachReset) {
    for (int round = 0; round < 3; ++round) {
        Runtime::instance().reset();
        AudioSource* source = makeSource(clipOf(2.0f));
        source->play();
        frame(0.25f);
        // Registered once: a hook left over from before the reset would move it twice as far.
        EXPECT_FLOAT_EQ(source->time(), 0.25f) << round;
    }
    // After the resets the system is still on the null driver, which the timing in these tests
    // relies on.
    EXPECT_STREQ(AudioSystem::instance().driver().name(), "null");
}

TEST_F(AudioSourceTest, AResetPutsTheListenerBack) {
    // The listener's volume and pause are reached through static calls and shared by all sources,
    // so without the reset they would carry over into the next test.
    AudioListener::setVolume(0.25f);
    AudioListener::setPause(true);
    Runtime::instance().reset();
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_FALSE(AudioListener::pause());
}

TEST_F(AudioSourceTest, DestroyedSourcesLeaveTheMixer) {
    // Counted against the number before, so the test does not depend on the list being empty at
    // the start.
    const size_t before = AudioSystem::instance().sources().size();
    AudioSource* source = makeSource();
    source->play();
    EXPECT_EQ(AudioSystem::instance().sources().size(), before + 1);
    // The source has to be gone from the list as soon as this returns, without waiting for a
    // frame.
    destroyImmediate(source->gameObject());
    EXPECT_EQ(AudioSystem::instance().sources().size(), before);
    // Runs the mixer once more after the destruction; a source still registered would be reached
    // here.
    frame(0.25f);
}

}  // namespace
