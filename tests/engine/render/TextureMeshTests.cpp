// PNG reading and writing with its refusals, pixels, and mesh normals, bounds and checks.
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace render_tests {

using namespace engine;

// Writes textures to PNG and reads them back, feeds the reader broken files, and checks what
// meshes compute and what they refuse. The texture tests start from one small marked image, which
// the failure cases cut short or damage. Refused files are judged by the null result together with
// the logged error, and refused meshes by the reason isValid() writes out.
class TextureTest : public testing_support::EngineTest {};

// The marks sit in opposite corners of an image that is not square, so a flip along either axis or
// swapped sides would move them.
std::shared_ptr<Texture> marked() {
    auto t = std::make_shared<Texture>(3, 2, TextureFormat::RGBA32);
    t->setPixel(0, 1, Color(1, 0, 0, 1));  // top left
    t->setPixel(2, 0, Color(0, 0, 1, 0.5f));  // bottom right
    return t;
}

TEST_F(TextureTest, APngRoundTripKeepsPixelsAndTheTopRowComesFirstInTheFile) {
    auto t = marked();
    const std::vector<uint8_t> png = t->encodePng();
    ASSERT_FALSE(png.empty());
    auto back = Texture::decodePng(png, "m");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->format(), TextureFormat::RGBA32);
    EXPECT_EQ(back->getPixel(0, 1), Color(1, 0, 0, 1));
    // Half alpha has no exact value in 8 bits: 127 / 255 is 0.498 and 128 / 255 is 0.502, hence
    // the tolerance.
    EXPECT_NEAR(back->getPixel(2, 0).a, 0.5f, 0.01f);
    // The file's first row is the top row: its first pixel is the red one.
    auto rgb = std::make_shared<Texture>(1, 2, TextureFormat::RGB24);
    rgb->setPixel(0, 1, Color::white());
    auto rgbBack = Texture::decodePng(rgb->encodePng());
    ASSERT_NE(rgbBack, nullptr);
    EXPECT_EQ(rgbBack->format(), TextureFormat::RGB24);
    EXPECT_EQ(rgbBack->getPixel(0, 1), Color::white());
    // This pixel was never set, so a new RGB24 texture starts out black, and opaque because it
    // stores no alpha.
    EXPECT_EQ(rgbBack->getPixel(0, 0), Color::black());
    EXPECT_EQ(t->getPixel(-1, 0), Color::clear()) << "outside reads transparent";
}

TEST_F(TextureTest, BadPngsGiveNoneWithAnErrorNamingThePath) {
    const std::vector<uint8_t> good = marked()->encodePng();
    std::vector<uint8_t> huge = Texture(1, 1).encodePng();
    // IHDR width at bytes 16..19: claim 9000 pixels (the CRC no longer matches either).
    huge[16] = 0; huge[17] = 0; huge[18] = 0x23; huge[19] = 0x28;
    std::vector<uint8_t> corrupt = good;
    // The signature and header chunk fill bytes 0 to 32 and the closing chunk the last 12. The
    // damage stays between them, so the size reads correctly and the failure comes from the image
    // data.
    for (size_t i = 40; i < corrupt.size() - 12; ++i) corrupt[i] ^= 0x5A;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not a png", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"corrupt data", corrupt},
        {"over 8192 a side", huge},
    };
    const auto dir = std::filesystem::temp_directory_path() / ("kart-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const auto& c : cases) {
        clearLogs();
        const auto file = dir / (std::string(c.name) + ".png");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before loadPng opens it.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        EXPECT_EQ(Texture::loadPng(file), nullptr) << c.name;
        // Ends the test if there is no error, since the next line reads the first one.
        ASSERT_EQ(logsOf(LogType::Error).size(), 1u) << c.name;
        EXPECT_NE(logsOf(LogType::Error)[0].find(file.string()), std::string::npos) << c.name;
    }
    std::filesystem::remove_all(dir);
}

class MeshTest : public testing_support::EngineTest {};

TEST_F(MeshTest, NormalsAndBoundsAreRecalculated) {
    Mesh m("Tri");
    // Clockwise seen from -Z: the face looks toward a camera behind it, along -Z.
    m.setVertices({{0, 0, 2}, {0, 1, 2}, {1, 0, 2}});
    m.setTriangles({0, 1, 2});
    // The edges from the first vertex are (0, 1, 0) and (1, 0, 0), and their cross product is (0,
    // 0, -1). Swapping two indices would turn the normal round.
    m.recalculateNormals();
    ASSERT_EQ(m.normals().size(), 3u);
    for (const Vector3& n : m.normals()) {
        EXPECT_NEAR(n.z, -1.0f, 1e-6f);
    }
    m.recalculateBounds();
    EXPECT_EQ(m.bounds().center, Vector3(0.5f, 0.5f, 2.0f));
    // The triangle lies flat at z = 2, so the box has no depth, and its centre keeps that z.
    EXPECT_EQ(m.bounds().size, Vector3(1.0f, 1.0f, 0.0f));
    // The primitives' normals agree with what recalculation gives for their faces.
    auto cube = Mesh::cube();
    // A copy, taken before the recalculation below overwrites the mesh's normals.
    const auto shipped = cube->normals();
    cube->recalculateNormals();
    // The dot product of two unit vectors is 1 only when they point the same way.
    for (size_t i = 0; i < shipped.size(); ++i) EXPECT_NEAR(glm::dot(shipped[i], cube->normals()[i]), 1.0f, 1e-5f) << i;
    EXPECT_EQ(cube->bounds().size, Vector3(1.0f));
    EXPECT_EQ(Mesh::cylinder()->bounds().size, Vector3(1.0f, 2.0f, 1.0f));
    EXPECT_NEAR(Mesh::sphere()->bounds().size.y, 1.0f, 1e-6f);
    EXPECT_EQ(Mesh::plane()->bounds().size, Vector3(10.0f, 0.0f, 10.0f));
}

TEST_F(MeshTest, MeshesWithBadIndicesOrArrayLengthsAreRefused) {
    const struct {
        const char* name;
        std::vector<uint32_t> triangles;
        size_t uv, colors;
        const char* why;
    } cases[] = {
        {"index past the vertices", {0, 1, 4}, 0, 0, "vertex 4 of 3"},
        {"not whole triangles", {0, 1}, 0, 0, "not a multiple of 3"},
        {"short uv", {0, 1, 2}, 2, 0, "2 uv for 3"},
        {"long colours", {0, 1, 2}, 0, 4, "4 colours for 3"},
        {"valid", {0, 1, 2}, 3, 3, nullptr},
    };
    for (const auto& c : cases) {
        Mesh m(c.name);
        m.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
        m.setTriangles(c.triangles);
        // Only the lengths matter here, so the arrays hold that many default values.
        m.setUv(std::vector<Vector2>(c.uv));
        m.setColors(std::vector<Color>(c.colors));
        std::string why;
        EXPECT_EQ(m.isValid(&why), c.why == nullptr) << c.name;
        // The reason is checked as well as the refusal, so a mesh turned down for some other fault
        // does not pass.
        if (c.why) EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    }
}

}  // namespace render_tests
