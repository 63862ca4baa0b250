// The engine-sound synthesiser, measured on the samples the mixer renders: the fundamental
// against the formula, the glide and phase across a change of rpm (no click), volume, pause
// and resume, refused values, and the recording driver.
#include "engine/audio/AudioSystem.h"
#include "engine/audio/EngineSoundSynth.h"
#include "engine/audio/RecordingAudioDriver.h"

#include "engine/core/GameObject.h"

#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace synth_tests {

using engine::EngineSoundSynth;
using engine::EngineVoice;
using engine::RecordingAudioDriver;

constexpr int32_t kRate = 48000;

// The period in samples by autocorrelation, searched between 0.67 and 1.5 of the expected one
// (so the harmonics' shorter periods are out of the range), refined by a parabola.
double measuredFrequency(const std::vector<float>& x, double expectedHz) {
    const double expected = kRate / expectedHz;
    const auto lo = static_cast<size_t>(expected / 1.5), hi = static_cast<size_t>(expected * 1.5) + 2;
    const size_t n = x.size() - hi;
    std::vector<double> r(hi + 1, 0.0);
    for (size_t lag = lo - 1; lag <= hi; ++lag) {
        double acc = 0.0;
        for (size_t i = 0; i < n; ++i) acc += static_cast<double>(x[i]) * x[i + lag];
        r[lag] = acc;
    }
    size_t best = lo;
    for (size_t lag = lo; lag < hi; ++lag) {
        if (r[lag] > r[best]) best = lag;
    }
    const double a = r[best - 1], b = r[best], c = r[best + 1];
    const double shift = (a - 2 * b + c) != 0.0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
    return kRate / (static_cast<double>(best) + shift);
}

class EngineSoundSynthTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto driver = std::make_unique<RecordingAudioDriver>();
        recorder = driver.get();
        engine::AudioSystem::instance().setDriver(std::move(driver));
        synth = engine::GameObject::create("Engine")->addComponent<EngineSoundSynth>();
        synth->setVoice(EngineVoice{4, {0.5f, 0.25f, 0.12f, 0.06f}, 0.02f});
        synth->setMasterVolume(1.0f);
    }

    // Renders `seconds` in frames of 1/60 s and returns what they added.
    std::vector<float> render(double seconds) {
        const size_t from = recorder->samples().size();
        frames(static_cast<int>(std::lround(seconds * 60.0)), 1.0f / 60.0f);
        return {recorder->samples().begin() + static_cast<ptrdiff_t>(from), recorder->samples().end()};
    }

    static double rms(const std::vector<float>& x) {
        double acc = 0.0;
        for (float v : x) acc += static_cast<double>(v) * v;
        return std::sqrt(acc / static_cast<double>(std::max<size_t>(x.size(), 1)));
    }

    RecordingAudioDriver* recorder = nullptr;
    EngineSoundSynth* synth = nullptr;
};

TEST_F(EngineSoundSynthTest, TheFundamentalFollowsTheFormulaFromIdleToTheLimitAndIsHeldThere) {
    struct Case {
        float rpm;
        float expectedRpm;
    };
    for (const Case& c : {Case{900, 900}, Case{3000, 3000}, Case{6000, 6000}, Case{8000, 8000}, Case{9500, 8000}}) {
        synth->setRpm(c.rpm);
        render(0.05);  // past the glide
        const auto x = render(0.5);
        // rpm / 60 × cylinders / 2 × 2 × 0.5
        const double formula = c.expectedRpm / 60.0 * 4.0 / 2.0 * 2.0 * 0.5;
        EXPECT_NEAR(synth->fundamental(), formula, 1e-3);
        EXPECT_NEAR(measuredFrequency(x, formula), formula, formula * 0.01) << "rpm " << c.rpm;
    }
}

TEST_F(EngineSoundSynthTest, AChangeOfRpmGlidesWithoutAClick) {
    synth->setRpm(6000.0f);
    render(0.2);
    const size_t at = recorder->samples().size();
    synth->setRpm(4000.0f);  // a gear change
    render(0.2);
    const auto& s = recorder->samples();
    // A sum of sines a_k sin(2π k f t) moves at most Σ a_k 2π k f per second; the noise adds
    // at most twice its amplitude per step.
    const double f = 6000.0 / 60.0 * 2.0;
    double bound = 0.0;
    const float amps[] = {0.5f, 0.25f, 0.12f, 0.06f};
    const float scale = 1.0f / (0.5f + 0.25f + 0.12f + 0.06f + 0.02f);
    for (int k = 0; k < 4; ++k) bound += amps[k] * scale * 2.0 * M_PI * (k + 1) * f / kRate;
    bound += 2.0 * 0.02 * scale;
    double worst = 0.0;
    for (size_t i = at - 2000; i < at + 2000; ++i) worst = std::max(worst, static_cast<double>(std::abs(s[i + 1] - s[i])));
    EXPECT_LE(worst, bound * 1.05);
    EXPECT_GT(worst, bound * 0.2) << "the test measures something";
}

TEST_F(EngineSoundSynthTest, VolumeScalesTheLevelAndPauseIsSilenceThatKeepsThePhase) {
    synth->setRpm(3000.0f);
    render(0.1);
    const double full = rms(render(0.5));
    synth->setMasterVolume(0.5f);
    const double half = rms(render(0.5));
    EXPECT_NEAR(half / full, 0.5, 0.03);

    synth->setVoice(EngineVoice{4, {1.0f}, 0.0f});  // a pure tone, to read the phase off
    render(0.1);
    const float before = recorder->samples().back();
    synth->pause();
    EXPECT_TRUE(synth->isPaused());
    const auto paused = render(0.25);
    for (float v : paused) ASSERT_EQ(v, 0.0f);
    synth->resume();
    const auto after = render(0.1);
    // The tone resumes where it stopped: the first sample continues the last one.
    const double step = 0.5 * 2.0 * M_PI * 100.0 / kRate;
    EXPECT_LE(std::abs(after[0] - before), step * 1.05);
}

TEST_F(EngineSoundSynthTest, NonFiniteValuesAreRefusedAndTheRpmIsHeldWithinZeroAndTheLimit) {
    synth->setRpm(2000.0f);
    synth->setRpm(std::nanf(""));
    EXPECT_EQ(synth->rpm(), 2000.0f);
    synth->setRpm(INFINITY);
    EXPECT_EQ(synth->rpm(), 2000.0f);
    synth->setRpm(-50.0f);
    EXPECT_EQ(synth->rpm(), 0.0f);
    synth->setRpmLimit(7000.0f);
    synth->setRpm(7500.0f);
    EXPECT_EQ(synth->rpm(), 7000.0f);
    synth->setRpmLimit(5000.0f);
    EXPECT_EQ(synth->rpm(), 5000.0f) << "a lower limit holds the rpm down";
    synth->setPitchMultiplier(std::nanf(""));
    EXPECT_EQ(synth->pitchMultiplier(), 0.5f);
    synth->setMasterVolume(INFINITY);
    EXPECT_EQ(synth->masterVolume(), 1.0f);
    synth->setTopSpeed(std::nanf(""));
    EXPECT_EQ(synth->topSpeed(), 0.0f);
    for (float v : render(0.1)) ASSERT_TRUE(std::isfinite(v));
}

TEST_F(EngineSoundSynthTest, TheRecordingKeepsStepWithTheFrames) {
    render(1.0);
    EXPECT_EQ(recorder->samples().size(), static_cast<size_t>(kRate));
    frames(7, 0.013f);
    EXPECT_NEAR(static_cast<double>(recorder->samples().size()), kRate + 7 * 0.013 * kRate, 1.0);

}

}  // namespace synth_tests
