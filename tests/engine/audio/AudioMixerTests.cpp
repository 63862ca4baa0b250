// The mixing function of the SDL driver, run on plain buffers.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

using namespace engine;
using detail::AudioVoice;
using detail::SourcePlayback;

namespace {

// Runs AudioMixer on hand-made SourcePlayback records and small buffers, so no sound device is
// needed. A source has one main voice and a list of one-shots, and each voice keeps its own
// position in a clip that several voices may share. mix() adds the voices up, applies the source
// and listener volumes, clamps the sum to -1 to 1 and moves the positions, so a second call goes
// on where the first stopped. advance() moves the positions without giving samples. Clips have the
// output rate of 1000 unless a test says otherwise, so at pitch 1 one frame uses one sample.
constexpr int32_t kRate = 1000;

std::shared_ptr<AudioClip> monoClip(std::vector<float> samples, int32_t rate = kRate) {
    return AudioClip::create("mono", 1, rate, std::move(samples));
}

// The voice starts active at position 0, with the scale that applies to it alone.
AudioVoice voice(std::shared_ptr<AudioClip> clip, float scale = 1.0f) { return AudioVoice{std::move(clip), 0.0, scale, true}; }

// Mixes `frames` stereo frames of the given sources.
std::vector<float> mixStereo(std::vector<SourcePlayback*> sources, int32_t frames, AudioListenerState listener = {}) {
    // 99 is far outside the clamped range, so a frame left unwritten or only added to would show
    // up.
    std::vector<float> out(static_cast<size_t>(frames) * 2, 99.0f);  // overwritten, not added to
    AudioMixer::mix(out.data(), frames, 2, kRate, sources, listener);
    return out;
}

// The tests that use this play mono clips, which sound the same on both sides, so one side is
// enough.
std::vector<float> leftChannel(const std::vector<float>& stereo) {
    std::vector<float> out;
    for (size_t i = 0; i < stereo.size(); i += 2) out.push_back(stereo[i]);
    return out;
}

TEST(AudioMixerTest, OneShotsOverlapAndScaleWithTheSourceVolume) {
    // The three mixes below take 4 + 4 + 2 = 10 frames, so 16 samples keep both voices sounding
    // throughout.
    auto clip = monoClip(std::vector<float>(16, 0.25f));
    SourcePlayback s;
    s.volume = 0.5f;
    s.oneShots = {voice(clip, 1.0f), voice(clip, 0.5f)};
    const auto out = mixStereo({&s}, 4);
    for (float v : out) EXPECT_FLOAT_EQ(v, 0.5f * 0.25f * (1.0f + 0.5f));

    // The source volume scales one-shots already sounding.
    s.volume = 1.0f;
    for (float v : mixStereo({&s}, 4)) EXPECT_FLOAT_EQ(v, 0.25f * 1.5f);
    // The listener's volume scales everything.
    for (float v : mixStereo({&s}, 2, AudioListenerState{0.5f, false})) EXPECT_FLOAT_EQ(v, 0.5f * 0.25f * 1.5f);
}

TEST(AudioMixerTest, TheClipAndOneShotsOfSeveralSourcesAddUpAndAreClamped) {
    auto quiet = monoClip(std::vector<float>(4, 0.125f));
    auto loud = monoClip(std::vector<float>(4, 0.75f));
    SourcePlayback a;
    a.main = voice(quiet);
    a.oneShots = {voice(quiet)};
    SourcePlayback b;
    b.main = voice(quiet);
    // Source a gives 0.125 twice and b once, which makes 0.375. The sources share a clip but not a
    // position.
    for (float v : mixStereo({&a, &b}, 4)) EXPECT_FLOAT_EQ(v, 0.375f);

    SourcePlayback c;
    c.oneShots = {voice(loud), voice(loud)};
    SourcePlayback d;
    d.main = voice(monoClip(std::vector<float>(4, -0.75f)));
    d.oneShots = {voice(monoClip(std::vector<float>(4, -0.75f)))};
    // Two voices of 0.75 make 1.5, which is clamped to 1.
    for (float v : mixStereo({&c}, 4)) EXPECT_FLOAT_EQ(v, 1.0f);
    for (float v : mixStereo({&d}, 4)) EXPECT_FLOAT_EQ(v, -1.0f);
}

TEST(AudioMixerTest, AClipStopsAtItsEndInsideTheBuffer) {
    SourcePlayback s;
    s.main = voice(monoClip({0.1f, 0.2f, 0.3f}));
    const auto out = leftChannel(mixStereo({&s}, 6));
    EXPECT_EQ(out, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(s.main.active);
    // Reaching the end switches the voice off and also rewinds it.
    EXPECT_EQ(s.main.position, 0.0);
}

TEST(AudioMixerTest, ALoopingClipWrapsButOneShotsNeverLoop) {
    auto clip = monoClip({0.1f, 0.2f, 0.3f});
    SourcePlayback s;
    s.loop = true;
    s.main = voice(clip);
    s.oneShots = {voice(clip)};
    const auto out = leftChannel(mixStereo({&s}, 7));
    // The one-shot sounds only during the first 3 frames, which doubles them. The loop takes 7
    // frames over 3 samples, two full rounds and one more, so it ends at position 1.
    const std::vector<float> expected{0.2f, 0.4f, 0.6f, 0.1f, 0.2f, 0.3f, 0.1f};
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    EXPECT_TRUE(s.main.active);
    EXPECT_EQ(s.main.position, 1.0);
    // The ended one-shot is only marked inactive; mix() leaves it in the list.
    EXPECT_FALSE(s.oneShots[0].active);
}

TEST(AudioMixerTest, ResamplesByTheClipRateAndThePitch) {
    // Half the output rate: every clip sample lasts two output frames, in between interpolated.
    SourcePlayback slow;
    slow.main = voice(monoClip({0.0f, 0.4f, 0.8f}, kRate / 2));
    const auto a = leftChannel(mixStereo({&slow}, 7));
    // The position moves by 0.5 per frame. At 2.5 there is no next sample to blend with, so the
    // last one, 0.8, is held; at 3 the clip is over.
    const std::vector<float> expectedSlow{0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 0.8f, 0.0f};
    for (size_t i = 0; i < a.size(); ++i) EXPECT_FLOAT_EQ(a[i], expectedSlow[i]) << i;

    // Pitch 2 skips every other sample.
    SourcePlayback fast;
    fast.pitch = 2.0f;
    fast.main = voice(monoClip({0.1f, 0.2f, 0.3f, 0.4f, 0.5f}));
    const auto b = leftChannel(mixStereo({&fast}, 4));
    // The positions are 0, 2, 4 and then 6, which is past the end of the 5 samples.
    const std::vector<float> expectedFast{0.1f, 0.3f, 0.5f, 0.0f};
    for (size_t i = 0; i < b.size(); ++i) EXPECT_FLOAT_EQ(b[i], expectedFast[i]) << i;
}

TEST(AudioMixerTest, StereoClipsKeepTheirSidesAndFoldToMono) {
    SourcePlayback s;
    s.main = voice(AudioClip::create("stereo", 2, kRate, {0.5f, -0.25f, 0.125f, 0.75f}));
    const auto stereo = mixStereo({&s}, 2);
    EXPECT_EQ(stereo, (std::vector<float>{0.5f, -0.25f, 0.125f, 0.75f}));

    // The mix above played the clip to its end, so the voice has to be switched on again.
    s.main.active = true;
    s.main.position = 0.0;
    std::vector<float> mono(2);
    AudioMixer::mix(mono.data(), 2, 1, kRate, std::vector<SourcePlayback*>{&s}, {});
    // Mono is the mean of both sides: (0.5 - 0.25) / 2 = 0.125 and (0.125 + 0.75) / 2 = 0.4375.
    EXPECT_EQ(mono, (std::vector<float>{0.125f, 0.4375f}));
}

TEST(AudioMixerTest, PausedSourcesAndAPausedListenerAreSilentAndHold) {
    auto clip = monoClip(std::vector<float>(8, 0.5f));
    SourcePlayback paused;
    paused.paused = true;
    paused.main = voice(clip);
    paused.oneShots = {voice(clip)};
    for (float v : mixStereo({&paused}, 4)) EXPECT_EQ(v, 0.0f);
    // Positions stay put during a pause, so the sound can go on later from the same place.
    EXPECT_EQ(paused.main.position, 0.0);
    EXPECT_EQ(paused.oneShots[0].position, 0.0);

    SourcePlayback playing;
    playing.main = voice(clip);
    for (float v : mixStereo({&playing}, 4, AudioListenerState{1.0f, true})) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(playing.main.position, 0.0);
}

// The position runs on without data because the clip still knows its length. After 3 of 4 frames
// the voice is still active.
TEST(AudioMixerTest, AClipWithoutItsDataPlaysSilenceForItsLength) {
    auto clip = monoClip(std::vector<float>(4, 0.5f));
    clip->unloadAudioData();
    SourcePlayback s;
    s.main = voice(clip);
    for (float v : mixStereo({&s}, 3)) EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(s.main.active);
    EXPECT_EQ(s.main.position, 3.0);
}

// The step per frame is 750 / 1000 * 1.5 = 1.125, so 256 frames move 288 samples. The looping
// voice wraps to 38, while the one-shot ends.
TEST(AudioMixerTest, MixingAndAdvancingMoveThePositionAlike) {
    auto clip = monoClip(std::vector<float>(250, 0.0f), 750);
    SourcePlayback mixed;
    mixed.pitch = 1.5f;
    mixed.loop = true;
    mixed.main = voice(clip);
    mixed.oneShots = {voice(clip)};
    // Copied before mixing, so both start from the same state.
    SourcePlayback advanced = mixed;

    mixStereo({&mixed}, 256);
    AudioMixer::advance(std::vector<SourcePlayback*>{&advanced}, 256.0 / kRate, {});
    // The tolerance allows for rounding between many small steps and one large one.
    EXPECT_NEAR(mixed.main.position, advanced.main.position, 1e-9);
    EXPECT_EQ(mixed.oneShots[0].active, advanced.oneShots[0].active);
    EXPECT_EQ(mixed.oneShots[0].active, false);  // 288 frames of a 250-frame clip: ended
}

TEST(AudioMixerTest, FinishedOneShotsAreRemoved) {
    auto clip = monoClip({0.5f});
    SourcePlayback s;
    s.oneShots = {voice(clip), voice(monoClip(std::vector<float>(10, 0.5f)))};
    mixStereo({&s}, 2);
    // Removal is a step of its own after mixing. The first clip has one sample and is over after 2
    // frames; the one with 10 must stay.
    AudioMixer::removeFinishedOneShots(std::vector<SourcePlayback*>{&s});
    ASSERT_EQ(s.oneShots.size(), 1u);
    EXPECT_EQ(s.oneShots[0].clip->samples(), 10);
}

}  // namespace
