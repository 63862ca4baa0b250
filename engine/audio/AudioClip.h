#pragma once
// An audio clip: a name, a sample rate, 1 or 2 channels and float samples in [-1, 1]
// (interleaved). Clips are shared: sources hold them by std::shared_ptr.
//
//   auto click = engine::AudioClip::load("Sounds/Click");   // assets/Sounds/Click.wav

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
public:
    // A clip made of samples (interleaved when stereo). nullptr, with an error in the log, for
    // channels other than 1 or 2, a rate outside 1..384000 Hz or a sample count that is not a
    // whole number of frames.
    static std::shared_ptr<AudioClip> create(std::string name, int32_t channels, int32_t frequency, std::vector<float> samples);

    // Loads a WAV file from the asset folder (AudioSystem::assetFolder()). The path is relative
    // to that folder, with or without ".wav"; the clip is named after the file without it.
    // Absolute paths, "..", backslashes and paths that lead outside the folder through a link
    // are refused. nullptr when nothing loads: a missing file is a warning, a refused path or a
    // malformed file an error.
    static std::shared_ptr<AudioClip> load(std::string_view assetPath);

    // Reads the bytes of a WAV file: PCM of 8, 16, 24 or 32 bits or 32-bit float, 1 or 2
    // channels. nullptr when they are malformed; `error` then says why.
    static std::shared_ptr<AudioClip> fromWav(std::string name, std::span<const uint8_t> bytes, std::string* error = nullptr);

    const std::string& name() const { return m_name; }
    // Seconds; kept after the sample data is dropped.
    float length() const;
    // Frames (samples per channel).
    int64_t samples() const { return m_frames; }
    int32_t channels() const { return m_channels; }
    int32_t frequency() const { return m_frequency; }

    // The interleaved samples; empty once dropped.
    const std::vector<float>& data() const { return m_data; }
    bool isLoaded() const { return !m_data.empty() || m_frames == 0; }
    // Drops the sample data; a source still playing the clip goes on in silence.
    void unloadAudioData();

private:
    AudioClip(std::string name, int32_t channels, int32_t frequency, std::vector<float> samples);

    std::string m_name;
    int32_t m_channels;
    int32_t m_frequency;
    int64_t m_frames;
    std::vector<float> m_data;
};

}  // namespace engine
