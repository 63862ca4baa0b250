#pragma once
// A driver that mixes every frame into a mono recording at 48 kHz, in step with the frames'
// real time (a fraction of a sample is carried to the next frame). For tests and for writing
// a run's sound to a file. reserve() ahead keeps a recording run from allocating.

#include "engine/audio/AudioDriver.h"

#include <filesystem>
#include <vector>

namespace engine {

class RecordingAudioDriver final : public AudioDriver {
public:
    static constexpr int32_t kFrequency = 48000;

    const char* name() const override { return "recording"; }
    void update(std::span<detail::SourcePlayback* const> sources, double unscaledSeconds, const AudioListenerState& listener) override;

    const std::vector<float>& samples() const { return m_samples; }
    void clear() { m_samples.clear(); }
    void reserveSeconds(double seconds) { m_samples.reserve(m_samples.size() + static_cast<size_t>(seconds * kFrequency) + 1); }
    // Mono 16-bit PCM at 48 kHz. False (with an error) when the file cannot be written.
    bool writeWav(const std::filesystem::path& path) const;

private:
    std::vector<float> m_samples;
    double m_carry = 0.0;
};

}  // namespace engine
