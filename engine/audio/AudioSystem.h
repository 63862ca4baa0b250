#pragma once
// The process-wide audio state: the driver, the live sources, the listener's volume and pause,
// and the asset folder clips load from. Main thread only (the driver's mixing thread reads
// the sources under the audio lock).
//
// Each frame, in the input phase, the driver moves on by the frame's real time, so play
// positions do not stop when the time scale is 0. Runtime::reset() puts the null driver back,
// the listener to volume 1 and not paused, and forgets the asset folder.

#include "engine/audio/AudioDriver.h"

#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class AudioSystem {
public:
    static AudioSystem& instance();

    AudioDriver& driver() { return *m_driver; }
    // Replaces the driver; nullptr puts the null driver back. The old driver is closed first.
    void setDriver(std::unique_ptr<AudioDriver> driver);
    // Opens the SDL driver on the default output device, unless the app runs headless or
    // there is no device (then a warning, and the null driver stays). True when it opened.
    bool openDeviceDriver();

    // The folder AudioClip::load reads from; the app sets it (AppFolders::assetFolder()).
    const std::filesystem::path& assetFolder() const { return m_assetFolder; }
    void setAssetFolder(std::filesystem::path folder) { m_assetFolder = std::move(folder); }

    const AudioListenerState& listener() const { return m_listener; }
    void setListenerVolume(float volume);
    void setListenerPaused(bool paused);

    // ---- used by AudioSource and the drivers ----
    void addSource(detail::SourcePlayback* playback);
    void removeSource(detail::SourcePlayback* playback);
    std::span<detail::SourcePlayback* const> sources() const { return m_sources; }

private:
    AudioSystem();
    void registerFrameHook();
    void onFrame();
    void onReset();

    std::unique_ptr<AudioDriver> m_driver;
    std::vector<detail::SourcePlayback*> m_sources;
    AudioListenerState m_listener;
    std::filesystem::path m_assetFolder;
};

// Holds the current driver's audio lock for a scope.
class AudioLock {
public:
    AudioLock() : m_driver(&AudioSystem::instance().driver()) { m_driver->lock(); }
    ~AudioLock() { m_driver->unlock(); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

private:
    AudioDriver* m_driver;
};

}  // namespace engine
