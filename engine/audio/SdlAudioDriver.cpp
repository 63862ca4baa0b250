/*
 * Opens the default output device through SDL and fills its buffers from the audio system's
 * sources and listener. After open() succeeds, SDL calls fill() on its own thread whenever it
 * needs more sound, and lock() and unlock() let other threads keep that callback out while they
 * change shared state. The AudioSystem is held by reference and so must outlive the driver.
 */
#include "engine/audio/SdlAudioDriver.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

#include <SDL.h>

namespace engine {

namespace {
constexpr int kFrequency = 48000;
constexpr int kChannels = 2;
constexpr int kBufferFrames = 1024;
}  // namespace

std::unique_ptr<SdlAudioDriver> SdlAudioDriver::open(AudioSystem& system) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warning(std::string("Audio: no audio device, sound is off: ") + SDL_GetError());
        return nullptr;
    }
    // Made before the device is opened because the callback needs its address as userdata.
    std::unique_ptr<SdlAudioDriver> driver(new SdlAudioDriver(system));
    SDL_AudioSpec want{};
    want.freq = kFrequency;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = kBufferFrames;
    want.callback = [](void* self, Uint8* stream, int bytes) { fill(self, stream, bytes); };
    want.userdata = driver.get();
    SDL_AudioSpec have{};
    // SDL converts to whatever the device takes, so the callback always sees this format.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        Log::warning(std::string("Audio: cannot open the audio device, sound is off: ") + SDL_GetError());
        // Balances the init above. The driver's m_device is still 0 here, so its destructor does
        // not quit the subsystem a second time.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    driver->m_device = device;
    driver->m_frequency = have.freq;
    driver->m_channels = have.channels;
    // SDL opens devices paused, so the callback first runs after the frequency and channel count
    // have been stored.
    SDL_PauseAudioDevice(device, 0);
    return driver;
}

SdlAudioDriver::~SdlAudioDriver() {
    if (m_device != 0) {
        // Closing first means that fill() can no longer be using this driver when its members go
        // away.
        SDL_CloseAudioDevice(m_device);  // waits for a running callback
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioDriver::lock() {
    if (m_device != 0) SDL_LockAudioDevice(m_device);
}

void SdlAudioDriver::unlock() {
    if (m_device != 0) SDL_UnlockAudioDevice(m_device);
}

void SdlAudioDriver::fill(void* self, uint8_t* stream, int bytes) {
    auto* driver = static_cast<SdlAudioDriver*>(self);
    const int32_t channels = driver->m_channels > 0 ? driver->m_channels : kChannels;
    // A frame holds one float for each channel: with stereo, 8192 bytes make 1024 frames, about 21
    // ms at 48 kHz.
    const int32_t frames = bytes / static_cast<int>(sizeof(float) * static_cast<size_t>(channels));
    AudioMixer::mix(reinterpret_cast<float*>(stream), frames, channels, driver->m_frequency, driver->m_system.sources(),
                    driver->m_system.listener());
}

}  // namespace engine
