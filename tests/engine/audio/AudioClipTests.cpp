// Clips: reading WAV bytes, loading from the asset folder, and refusing paths that lead out.
#include "tests/support/Repository.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "tests/support/EngineTest.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Builds WAV files byte by byte and checks what AudioClip makes of them. makeWav() turns a
// WavLayout and sample bytes into a file image, with numbers stored low byte first. The decode and
// malformed suites hand such images straight to fromWav(), while the asset folder tests write them
// to a temporary folder and go through load(). The asset folder is a setting of the AudioSystem
// singleton, so the fixture sets it before each test and some tests replace it. The remaining
// tests build clips from samples with create() and need no files.
void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first, so 0x00010002 is stored as 02 00 01 00.
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
// Exactly four characters are read and no terminator is written, so shorter ids need padding, as
// in "fmt " with its blank.
void putId(std::vector<uint8_t>& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

// The defaults describe a valid 16-bit mono PCM file, so a case names only what it changes. The
// cases use designated initializers, which must follow the order of these fields.
struct WavLayout {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    // Added to the correct block align, to make a header that contradicts itself.
    int blockAlignDelta = 0;
    bool extensible = false;
    bool oddChunkBeforeData = false;
    bool withFormat = true;
    bool withData = true;
    uint32_t dataSizeOverride = 0;  // 0: the real size
};

// Writes the header, then the optional chunks in the order LIST, fmt, data. Values are not
// checked, so a layout can describe a file that no reader should accept.
std::vector<uint8_t> makeWav(const WavLayout& s, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> b;
    putId(b, "RIFF");
    put32(b, 0);  // patched below
    putId(b, "WAVE");
    if (s.oddChunkBeforeData) {
        putId(b, "LIST");
        // The size says 3 although 4 bytes follow: RIFF pads odd chunks to an even length without
        // counting the pad. A reader that skips only 3 bytes would look for the next chunk one
        // byte too early.
        put32(b, 3);
        b.insert(b.end(), {'a', 'b', 'c', 0});  // three bytes and the pad byte
    }
    if (s.withFormat) {
        putId(b, "fmt ");
        // 40 is the basic 16 bytes, plus 2 for the extension's length and 22 for the extension
        // itself.
        put32(b, s.extensible ? 40 : 16);
        put16(b, s.extensible ? 0xFFFE : s.format);
        put16(b, s.channels);
        put32(b, s.rate);
        // Bytes per frame: 2 for 16-bit mono, 4 for stereo. The sum is done in int so that the
        // delta may be negative. The byte rate below is built from the same value.
        const uint32_t align = static_cast<uint32_t>(static_cast<int>(s.channels * s.bits / 8) + s.blockAlignDelta);
        put32(b, s.rate * align);
        put16(b, align);
        put16(b, s.bits);
        if (s.extensible) {
            // The length of what follows: 2 + 4 + 2 + 14 bytes.
            put16(b, 22);
            put16(b, s.bits);
            put32(b, 0);
            put16(b, s.format);  // the sub-format GUID starts with the format tag
            // The rest of the 16-byte GUID stays zero, so the Extensible case needs a reader that
            // goes by the tag alone.
            for (int i = 0; i < 14; ++i) b.push_back(0);
        }
    }
    if (s.withData) {
        putId(b, "data");
        put32(b, s.dataSizeOverride ? s.dataSizeOverride : static_cast<uint32_t>(payload.size()));
        b.insert(b.end(), payload.begin(), payload.end());
    }
    // The RIFF size counts what comes after the id and the size field, hence the 8 bytes less. It
    // can only be filled in once all chunks are written.
    const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(&b[4], &riff, 4);
    return b;
}

// The cast keeps the bit pattern, so -32768 becomes 0x8000 and is stored as 00 80.
std::vector<uint8_t> pcm16(std::initializer_list<int16_t> values) {
    std::vector<uint8_t> b;
    for (int16_t v : values) put16(b, static_cast<uint16_t>(v));
    return b;
}

// The expected samples are interleaved, left before right for stereo. The name also becomes the
// last part of the test's name, so it must be unique in the suite and a valid identifier.
struct DecodeCase {
    const char* name;
    WavLayout layout;
    std::vector<uint8_t> payload;
    std::vector<float> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failure would print the raw bytes of the case.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class WavDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(WavDecodeTest, DecodesSamplesToFloats) {
    const DecodeCase& c = GetParam();
    std::string error;
    auto clip = AudioClip::fromWav("clip", makeWav(c.layout, c.payload), &error);
    // An ASSERT, because the lines below dereference the clip.
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->channels(), c.layout.channels);
    EXPECT_EQ(clip->frequency(), static_cast<int32_t>(c.layout.rate));
    // samples() counts per channel: the four values of the Stereo case are 2 samples.
    EXPECT_EQ(clip->samples(), static_cast<int64_t>(c.expected.size() / c.layout.channels));
    // Exact equality works because the expected values are fractions over powers of two, which a
    // float holds without rounding.
    EXPECT_EQ(clip->data(), c.expected);
}

// Copies the bits instead of converting the value, so NaN and infinity reach the decoder as they
// are.
std::vector<uint8_t> floatBytes(std::initializer_list<float> values) {
    std::vector<uint8_t> b;
    for (float f : values) {
        uint32_t raw;
        std::memcpy(&raw, &f, 4);
        put32(b, raw);
    }
    return b;
}

// Integer samples are divided by half their range, so the lowest gives -1 and the highest stays
// just below 1. 8-bit samples are unsigned around 128: 192 gives (192 - 128) / 128 = 0.5. The
// 24-bit bytes 00 00 40 are 0x400000, half of 0x800000. The last case holds 6 bytes where a stereo
// frame takes 4, so one frame remains and 2 bytes are dropped.
INSTANTIATE_TEST_SUITE_P(
    Formats, WavDecodeTest,
    ::testing::Values(
        DecodeCase{"Pcm16Mono", {}, pcm16({0, 16384, -32768, 32767}), {0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f}},
        DecodeCase{"Pcm8", {.bits = 8}, {128, 192, 0, 255}, {0.0f, 0.5f, -1.0f, 127.0f / 128.0f}},
        DecodeCase{"Pcm24", {.bits = 24}, {0x00, 0x00, 0x40, 0x00, 0x00, 0x80}, {0.5f, -1.0f}},
        DecodeCase{"Pcm32", {.bits = 32}, {0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x80}, {0.5f, -1.0f}},
        DecodeCase{"Float32", {.format = 3, .bits = 32}, floatBytes({0.25f, -0.75f}), {0.25f, -0.75f}},
        DecodeCase{"FloatNotFiniteIsSilence", {.format = 3, .bits = 32},
                   floatBytes({std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}), {0.0f, 0.0f}},
        DecodeCase{"Stereo", {.channels = 2}, pcm16({16384, -16384, 0, 8192}), {0.5f, -0.5f, 0.0f, 0.25f}},
        DecodeCase{"Extensible", {.extensible = true}, pcm16({16384}), {0.5f}},
        DecodeCase{"OddChunkBeforeData", {.oddChunkBeforeData = true}, pcm16({16384}), {0.5f}},
        DecodeCase{"DataSizeTooLargeTakesWhatIsThere", {.dataSizeOverride = 0xFFFFFFFF}, pcm16({16384, 8192}), {0.5f, 0.25f}},
        DecodeCase{"HalfFrameAtTheEndIsDropped", {.channels = 2}, {0x00, 0x40, 0x00, 0x40, 0x00, 0x40}, {0.5f, 0.5f}}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

struct MalformedCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class WavMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

// Refusal needs both signs: a null clip and a text that says why.
TEST_P(WavMalformedTest, IsRefusedWithAReason) {
    std::string error;
    EXPECT_EQ(AudioClip::fromWav("clip", GetParam().bytes, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

// Takes the bytes by value, so the caller's copy stays whole. keep must not exceed the size, or
// resize() would add zeros instead of cutting.
std::vector<uint8_t> truncated(std::vector<uint8_t> b, size_t keep) {
    b.resize(keep);
    return b;
}

// Each case spoils one thing in an otherwise valid file. For FormatCutShort, the body of the
// format chunk runs from byte 20 to 36, so keeping 30 bytes ends the file inside it.
// BlockAlignWrong states 4 bytes per frame where 16-bit mono has 2. Float samples are taken with
// 32 bits but not with 64.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavMalformedTest,
    ::testing::Values(MalformedCase{"Empty", {}}, MalformedCase{"NotRiff", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
                      MalformedCase{"NoFormat", makeWav({.withFormat = false}, pcm16({1}))},
                      MalformedCase{"NoData", makeWav({.withData = false}, {})},
                      MalformedCase{"FormatCutShort", truncated(makeWav({}, pcm16({1})), 30)},
                      MalformedCase{"ZeroChannels", makeWav({.channels = 0}, pcm16({1}))},
                      MalformedCase{"ThreeChannels", makeWav({.channels = 3}, pcm16({1, 2, 3}))},
                      MalformedCase{"TwelveBits", makeWav({.bits = 12}, pcm16({1}))},
                      MalformedCase{"BlockAlignWrong", makeWav({.blockAlignDelta = 2}, pcm16({1, 2}))},
                      MalformedCase{"ZeroRate", makeWav({.rate = 0}, pcm16({1}))},
                      MalformedCase{"Compressed", makeWav({.format = 2}, pcm16({1}))},
                      MalformedCase{"Float64", makeWav({.format = 3, .bits = 64}, std::vector<uint8_t>(16, 0))}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

class AssetFolderTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // mkdtemp() replaces the X characters in place, so it needs a writable string, and the
        // real folder name is only known after the call.
        std::string pattern = (fs::temp_directory_path() / "kart-audio-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(m_root / "assets" / "Sounds");
        AudioSystem::instance().setAssetFolder(m_root / "assets");
        write(m_root / "assets" / "Sounds" / "Click.wav");
        write(m_root / "outside.wav");  // what a path leading out would reach
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form doesn't throw. Symbolic links are removed themselves and not
        // followed, which matters because a derived test links back to this very folder.
        fs::remove_all(m_root, ec);
        EngineTest::TearDown();
    }
    // Writes a clip of two samples, the count the load test expects. The folder must exist
    // already, since ofstream creates none.
    static void write(const fs::path& file) {
        const auto bytes = makeWav({}, pcm16({0, 16384}));
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Looks for a part of the message, so a test can leave out text that varies with the path.
    bool errorContains(const std::string& part) const {
        for (const auto& e : logsOf(LogType::Error)) {
            if (e.find(part) != std::string::npos) return true;
        }
        return false;
    }

    fs::path m_root;
};

TEST_F(AssetFolderTest, LoadsByPathWithOrWithoutTheExtension) {
    // The extension is added when it is absent, and a path with "./" or a doubled slash is fine as
    // long as it stays inside the folder. All three spellings give the same name, without folder
    // or extension.
    for (const char* path : {"Sounds/Click", "Sounds/Click.wav", "./Sounds//Click"}) {
        auto clip = AudioClip::load(path);
        ASSERT_NE(clip, nullptr) << path;
        EXPECT_EQ(clip->name(), "Click");
        EXPECT_EQ(clip->samples(), 2);
    }
    EXPECT_TRUE(logs().empty());
}

// An absent file is only a warning, and it quotes the path as the caller gave it.
TEST_F(AssetFolderTest, AMissingClipIsAWarning) {
    EXPECT_EQ(AudioClip::load("Sounds/Nothing"), nullptr);
    EXPECT_TRUE(logged(LogType::Warning, "Audio: no clip at \"Sounds/Nothing\""));
}

// The file exists but can't be decoded, so this is an error, and the decoder's reason ends the
// message.
TEST_F(AssetFolderTest, AMalformedFileIsAnError) {
    std::ofstream(m_root / "assets" / "Sounds" / "Bad.wav") << "not a wav";
    EXPECT_EQ(AudioClip::load("Sounds/Bad"), nullptr);
    EXPECT_TRUE(errorContains("Audio: cannot load \"Sounds/Bad\": not a RIFF WAVE file"));
}

// The base is already a GoogleTest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class PathRefusalTest : public AssetFolderTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(PathRefusalTest, PathsThatLeadOutAreRefused) {
    // The links are made for every case, though only the last two paths use them. Neither path
    // contains "..", so they can only be refused by finding out where the links lead.
    fs::create_symlink(m_root / "outside.wav", m_root / "assets" / "Sounds" / "Link.wav");
    fs::create_directory_symlink(m_root, m_root / "assets" / "Up");
    std::string path = GetParam();
    // The temporary folder is not known when the parameters are listed, so they carry this token
    // and get the real path here.
    const std::string token = "$ROOT";
    if (auto at = path.find(token); at != std::string::npos) path.replace(at, token.size(), m_root.string());

    EXPECT_EQ(AudioClip::load(path), nullptr);
    EXPECT_TRUE(errorContains("Audio: refused to load")) << path;
}

// Absolute paths are refused even when they point at a clip inside the folder, as
// "$ROOT/assets/Sounds/Click" does. The path with a zero byte is built with an explicit length;
// otherwise it would end at "Sounds/Click", which loads.
INSTANTIATE_TEST_SUITE_P(Paths, PathRefusalTest,
                         ::testing::Values("../outside", "Sounds/../../outside", "Sounds/..", "$ROOT/outside",
                                           "$ROOT/assets/Sounds/Click", "/etc/passwd", "..\\outside",
                                           std::string("Sounds/Click\0/../../outside", 26), "", "Sounds/Link",
                                           "Up/outside"));

TEST_F(AssetFolderTest, WithoutAnAssetFolderNothingLoads) {
    // This undoes the setting made in SetUp. The clip is still on disk, so the failure comes from
    // the missing setting alone.
    AudioSystem::instance().setAssetFolder({});
    EXPECT_EQ(AudioClip::load("Sounds/Click"), nullptr);
    EXPECT_TRUE(errorContains("no asset folder is set"));
}

class AudioClipTest : public testing_support::EngineTest {};

TEST_F(AudioClipTest, DroppingTheDataKeepsTheLength) {
    // 100 values in 2 channels are 50 samples per channel, which last 0.5 seconds at 100 per
    // second.
    auto clip = AudioClip::create("tone", 2, 100, std::vector<float>(100, 0.5f));
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    EXPECT_TRUE(clip->isLoaded());
    clip->unloadAudioData();
    EXPECT_FALSE(clip->isLoaded());
    EXPECT_TRUE(clip->data().empty());
    // Length and sample count must not be worked out from the data, which is gone by now.
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    EXPECT_EQ(clip->samples(), 50);
}

TEST_F(AudioClipTest, ImpossibleShapesAreRefused) {
    EXPECT_EQ(AudioClip::create("a", 3, 22050, std::vector<float>(3)), nullptr);
    EXPECT_EQ(AudioClip::create("b", 1, 0, std::vector<float>(3)), nullptr);
    // Three values can't be split evenly over two channels.
    EXPECT_EQ(AudioClip::create("c", 2, 22050, std::vector<float>(3)), nullptr);
    EXPECT_EQ(logsOf(LogType::Error).size(), 3u);
    // No samples at all is a valid clip. The call comes after the count of errors, which covers
    // the three refusals only.
    EXPECT_NE(AudioClip::create("empty", 1, 22050, {}), nullptr);
}

TEST_F(AssetFolderTest, ThePlaceholderSoundsLoad) {
    const fs::path repo = testing_support::repositoryRoot();
    // Replaces the temporary folder with the repository's own assets, so this test depends on the
    // files kept there.
    AudioSystem::instance().setAssetFolder(repo / "assets");
    for (const char* path : {"Sounds/Click", "Sounds/Beep", "Sounds/EngineLoop"}) {
        auto clip = AudioClip::load(path);
        ASSERT_NE(clip, nullptr) << path;
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->frequency(), 22050);
        EXPECT_GT(clip->length(), 0.0f);
        EXPECT_LT(clip->length(), 1.0f);
    }
}

}  // namespace
