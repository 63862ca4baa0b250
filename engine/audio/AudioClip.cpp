/*
 * Builds audio clips of float samples from ready samples, from the bytes of a WAV file or from a
 * file in the asset folder. load turns a relative path into a checked file, reads it whole and
 * passes the bytes to fromWav, which walks the chunks, checks the format and has decodeSamples
 * convert the data. Failures give a null pointer: create and load log the reason, while fromWav
 * hands it back through its error argument. The mixer may read a clip's samples at the same time,
 * so unloading takes them away under the audio lock.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// The highest sample rate accepted, in Hz, by create and fromWav alike; it also keeps fromWav's
// cast of the rate to int32_t in range.
constexpr int32_t kMaxFrequency = 384000;
// No sound of the game comes near this; a larger file is refused rather than read whole.
constexpr uintmax_t kMaxWavBytes = 64u * 1024u * 1024u;

// Assembles the little-endian value byte by byte, so neither the host's byte order nor the
// alignment of `p` matters: 44 AC 00 00 gives 0xAC44, 44100.
uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Chunk ids are four bytes with no terminator, so the caller must have four bytes at `p`.
bool sameId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

bool endsWithWav(std::string_view path) {
    if (path.size() < 4) return false;
    std::string_view ext = path.substr(path.size() - 4);
    // Setting bit 0x20 lowers an ASCII capital, so ".WAV" matches as well.
    return ext[0] == '.' && (ext[1] | 0x20) == 'w' && (ext[2] | 0x20) == 'a' && (ext[3] | 0x20) == 'v';
}

// True when `inner` is `outer` or lies below it (both made canonical by the caller).
bool isWithin(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // a trailing separator
        // Whole path components are compared, so "/assets2" does not count as lying below
        // "/assets".
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

// The file a relative asset path names, or none with the reason.
std::optional<fs::path> resolveAssetPath(const fs::path& root, std::string_view assetPath, std::string& reason) {
    if (assetPath.empty()) {
        reason = "the path is empty";
        return std::nullopt;
    }
    // A null character would end the name early in C file calls, and a backslash separates folders
    // on Windows but is a plain character elsewhere.
    if (assetPath.find('\0') != std::string_view::npos || assetPath.find('\\') != std::string_view::npos) {
        reason = "the path holds a forbidden character";
        return std::nullopt;
    }
    const fs::path relative{std::string(assetPath)};
    // Joining an absolute path with operator/ would replace the root instead of extending it.
    if (relative.is_absolute() || relative.has_root_path()) {
        reason = "absolute paths are refused";
        return std::nullopt;
    }
    for (const auto& part : relative) {
        // Only a whole component is refused; a name such as "a..b" passes.
        if (part == "..") {
            reason = "\"..\" is refused";
            return std::nullopt;
        }
    }
    // With an empty root the path would be taken from the working directory.
    if (root.empty()) {
        reason = "no asset folder is set";
        return std::nullopt;
    }
    fs::path file = root / relative;
    // Appended rather than set as the extension, so "engine.v2" becomes "engine.v2.wav" and not
    // "engine.wav".
    if (!endsWithWav(assetPath)) file += ".wav";

    // A link inside the folder must not lead out of it.
    std::error_code ec;
    const fs::path canonicalRoot = fs::weakly_canonical(root, ec);
    if (ec) {
        reason = "the asset folder cannot be read: " + ec.message();
        return std::nullopt;
    }
    // weakly_canonical resolves the part of the path that exists and accepts a missing rest, so an
    // absent file gets through here and is reported by load.
    const fs::path canonicalFile = fs::weakly_canonical(file, ec);
    if (ec || !isWithin(canonicalFile, canonicalRoot)) {
        reason = "the path leads outside the asset folder";
        return std::nullopt;
    }
    return file;
}

// `data` must hold frames * channels samples of `bits` bits; fromWav ensures this by checking the
// block size and dividing by it. `out` is resized even when the format is then refused.
bool decodeSamples(const uint8_t* data, size_t frames, int channels, int formatTag, int bits, std::vector<float>& out,
                   std::string& error) {
    const size_t count = frames * static_cast<size_t>(channels);
    out.resize(count);
    if (formatTag == 3) {
        if (bits != 32) {
            error = "float samples of " + std::to_string(bits) + " bits are not supported";
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            float f;
            const uint32_t raw = readU32(data + i * 4);
            std::memcpy(&f, &raw, sizeof f);
            // A NaN or an infinity becomes silence.
            out[i] = std::isfinite(f) ? f : 0.0f;
        }
        return true;
    }
    switch (bits) {
        case 8:
            // 8-bit WAV samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 about
            // 0.992.
            for (size_t i = 0; i < count; ++i) out[i] = (static_cast<float>(data[i]) - 128.0f) / 128.0f;
            return true;
        case 16:
            // The cast to int16_t restores the sign: 0x8000 is -32768 and gives -1.
            for (size_t i = 0; i < count; ++i) out[i] = static_cast<float>(static_cast<int16_t>(readU16(data + i * 2))) / 32768.0f;
            return true;
        case 24:
            for (size_t i = 0; i < count; ++i) {
                const uint8_t* p = data + i * 3;
                int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                                 (static_cast<uint32_t>(p[2]) << 16));
                // Extends the 24-bit sign: 0xFFFFFF is 16777215, less 16777216 gives -1.
                if (v & 0x800000) v -= 0x1000000;
                out[i] = static_cast<float>(v) / 8388608.0f;
            }
            return true;
        case 32:
            for (size_t i = 0; i < count; ++i) {
                // A double holds every int32_t exactly, so rounding happens only in the final
                // cast; the largest sample, 2147483647, rounds to 1.0.
                out[i] = static_cast<float>(static_cast<double>(static_cast<int32_t>(readU32(data + i * 4))) / 2147483648.0);
            }
            return true;
        default:
            error = "PCM samples of " + std::to_string(bits) + " bits are not supported";
            return false;
    }
}

}  // namespace

// `channels` must not be 0, which create and fromWav check first. m_frames has to be set before
// m_data takes the vector; the order of the member declarations decides that, not the order of
// this list.
AudioClip::AudioClip(std::string name, int32_t channels, int32_t frequency, std::vector<float> samples)
    : m_name(std::move(name)),
      m_channels(channels),
      m_frequency(frequency),
      m_frames(static_cast<int64_t>(samples.size()) / channels),
      m_data(std::move(samples)) {}

std::shared_ptr<AudioClip> AudioClip::create(std::string name, int32_t channels, int32_t frequency, std::vector<float> samples) {
    // The channel test comes before the remainder, which would otherwise divide by zero. Five
    // samples for two channels are refused, as the last frame would be incomplete.
    if (channels < 1 || channels > 2 || frequency < 1 || frequency > kMaxFrequency ||
        samples.size() % static_cast<size_t>(channels) != 0) {
        Log::error("Audio: cannot make the clip \"" + name + "\": " + std::to_string(channels) + " channels at " +
                   std::to_string(frequency) + " Hz with " + std::to_string(samples.size()) + " samples");
        return nullptr;
    }
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), channels, frequency, std::move(samples)));
}

// Uses the stored frame count, so the length survives unloadAudioData; 66150 frames at 44100 Hz
// give 1.5 seconds.
float AudioClip::length() const { return static_cast<float>(static_cast<double>(m_frames) / m_frequency); }

void AudioClip::unloadAudioData() {
    // Declared outside the locked block so that the memory is freed after the lock is released,
    // which keeps the lock short.
    std::vector<float> dropped;
    {
        AudioLock lock;  // the mixer may be reading the samples
        dropped.swap(m_data);
    }
}

std::shared_ptr<AudioClip> AudioClip::fromWav(std::string name, std::span<const uint8_t> bytes, std::string* error) {
    std::string why;
    auto fail = [&](std::string reason) -> std::shared_ptr<AudioClip> {
        if (error) *error = std::move(reason);
        return nullptr;
    };
    const uint8_t* p = bytes.data();
    const size_t size = bytes.size();
    // The size test comes first, so no id is read from a short or empty input. The RIFF size in
    // bytes 4 to 7 is not used.
    if (size < 12 || !sameId(p, "RIFF") || !sameId(p + 8, "WAVE")) return fail("not a RIFF WAVE file");

    bool haveFormat = false;
    int formatTag = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataBytes = 0;

    size_t pos = 12;
    while (pos + 8 <= size) {
        const uint8_t* chunk = p + pos;
        const size_t chunkSize = readU32(chunk + 4);
        // The loop condition guarantees a whole eight-byte chunk header, so this cannot wrap below
        // zero.
        const size_t available = size - pos - 8;
        if (sameId(chunk, "fmt ")) {
            // The fields read below end 16 bytes into the chunk body.
            if (chunkSize < 16 || chunkSize > available) return fail("the format chunk is malformed");
            formatTag = readU16(chunk + 8);
            channels = readU16(chunk + 10);
            rate = readU32(chunk + 12);
            blockAlign = readU16(chunk + 20);
            bits = readU16(chunk + 22);
            // 0xFFFE marks the extensible format, whose real tag sits 24 bytes into the body.
            if (formatTag == 0xFFFE) {
                if (chunkSize < 40) return fail("the extensible format chunk is too short");
                formatTag = readU16(chunk + 32);  // the sub-format's first two bytes
            }
            haveFormat = true;
        } else if (sameId(chunk, "data")) {
            // Writers that stream often leave the size too large; take what is there.
            data = chunk + 8;
            dataBytes = chunkSize < available ? chunkSize : available;
            // The walk ends at the samples, so a format chunk has to come before them.
            break;
        }
        if (chunkSize > available) break;
        // Chunks are padded to an even length that their size leaves out: a 5-byte chunk moves
        // `pos` by 8 + 5 + 1 = 14.
        pos += 8 + chunkSize + (chunkSize & 1);
    }
    if (!haveFormat) return fail("no format chunk");
    if (!data) return fail("no data chunk");
    if (formatTag != 1 && formatTag != 3) return fail("format " + std::to_string(formatTag) + " is not PCM or float");
    if (channels < 1 || channels > 2) return fail(std::to_string(channels) + " channels are not supported");
    if (rate < 1 || rate > static_cast<uint32_t>(kMaxFrequency)) return fail("the sample rate " + std::to_string(rate) + " is out of range");
    // 16-bit stereo must have blocks of 4 bytes. Passing this also means blockAlign is not 0,
    // which the division below needs.
    if (bits % 8 != 0 || bits == 0 || blockAlign != channels * (bits / 8)) return fail("the block size does not match the sample size");

    std::vector<float> samples;
    // The division drops an incomplete last frame: 10 bytes in blocks of 4 give 2 frames.
    if (!decodeSamples(data, dataBytes / static_cast<size_t>(blockAlign), channels, formatTag, bits, samples, why)) return fail(why);
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), channels, static_cast<int32_t>(rate), std::move(samples)));
}

std::shared_ptr<AudioClip> AudioClip::load(std::string_view assetPath) {
    std::string reason;
    const auto file = resolveAssetPath(AudioSystem::instance().assetFolder(), assetPath, reason);
    if (!file) {
        Log::error("Audio: refused to load \"" + std::string(assetPath) + "\": " + reason);
        return nullptr;
    }
    std::error_code ec;
    // A folder or an absent file ends here with a warning; the later failures are errors.
    if (!fs::is_regular_file(*file, ec)) {
        Log::warning("Audio: no clip at \"" + std::string(assetPath) + "\"");
        return nullptr;
    }
    const uintmax_t bytes = fs::file_size(*file, ec);
    // Checked before the buffer is allocated, so the file's size cannot demand more than the
    // limit.
    if (ec || bytes > kMaxWavBytes) {
        Log::error("Audio: cannot load \"" + std::string(assetPath) + "\": " + (ec ? ec.message() : std::string("the file is too large")));
        return nullptr;
    }
    std::vector<uint8_t> content(static_cast<size_t>(bytes));
    std::ifstream in(*file, std::ios::binary);
    in.read(reinterpret_cast<char*>(content.data()), static_cast<std::streamsize>(content.size()));
    // Catches a file that did not open as well as one that gave fewer bytes than its size
    // promised.
    if (!in) {
        Log::error("Audio: cannot read \"" + std::string(assetPath) + "\"");
        return nullptr;
    }
    std::string name = file->filename().string();
    // resolveAssetPath made sure the name ends in these four characters, in either letter case.
    name.resize(name.size() - 4);  // the ".wav"
    auto clip = fromWav(std::move(name), content, &reason);
    if (!clip) Log::error("Audio: cannot load \"" + std::string(assetPath) + "\": " + reason);
    return clip;
}

}  // namespace engine
