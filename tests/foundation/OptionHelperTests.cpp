// The sound and vibration switches: read from the preferences, written through at once, and
// applied to the sound service.
#include "foundation/OptionHelper.h"
#include "foundation/PlayerPrefsKey.h"
#include "foundation/SoundHelper.h"

#include "tests/foundation/FoundationTest.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/storage/MemoryPreferenceStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace foundation_tests {
namespace {

using engine::AudioSource;
using engine::MemoryPreferenceStore;
using engine::PreferenceStore;
using KorvaneHelper::OptionHelper;
using KorvaneHelper::SoundHelper;

// Gives each test an empty memory store as the shared one, so no switch carries over from another
// test. The sound service is made only on request, because one test needs it to be absent.
class OptionHelperTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        auto store = std::make_unique<MemoryPreferenceStore>();
        // Taken before the move, which leaves the local pointer empty. The shared slot owns the
        // store from then on, and this pointer only watches it.
        m_store = store.get();
        PreferenceStore::setShared(std::move(store));
    }

    // A sound service with music at volume 0.8 and one pooled effect playing.
    void makeSoundService() {
        // Created inactive so that the music and effect sources are assigned before the service
        // comes to life at setActive.
        engine::GameObject* go = engine::GameObject::create("Sound", false);
        m_music = go->addComponent<AudioSource>();
        m_music->setVolume(0.8f);
        m_effect = go->addComponent<AudioSource>();
        m_sound = go->addComponent<SoundHelper>();
        m_sound->m_bgm = m_music;
        m_sound->m_singleSfxes.push_back(m_effect);
        go->setActive(true);
        m_effect->setClip(engine::AudioClip::create("Drift", 1, 22050, std::vector<float>(22050, 0.0f)));
        // Looping keeps the effect playing for as long as a test needs, so a stop can only come
        // from the switches.
        m_effect->setLoop(true);
        m_effect->play();
    }

    // Looked up on each call rather than kept, since a test may reset the runtime between calls.
    static OptionHelper& options() { return *OptionHelper::instance(); }

    MemoryPreferenceStore* m_store = nullptr;
    SoundHelper* m_sound = nullptr;
    AudioSource* m_music = nullptr;
    AudioSource* m_effect = nullptr;
};

TEST_F(OptionHelperTest, AFreshInstallHasEverythingOnAndPausesNothing) {
    makeSoundService();
    // The switches start as on, so code that asks before initialize gets the same answer as on a
    // fresh install.
    EXPECT_TRUE(options().isBgmOn());  // before initialize, too
    options().initialize();
    EXPECT_TRUE(options().isBgmOn());
    EXPECT_TRUE(options().isSfxOn());
    EXPECT_TRUE(options().isVibrationOn());
    EXPECT_FALSE(m_sound->isPauseBgm());
    EXPECT_FALSE(m_sound->isPauseSfx());
    EXPECT_FLOAT_EQ(m_music->volume(), 0.8f);
    EXPECT_TRUE(m_effect->isPlaying());
    EXPECT_FALSE(m_store->hasKey("Bgm"));  // reading writes nothing
    EXPECT_TRUE(logs().empty());
}

TEST_F(OptionHelperTest, InitializeAppliesTheStoredSwitches) {
    struct Case {
        const char* name;
        // An empty optional leaves the key out of the store, which must read as on.
        std::optional<int32_t> bgm, sfx, vibration;
        bool bgmOn, sfxOn, vibrationOn;
    };
    const Case cases[] = {
        {"all off", 0, 0, 0, false, false, false},
        {"music off", 0, 1, std::nullopt, false, true, true},
        {"effects off", std::nullopt, 0, 1, true, false, true},
        {"2 counts as off", 2, 2, 2, false, false, false},
        {"all on", 1, 1, 1, true, true, true},
    };
    for (const Case& c : cases) {
        // Clears the previous row's objects, so its muted music and stored switches cannot
        // influence this one.
        engine::Runtime::instance().reset();
        // The store is filled before it is shared. The fixture's m_store is not pointed at it, so
        // the checks below go through the options and the sound objects.
        auto store = std::make_unique<MemoryPreferenceStore>();
        if (c.bgm) store->setInt("Bgm", *c.bgm);
        if (c.sfx) store->setInt("sfx", *c.sfx);
        if (c.vibration) store->setInt("Vibration", *c.vibration);
        PreferenceStore::setShared(std::move(store));
        makeSoundService();

        options().initialize();
        EXPECT_EQ(options().isBgmOn(), c.bgmOn) << c.name;
        EXPECT_EQ(options().isSfxOn(), c.sfxOn) << c.name;
        EXPECT_EQ(options().isVibrationOn(), c.vibrationOn) << c.name;
        EXPECT_EQ(m_sound->isPauseBgm(), !c.bgmOn) << c.name;
        // Music is silenced through its volume, while effects are paused, so the two switches are
        // checked in different ways.
        EXPECT_FLOAT_EQ(m_music->volume(), c.bgmOn ? 0.8f : 0.0f) << c.name;
        EXPECT_EQ(m_sound->isPauseSfx(), !c.sfxOn) << c.name;
        EXPECT_EQ(m_effect->isPaused(), !c.sfxOn) << c.name;
    }
}

TEST_F(OptionHelperTest, SettersWriteThroughAndSwitchTheSound) {
    makeSoundService();
    options().initialize();

    options().setBgmOn(false);
    EXPECT_FALSE(options().isBgmOn());
    EXPECT_TRUE(m_sound->isPauseBgm());
    EXPECT_FLOAT_EQ(m_music->volume(), 0.0f);
    options().setSfxOn(false);
    EXPECT_TRUE(m_effect->isPaused());
    options().setVibrationOn(false);
    EXPECT_FALSE(options().isVibrationOn());
    EXPECT_FALSE(m_store->hasUnsavedChanges());  // each one saved at once

    // Drops what is only in memory, so the reads below see what was really saved. The default of
    // -1 tells a missing key from a stored 0.
    m_store->reopen();
    EXPECT_EQ(m_store->getInt("Bgm", -1), 0);
    EXPECT_EQ(m_store->getInt("sfx", -1), 0);
    EXPECT_EQ(m_store->getInt("Vibration", -1), 0);

    options().setBgmOn(true);
    EXPECT_FALSE(m_sound->isPauseBgm());
    // The music returns to 0.8, not to full volume, so the volume from before the mute has to be
    // remembered.
    EXPECT_FLOAT_EQ(m_music->volume(), 0.8f);
    options().setSfxOn(true);
    EXPECT_TRUE(m_effect->isPlaying());
    EXPECT_EQ(m_store->getInt("Bgm", -1), 1);
    EXPECT_EQ(m_store->getInt("sfx", -1), 1);
    EXPECT_TRUE(logs().empty());
}

TEST_F(OptionHelperTest, VibrationLeavesTheSoundAlone) {
    makeSoundService();
    options().initialize();
    options().setVibrationOn(false);
    EXPECT_FALSE(m_sound->isPauseBgm());
    EXPECT_FALSE(m_sound->isPauseSfx());
    EXPECT_TRUE(m_effect->isPlaying());
}

TEST_F(OptionHelperTest, TheSwitchesAreReadFromTheStoreOnlyByGetPrefValues) {
    options().initialize();
    // Written behind the helper's back: it keeps answering from its own copy until getPrefValues
    // reads the store again.
    m_store->setInt("Bgm", 0);
    EXPECT_TRUE(options().isBgmOn());
    options().getPrefValues();
    EXPECT_FALSE(options().isBgmOn());
}

TEST_F(OptionHelperTest, WithoutASoundServiceTheSwitchesAreStillKept) {
    // No sound service exists in this test, so both initialize and the setter must skip the sound
    // without logging an error.
    m_store->setInt("sfx", 0);
    options().initialize();
    EXPECT_FALSE(options().isSfxOn());
    options().setBgmOn(false);
    EXPECT_EQ(m_store->getInt("Bgm", -1), 0);
    EXPECT_TRUE(logs().empty());  // no "m_instance is null"
}

TEST_F(OptionHelperTest, TheGamesOwnOptionsUseThePreferenceRules) {
    EXPECT_EQ(OptionHelper::getInt(KorvaneHelper::PlayerPrefsKey::SpeedUnit, 2), 2);  // absent: the caller's default
    OptionHelper::setInt(KorvaneHelper::PlayerPrefsKey::SpeedUnit, 1);
    OptionHelper::setBool("AutoGpgGameCenterLogin", false);
    m_store->reopen();
    EXPECT_EQ(OptionHelper::getInt("SpeedUnit", 2), 1);
    EXPECT_FALSE(OptionHelper::getBool("AutoGpgGameCenterLogin", true));
    m_store->setInt("AutoGpgGameCenterLogin", 2);
    // The default answers only when the key is absent; a stored 2 is a value and counts as off,
    // even with a default of true.
    EXPECT_FALSE(OptionHelper::getBool("AutoGpgGameCenterLogin", true));
}

}  // namespace
}  // namespace foundation_tests
