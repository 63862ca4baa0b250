/*
 * Turns frame times into whole numbers of samples, has AudioMixer::mix append them to one growing
 * mono buffer, and can write that buffer out as a WAV file. The part of a sample left over from a
 * frame stays in m_carry, so the recording's length follows the summed time without drifting.
 * Writing leaves the buffer untouched, so a recording can go on afterwards.
 */
#include "engine/audio/RecordingAudioDriver.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace engine {

void RecordingAudioDriver::update(std::span<detail::SourcePlayback* const> sources, double unscaledSeconds, const AudioListenerState& listener) {
    if (unscaledSeconds <= 0.0) return;
    // With steps of 0.00001 s each call adds 0.48 samples: two calls give no frame, and the third
    // reaches 1.44, mixes one and carries 0.44.
    m_carry += unscaledSeconds * kFrequency;
    const auto frames = static_cast<int32_t>(std::floor(m_carry));
    m_carry -= frames;
    if (frames <= 0) return;
    const size_t at = m_samples.size();
    m_samples.resize(at + static_cast<size_t>(frames));
    AudioMixer::mix(m_samples.data() + at, frames, 1, kFrequency, sources, listener);
}

bool RecordingAudioDriver::writeWav(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        Log::error("RecordingAudioDriver: cannot write " + path.string());
        return false;
    }
    // Bytes are put out one by one, lowest first, because WAV is little-endian whatever the host's
    // order.
    auto u32 = [&](uint32_t v) { out.put(static_cast<char>(v & 0xff)).put(static_cast<char>((v >> 8) & 0xff)).put(static_cast<char>((v >> 16) & 0xff)).put(static_cast<char>(v >> 24)); };
    auto u16 = [&](uint16_t v) { out.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8)); };
    const auto dataBytes = static_cast<uint32_t>(m_samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes of the 44-byte header. One second of sound has
    // 96000 data bytes, so 96036 is written here.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kFrequency);
    u32(kFrequency * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (float s : m_samples) {
        // Clamping comes before the conversion, since a mix beyond ±1 would not fit 16 bits. The
        // range is symmetric: -1 gives -32767, and 0.5 gives 16384.
        const auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        u16(static_cast<uint16_t>(v));
    }
    // A stream that failed on an earlier write stays failed, so one check after the loop is enough
    // to notice it.
    if (!out) {
        Log::error("RecordingAudioDriver: writing " + path.string() + " failed");
        return false;
    }
    return true;
}

}  // namespace engine
