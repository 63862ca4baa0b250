// The sound service on the null audio driver with the placeholder clips of assets/Sounds:
// music changes and their fades, the effect channels, sequences, the option switches.
#include "tests/support/Repository.h"
#include "foundation/OptionHelper.h"
#include "foundation/SoundHelper.h"

#include "tests/foundation/FoundationTest.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/storage/MemoryPreferenceStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace foundation_tests {

// The game's sound table in small: path, clip name, volume and loop per sound id.
class TableSoundHelper : public KorvaneHelper::SoundHelper {
public:
    struct Row {
        std::string path;
        std::string name;
        float volume;
        bool loop;
    };
    // Filled by build(). An id without a row gives an empty path and name, volume 0 and no loop.
    std::map<int32_t, Row> table;

    std::string getClipPath(int32_t id) const override { return row(id) ? row(id)->path : std::string(); }
    std::string getClipName(int32_t id) const override { return row(id) ? row(id)->name : std::string(); }
    float getVolume(int32_t id) const override { return row(id) ? row(id)->volume : 0.0f; }
    bool isLoop(int32_t id) const override { return row(id) && row(id)->loop; }

private:
    // Returns a pointer into the map, or null for an unknown id. The accessors use it at once and
    // do not keep it, so later changes to the table do no harm.
    const Row* row(int32_t id) const {
        const auto it = table.find(id);
        return it == table.end() ? nullptr : &it->second;
    }
};

namespace {

using engine::AudioSource;
using engine::LogType;
using KorvaneHelper::OptionHelper;
using KorvaneHelper::SoundHelper;

constexpr int32_t kClick = 1;      // 0.03 s
constexpr int32_t kBeep = 2;       // 0.2 s
constexpr int32_t kLoop = 3;       // 0.5 s, looped
constexpr int32_t kMusicA = 10;    // looped, full volume
constexpr int32_t kMusicB = 12;    // looped, half volume
constexpr int32_t kMusicOnce = 11; // played once
constexpr int32_t kMissing = 99;   // no such file

std::filesystem::path repositoryAssets() {
    return testing_support::repositoryRoot() / "assets";
}

class SoundHelperTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        engine::AudioSystem::instance().setAssetFolder(repositoryAssets());
        // The option switches are stored as preferences; a fresh in-memory store for each test
        // keeps them from reaching the next one.
        engine::PreferenceStore::setShared(std::make_unique<engine::MemoryPreferenceStore>());
    }

    // The service's object as the scene data makes it: the music source, the shared source and
    // `pooled` single sources, then the service, woken last.
    TableSoundHelper* build(int pooled = 3, float bgmVolume = 1.0f, bool withShare = true) {
        // Inactive, so the service finds its sources and its table in place when setActive(true)
        // wakes it.
        engine::GameObject* go = engine::GameObject::create("Sound", false);
        bgm = go->addComponent<AudioSource>();
        bgm->setVolume(bgmVolume);
        bgm->setLoop(true);  // the scene's music source loops; pieces played once are one-shots
        share = withShare ? go->addComponent<AudioSource>() : nullptr;
        singles.clear();
        for (int i = 0; i < pooled; ++i) singles.push_back(go->addComponent<AudioSource>());
        auto* s = go->addComponent<TableSoundHelper>();
        s->m_bgm = bgm;
        s->m_shareSfx = share;
        for (AudioSource* a : singles) s->m_singleSfxes.emplace_back(a);
        s->table = {
            {kClick, {"Sounds/Click", "Click", 0.5f, false}},
            {kBeep, {"Sounds/Beep", "Beep", 1.0f, false}},
            {kLoop, {"Sounds/EngineLoop", "EngineLoop", 0.75f, true}},
            {kMusicA, {"Sounds/EngineLoop", "EngineLoop", 1.0f, true}},
            {kMusicB, {"Sounds/EngineLoop", "EngineLoop", 0.5f, true}},
            {kMusicOnce, {"Sounds/Beep", "Beep", 0.5f, false}},
            {kMissing, {"Sounds/Missing", "Missing", 1.0f, false}},
        };
        go->setActive(true);
        return s;
    }

    static std::string clipName(const AudioSource* source) { return source->clip() ? source->clip()->name() : "-"; }

    AudioSource* bgm = nullptr;
    AudioSource* share = nullptr;
    std::vector<AudioSource*> singles;
};

// ---------------------------------------------------------------- music

TEST_F(SoundHelperTest, MusicFadesDownThenTheNewPieceFadesUp) {
    TableSoundHelper* s = build();
    frame(0.25f);  // the smoothed frame time is 0.25 from here on
    EXPECT_EQ(s->bgmLength(), 0.0f);

    // 0.5 s fades in frames of 0.25 s: the full volume falls or rises in two steps.
    struct Step {
        const char* what;
        std::optional<int32_t> play;  // playBgm before the frame; none: a frame
        float volume;
        int32_t playBgmId;
        bool playing;
    };
    // At 0.5 s per fade, a frame of 0.25 s moves the volume by half of its full range. A rises to
    // 0.5 inside the call and to 1 on the next frame. Asking for B takes the first step down at
    // once, to 0.5, and a frame later A is at 0. The frame after that loads B, changes the id and
    // takes the first step up: 0.5 x 0.5 = 0.25.
    const Step steps[] = {
        {"start A", kMusicA, 0.5f, kMusicA, true},  // nothing to fade down; the rise begins
        {"rise", std::nullopt, 1.0f, kMusicA, true},
        {"risen", std::nullopt, 1.0f, kMusicA, true},
        {"start B", kMusicB, 0.5f, kMusicA, true},   // A falls; the id changes only once B loads
        {"A again is ignored", kMusicA, 0.5f, kMusicA, true},
        {"fall", std::nullopt, 0.0f, kMusicA, true},
        {"B loads and rises", std::nullopt, 0.25f, kMusicB, true},
        {"B again is ignored", kMusicB, 0.25f, kMusicB, true},
        {"id 0 is ignored", 0, 0.25f, kMusicB, true},
        {"rise", std::nullopt, 0.5f, kMusicB, true},
        {"risen", std::nullopt, 0.5f, kMusicB, true},
    };
    for (const Step& step : steps) {
        // A row that plays steps no frame, so what it expects must have happened inside playBgm()
        // itself.
        if (step.play) {
            s->playBgm(*step.play);
        } else {
            frame(0.25f);
        }
        EXPECT_FLOAT_EQ(bgm->volume(), step.volume) << step.what;
        EXPECT_EQ(s->playBgmId(), step.playBgmId) << step.what;
        EXPECT_EQ(bgm->isPlaying(), step.playing) << step.what;
    }
    EXPECT_FLOAT_EQ(s->bgmLength(), 0.5f);
    EXPECT_TRUE(logged(LogType::Info, "PlayBgm 10"));
    EXPECT_TRUE(logged(LogType::Info, "PlayBgm 12"));
}

TEST_F(SoundHelperTest, ANewChangeDuringTheFallStartsFromTheVolumeReached) {
    TableSoundHelper* s = build();
    s->m_bgmFadeInOutTime = 1.0f;
    frame(0.25f);
    s->playBgm(kMusicA);
    // The call itself rose to 0.25; three frames bring 1.0, and the fourth shows that the rise
    // stops there.
    frames(4, 0.25f);
    ASSERT_FLOAT_EQ(bgm->volume(), 1.0f);
    s->playBgm(kMusicB);  // falls at 1 per second: 0.75 at once
    EXPECT_FLOAT_EQ(bgm->volume(), 0.75f);
    s->playBgm(kMusicOnce);  // restarts the change: 0.75 over 1 s, 0.1875 a frame
    EXPECT_FLOAT_EQ(bgm->volume(), 0.5625f);
    EXPECT_EQ(s->playBgmId(), kMusicA);
    // 0.5625 - 3 x 0.1875 = 0. The volume has reached 0 but A is still the current piece; the new
    // one loads on the next frame.
    frames(3, 0.25f);
    EXPECT_FLOAT_EQ(bgm->volume(), 0.0f);
    EXPECT_EQ(s->playBgmId(), kMusicA);
    frame(0.25f);
    EXPECT_EQ(s->playBgmId(), kMusicOnce);
    EXPECT_FLOAT_EQ(s->bgmLength(), 0.2f);
}

TEST_F(SoundHelperTest, WithoutFadesTheMusicChangesAtOnce) {
    // A fade time of 0 or below means no fade, so each change is complete when playBgm() returns.
    for (const float fadeTime : {0.0f, -1.0f}) {
        // Ends the service of the pass before, so that the new one can register; the asset folder
        // is then set again before it is built.
        engine::Runtime::instance().reset();
        engine::AudioSystem::instance().setAssetFolder(repositoryAssets());
        TableSoundHelper* s = build();
        s->m_bgmFadeInOutTime = fadeTime;
        s->playBgm(kMusicA);
        EXPECT_FLOAT_EQ(bgm->volume(), 1.0f) << fadeTime;
        s->playBgm(kMusicB);
        EXPECT_FLOAT_EQ(bgm->volume(), 0.5f) << fadeTime;
        EXPECT_EQ(s->playBgmId(), kMusicB) << fadeTime;
        EXPECT_TRUE(bgm->isPlaying()) << fadeTime;
    }
}

TEST_F(SoundHelperTest, MusicSwitchedOffPlaysOnSilentlyAndComesBackAtItsVolume) {
    // The source starts at 0.8, but a piece plays at the volume of its table row, 0.5 for B. That
    // is the value the switch has to remember.
    TableSoundHelper* s = build(3, 0.8f);
    s->m_bgmFadeInOutTime = 0.0f;
    s->playBgm(kMusicB);
    ASSERT_FLOAT_EQ(bgm->volume(), 0.5f);

    OptionHelper::instance()->setBgmOn(false);
    EXPECT_TRUE(s->isPauseBgm());
    EXPECT_FLOAT_EQ(bgm->volume(), 0.0f);
    EXPECT_TRUE(bgm->isPlaying());
    OptionHelper::instance()->setBgmOn(false);  // twice off still remembers 0.5

    s->m_bgmFadeInOutTime = 0.5f;
    s->playBgm(kMusicA);  // while off: no fades, the new piece at once at volume 0
    EXPECT_EQ(s->playBgmId(), kMusicA);
    EXPECT_FLOAT_EQ(bgm->volume(), 0.0f);
    frames(4, 0.25f);
    EXPECT_FLOAT_EQ(bgm->volume(), 0.0f);
    EXPECT_TRUE(bgm->isPlaying());

    OptionHelper::instance()->setBgmOn(true);
    EXPECT_FALSE(s->isPauseBgm());
    EXPECT_FLOAT_EQ(bgm->volume(), 0.5f);  // the volume remembered when it was switched off
}

// The loudest sample of what every source sounds like now.
float loudness() {
    // Starts as silence, and the peak is taken from absolute values, so a wave that swings below
    // zero counts too. A result of exactly 0 means nothing is heard.
    float out[512] = {};
    engine::AudioMixer::mix(out, 512, 1, 22050, engine::AudioSystem::instance().sources(),
                            engine::AudioSystem::instance().listener());
    float peak = 0.0f;
    for (const float v : out) peak = std::max(peak, std::abs(v));
    return peak;
}

TEST_F(SoundHelperTest, APiecePlayedOnceWhileMusicIsOffIsHeardWhenMusicComesBackOn) {
    TableSoundHelper* s = build();
    s->setPauseBgm(true);
    s->playBgm(kMusicOnce);
    EXPECT_EQ(s->playBgmId(), kMusicOnce);
    EXPECT_TRUE(bgm->isPlaying());
    // isPlaying() is true for silent music too, so the mixed output is measured to tell whether
    // the piece is really heard.
    EXPECT_EQ(loudness(), 0.0f);
    s->setPauseBgm(false);
    EXPECT_GT(loudness(), 0.0f);
}

TEST_F(SoundHelperTest, MusicSwitchedOffDuringAFadeStaysSilent) {
    TableSoundHelper* s = build();
    frame(0.25f);
    s->playBgm(kMusicA);
    ASSERT_FLOAT_EQ(bgm->volume(), 0.5f);
    // Switched off halfway through the rise, at 0.5 of 1.0. On the frames that follow, the fade
    // must not write the volume again.
    s->setPauseBgm(true);
    frames(3, 0.25f);
    EXPECT_FLOAT_EQ(bgm->volume(), 0.0f);
    s->setPauseBgm(false);
    EXPECT_FLOAT_EQ(bgm->volume(), 1.0f);  // the piece's own volume, not the half it had risen to

    s->playBgm(kMusicB);  // falling
    // B was still waiting for A to fall, from 1.0 to 0.5 so far. The change completes in silence
    // all the same: three frames later B is the current piece.
    s->setPauseBgm(true);
    frames(3, 0.25f);
    EXPECT_FLOAT_EQ(bgm->volume(), 0.0f);
    EXPECT_EQ(s->playBgmId(), kMusicB);
}

TEST_F(SoundHelperTest, TheOptionsAppliedAtStartUpSwitchBothChannels) {
    TableSoundHelper* s = build();
    // The values are stored first; initialize() then reads them and sets both switches on the
    // service.
    OptionHelper::setBool("Bgm", false);
    OptionHelper::setBool("sfx", false);
    OptionHelper::instance()->initialize();
    EXPECT_TRUE(s->isPauseBgm());
    EXPECT_TRUE(s->isPauseSfx());
    EXPECT_FLOAT_EQ(bgm->volume(), 0.0f);
}

TEST_F(SoundHelperTest, FadeInBgmSilencesAndStopsTheMusic) {
    TableSoundHelper* s = build();
    frame(0.25f);
    s->playBgm(kMusicA);
    frames(2, 0.25f);
    // Lowers the volume, whatever the name suggests: from 1.0 to 0.5 in the call, and two frames
    // later the source has stopped. The id is kept, so playBgmId() still gives A after the stop.
    s->fadeInBgm();
    EXPECT_FLOAT_EQ(bgm->volume(), 0.5f);
    frames(2, 0.25f);
    EXPECT_FALSE(bgm->isPlaying());
    EXPECT_EQ(s->playBgmId(), kMusicA);
}

// ---------------------------------------------------------------- effects

TEST_F(SoundHelperTest, SharedEffectsOverlapAndTakeNoPooledSource) {
    TableSoundHelper* s = build();
    ASSERT_TRUE(s->playShare(kClick));
    ASSERT_TRUE(s->playShare(kBeep));
    EXPECT_TRUE(share->isPlaying());
    EXPECT_FALSE(share->loop());
    // False although two effects were just started: isPlayingSfx() asks about the pooled sources,
    // and the shared source does not occupy them.
    EXPECT_FALSE(s->isPlayingSfx());
    EXPECT_EQ(s->getSinglePlayingSfxNames(), "");
    EXPECT_EQ(s->playShare(0), nullptr);

    TableSoundHelper* none = build(3, 1.0f, false);
    EXPECT_EQ(none->playShare(kClick), nullptr);
}

TEST_F(SoundHelperTest, PooledSourcesAreTakenFirstFreeAndForcedWhenAllPlay) {
    TableSoundHelper* s = build();
    EXPECT_EQ(s->getSinglePlayingSfxNames(), "");
    ASSERT_TRUE(s->playSingle(kLoop, false));
    ASSERT_TRUE(s->playSingle(kBeep, false));
    EXPECT_EQ(s->getSinglePlayingSfxNames(), "EngineLoop,Beep");
    EXPECT_TRUE(singles[0]->loop());
    EXPECT_FLOAT_EQ(singles[0]->volume(), 0.75f);
    EXPECT_FALSE(s->isPlayingSfx());
    ASSERT_TRUE(s->playSingle(kLoop, false));
    // True now that all three pooled sources are busy; with two playing it was false above. It
    // answers whether the pool is full, not whether something sounds.
    EXPECT_TRUE(s->isPlayingSfx());
    EXPECT_EQ(s->getPlayingSfxCount("EngineLoop"), 2);
    EXPECT_TRUE(s->isPlayingLoop(kLoop));
    EXPECT_FALSE(s->isPlayingLoop(kBeep));

    EXPECT_EQ(s->playSingle(kClick, false), nullptr);
    EXPECT_TRUE(logged(LogType::Warning, "sfx sound is all plyaing!"));
    // When forced, the first source is taken although its loop is still playing, and its loop flag
    // is reset for the click.
    ASSERT_TRUE(s->playSingle(kClick, true));
    EXPECT_EQ(clipName(singles[0]), "Click");
    EXPECT_FALSE(singles[0]->loop());

    // A finished sound frees its source, which still holds the clip.
    frames(2, 0.125f);
    // After 0.25 s the click (0.03 s) and the beep (0.2 s) have ended, which leaves the loop on
    // the third source. A clip on a source therefore does not mean the source is in use;
    // isPlaying() has to be asked.
    EXPECT_EQ(s->getSinglePlayingSfxNames(), "EngineLoop");
    EXPECT_EQ(clipName(singles[0]), "Click");
    ASSERT_TRUE(s->playSingle(kBeep, false));
    EXPECT_EQ(clipName(singles[0]), "Beep");
    EXPECT_EQ(s->playSingle(0, true), nullptr);
}

TEST_F(SoundHelperTest, AnEmptyPoolPlaysNoSingleEffect) {
    TableSoundHelper* s = build(0);
    EXPECT_EQ(s->playSingle(kBeep, true), nullptr);
    EXPECT_TRUE(logged(LogType::Error, "Failed findSingleSfxSource, empty list"));
    // With no sources at all none is free, so the pool counts as full.
    EXPECT_TRUE(s->isPlayingSfx());
    bool ended = false;
    s->playCombine({kBeep}, [&] { ended = true; });
    // One second is well past the beep's 0.2 s, but a sequence that finds no source does not
    // report an end.
    frames(8, 0.125f);
    EXPECT_FALSE(ended);
}

TEST_F(SoundHelperTest, StopAndIsPlayingActOnTheLiveSound) {
    TableSoundHelper* s = build();
    ASSERT_TRUE(s->playSingle(kLoop, false));
    ASSERT_TRUE(s->playSingle(kBeep, false));
    // The first source is left holding the same clip, silent, ahead of the live one.
    singles[0]->setClip(s->getSfxClip(kBeep));
    ASSERT_FALSE(singles[0]->isPlaying());

    // The search prefers a playing source to an earlier one that just holds the clip. Taking the
    // first match would make stop() act on the silent source and leave the beep sounding.
    EXPECT_EQ(s->findAudioSource("Beep"), singles[1]);
    EXPECT_TRUE(s->isPlaying(kBeep));
    s->stop(kBeep, false);
    EXPECT_FALSE(singles[1]->isPlaying());
    EXPECT_EQ(singles[1]->clip(), nullptr);
    EXPECT_EQ(clipName(singles[0]), "Beep");
    EXPECT_EQ(s->findAudioSource("Beep"), singles[0]);  // only the holder is left
    EXPECT_FALSE(s->isPlaying(kBeep));
    EXPECT_EQ(s->findAudioSource(""), nullptr);
    EXPECT_EQ(s->findAudioSource("beep"), nullptr);
}

TEST_F(SoundHelperTest, StopWithAFadeLowersTheVolumeThenStopsAndClears) {
    TableSoundHelper* s = build();
    frame(0.25f);
    ASSERT_TRUE(s->playSingle(kLoop, false));  // volume 0.75, fading at 1 per second
    // The first step is taken in the call: 0.75 - 0.25 = 0.5. At volume 0 the source still plays;
    // it is stopped and its clip cleared one frame later.
    s->stop(kLoop, true);
    const float volumes[] = {0.5f, 0.25f, 0.0f};
    EXPECT_FLOAT_EQ(singles[0]->volume(), volumes[0]);
    for (size_t i = 1; i < std::size(volumes); ++i) {
        frame(0.25f);
        EXPECT_FLOAT_EQ(singles[0]->volume(), volumes[i]) << i;
        EXPECT_TRUE(s->isPlaying(kLoop)) << i;
    }
    frame(0.25f);
    EXPECT_FALSE(s->isPlaying(kLoop));
    EXPECT_FALSE(singles[0]->isPlaying());
    EXPECT_EQ(singles[0]->clip(), nullptr);
}

TEST_F(SoundHelperTest, EffectsSwitchedOffArePausedRefuseNewPlaysAndResume) {
    TableSoundHelper* s = build();
    ASSERT_TRUE(s->playSingle(kLoop, false));
    ASSERT_TRUE(s->playSingle(kBeep, false));

    OptionHelper::instance()->setSfxOn(false);
    EXPECT_TRUE(s->isPauseSfx());
    EXPECT_TRUE(singles[0]->isPaused());
    EXPECT_TRUE(singles[1]->isPaused());
    EXPECT_FALSE(s->isPlaying(kLoop));

    bool ended = false;
    EXPECT_EQ(s->playShare(kClick), nullptr);
    EXPECT_EQ(s->playSingle(kClick, true), nullptr);
    EXPECT_EQ(s->playSingle(kClick, false, true), nullptr);
    // The sequence is refused as well: its end is not called even after a second, though the clip
    // itself lasts just 0.03 s.
    s->playCombine({kClick}, [&] { ended = true; });
    EXPECT_FALSE(share->isPlaying());
    EXPECT_FALSE(singles[2]->isPlaying());
    frames(8, 0.125f);  // paused sounds keep their place
    EXPECT_FALSE(ended);

    OptionHelper::instance()->setSfxOn(true);
    EXPECT_FALSE(s->isPauseSfx());
    EXPECT_TRUE(s->isPlayingLoop(kLoop));
    EXPECT_TRUE(s->isPlaying(kBeep));
    // 0.25 s covers the whole beep, so it ends here; had it run on while paused, it would already
    // have failed the check above.
    frames(2, 0.125f);
    EXPECT_FALSE(s->isPlaying(kBeep));  // the 0.2 s beep went on from where it was held
}

TEST_F(SoundHelperTest, StoppingWhileEffectsAreOffStopsThePausedSound) {
    TableSoundHelper* s = build();
    // The last argument overrides the loop entry of the table, which is true for this id.
    ASSERT_TRUE(s->playSingle(kLoop, false, false));  // once: it ends, its source keeps the clip
    ASSERT_TRUE(s->playSingle(kLoop, true, false));   // looped on the next source
    // 0.625 s is past the clip's 0.5 s: the first source has ended while the looped one goes on.
    frames(5, 0.125f);
    ASSERT_FALSE(singles[0]->isPlaying());
    ASSERT_EQ(clipName(singles[0]), "EngineLoop");

    s->setPauseSfx(true);
    s->stop(kLoop, false);  // the paused loop is the live sound, not the ended one ahead of it
    s->setPauseSfx(false);
    EXPECT_EQ(s->getPlayingSfxCount("EngineLoop"), 0);
    EXPECT_EQ(singles[1]->clip(), nullptr);
    EXPECT_EQ(clipName(singles[0]), "EngineLoop");
}

// ---------------------------------------------------------------- sequences

TEST_F(SoundHelperTest, ASequencePlaysEachClipForItsLengthAndThenCallsTheEnd) {
    TableSoundHelper* s = build();
    ASSERT_TRUE(s->playSingle(kLoop, false));  // the sequence takes the next free source
    int ended = 0;
    float endedAt = -1.0f;
    s->playCombine({kBeep, kLoop}, [&] {
        ++ended;
        endedAt = engine::Time::time();
    });
    EXPECT_EQ(clipName(singles[1]), "Beep");
    EXPECT_TRUE(singles[1]->isPlaying());

    // Read from the loaded clips instead of using the nominal 0.2 and 0.5 s, so the limits follow
    // the files.
    const float beep = s->getSfxClip(kBeep)->length();
    const float loop = s->getSfxClip(kLoop)->length();
    const float total = beep + 0.2f + loop + 0.2f;  // each step waits whole frames of 0.125 s
    while (engine::Time::time() < beep + 0.2f) frame(0.125f);
    EXPECT_EQ(clipName(singles[1]), "EngineLoop");
    EXPECT_FALSE(singles[1]->loop());  // sequences never loop
    EXPECT_EQ(ended, 0);
    for (int i = 0; i < 16 && ended == 0; ++i) frame(0.125f);
    EXPECT_EQ(ended, 1);
    // Nominally 0.2 + 0.2 + 0.5 + 0.2 = 1.1 s. Each of the two waits can overshoot by less than a
    // frame, so the end falls between 1.1 and 1.35 s. With frames of 0.125 s the first wait ends
    // at 0.5 s and the second at 1.25 s.
    EXPECT_GE(endedAt, total);
    EXPECT_LT(endedAt, total + 2 * 0.125f);
    frames(8, 0.125f);
    EXPECT_EQ(ended, 1);
}

TEST_F(SoundHelperTest, AClipASequenceStartsWhileEffectsAreOffWaitsPaused) {
    TableSoundHelper* s = build();
    bool ended = false;
    s->playCombine({kBeep, kLoop}, [&] { ended = true; });
    // The switch goes off after the beep has started. The sequence keeps its timing, so the second
    // clip is still put on the source, but held paused until effects come back on.
    s->setPauseSfx(true);
    while (clipName(singles[0]) != "EngineLoop" && engine::Time::time() < 2.0f) frame(0.125f);
    ASSERT_EQ(clipName(singles[0]), "EngineLoop");
    EXPECT_TRUE(singles[0]->isPaused());
    EXPECT_FALSE(singles[0]->isPlaying());
    s->setPauseSfx(false);
    EXPECT_TRUE(singles[0]->isPlaying());
    frames(8, 0.125f);
    EXPECT_TRUE(ended);
}

TEST_F(SoundHelperTest, SequenceWaitsRunOnGameTime) {
    TableSoundHelper* s = build();
    bool ended = false;
    s->playCombine({kClick}, [&] { ended = true; });
    engine::Time::setTimeScale(0.0f);
    // 20 frames of 0.125 s are 2.5 s of unscaled time, far more than the click needs, yet game
    // time stands still.
    frames(20, 0.125f);
    EXPECT_FALSE(ended);
    engine::Time::setTimeScale(1.0f);
    frames(3, 0.125f);
    EXPECT_TRUE(ended);
}

TEST_F(SoundHelperTest, ANewOrStoppedSequenceNeverCallsTheOldEnd) {
    TableSoundHelper* s = build();
    int first = 0;
    int second = 0;
    s->playCombine({kBeep, kBeep}, [&] { ++first; });
    // Replaces the first sequence and its callback. The beep already sounding is not cut, so the
    // click goes to the second source.
    s->playCombine({kClick}, [&] { ++second; });
    EXPECT_TRUE(singles[0]->isPlaying());  // the old sequence's clip sounds on
    EXPECT_EQ(clipName(singles[1]), "Click");
    frames(16, 0.125f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    s->playCombine({kBeep}, [&] { ++first; });
    // Ends the sequence and also stops the sounds of the ids passed in.
    s->stopCombine({kBeep});
    EXPECT_FALSE(s->isPlaying(kBeep));
    frames(16, 0.125f);
    EXPECT_EQ(first, 0);
}

TEST_F(SoundHelperTest, AClipThatDoesNotLoadIsSkippedBySequences) {
    TableSoundHelper* s = build();
    bool ended = false;
    s->playCombine({kMissing, kClick}, [&] { ended = true; });
    // The missing clip costs no wait: the click is on the first source before a frame has passed.
    EXPECT_EQ(clipName(singles[0]), "Click");
    frames(4, 0.125f);
    EXPECT_TRUE(ended);
}

// ---------------------------------------------------------------- clips and the hooks

TEST_F(SoundHelperTest, EffectClipsAreCachedMusicClipsAreNot) {
    TableSoundHelper* s = build();
    const auto a = s->getSfxClip(kBeep);
    ASSERT_TRUE(a);
    EXPECT_EQ(s->getSfxClip(kBeep), a);
    EXPECT_EQ(a->name(), "Beep");
    const auto m1 = s->getBgmClip(kMusicA);
    const auto m2 = s->getBgmClip(kMusicA);
    ASSERT_TRUE(m1 && m2);
    EXPECT_NE(m1, m2);

    // A failed load is reported each time it is tried.
    EXPECT_EQ(s->playSingle(kMissing, false), nullptr);
    EXPECT_EQ(s->playShare(kMissing), nullptr);
    int failures = 0;
    for (const auto& e : logsOf(LogType::Error)) failures += e == "Failed load audio clip Sounds/Missing";
    EXPECT_EQ(failures, 2);
    EXPECT_FALSE(singles[0]->isPlaying());

    // unload() clears the handle it is given, so a copy is passed; m1 keeps the clip object alive
    // and shows that its sample data was emptied.
    auto clip = m1;
    SoundHelper::unload(clip);
    EXPECT_EQ(clip, nullptr);
    EXPECT_TRUE(m1->data().empty());
}

TEST_F(SoundHelperTest, TheBaseHooksReportThatTheyNeedAnOverride) {
    engine::GameObject* go = engine::GameObject::create("Sound", false);
    auto* source = go->addComponent<AudioSource>();
    auto* s = go->addComponent<SoundHelper>();
    s->m_bgm = source;
    // One source serves as the music source and as the whole pool; no sound is started on it here.
    s->m_singleSfxes.emplace_back(source);
    go->setActive(true);

    EXPECT_EQ(s->playSingle(5, false), nullptr);
    EXPECT_FALSE(s->isPlaying(5));
    EXPECT_FLOAT_EQ(s->getVolume(5), 1.0f);
    // An exact list in call order: the loop flag is asked for first, then the path, whose empty
    // default fails to load, and the clip name last. getVolume() answers 1.0 without a message.
    const std::vector<std::string> expected = {"Need override isLoop", "Need override getClipPath",
                                               "Failed load audio clip ", "Need override getClipName"};
    EXPECT_EQ(logsOf(LogType::Error), expected);
}

TEST_F(SoundHelperTest, DisposeEmptiesTheEffectsAndLeavesTheMusic) {
    TableSoundHelper* s = build();
    s->m_bgmFadeInOutTime = 0.0f;
    s->playBgm(kMusicA);
    const auto cached = s->playSingle(kLoop, false);
    ASSERT_TRUE(cached);
    ASSERT_TRUE(s->playShare(kClick));
    // Paused sounds must be cleared as well as playing ones, so the loop below checks both states
    // on the pooled sources.
    s->setPauseSfx(true);

    s->Dispose();
    for (AudioSource* a : singles) {
        EXPECT_FALSE(a->isPlaying());
        EXPECT_FALSE(a->isPaused());
        EXPECT_EQ(a->clip(), nullptr);
    }
    EXPECT_FALSE(share->isPlaying());
    EXPECT_TRUE(cached->data().empty());
    // The test still holds the old clip, so a newly loaded one cannot get the same address and the
    // comparison is reliable.
    EXPECT_NE(s->getSfxClip(kLoop), cached);  // the cache was emptied
    EXPECT_TRUE(bgm->isPlaying());
    EXPECT_EQ(s->playBgmId(), kMusicA);
    EXPECT_TRUE(s->isPauseSfx());
    s->Dispose();  // again at the next scene's end
}

}  // namespace
}  // namespace foundation_tests
