#pragma once
// Textures: pixel images the renderers sample, and render textures cameras draw into.
//
//   auto tex = std::make_shared<engine::Texture>(64, 64, engine::TextureFormat::RGBA32);
//   tex->setPixel(0, 0, engine::Color::red());          // (0, 0) is the bottom left pixel
//   auto png = engine::Texture::loadPng("/path/to/file.png", &error);
//
// Pixels are kept row by row from the bottom row up. PNG files run from the top row down;
// reading and writing turn them. Every change to the pixels raises version(), so a driver's
// copy on the graphics card is made again when the version it holds is old. When a texture
// goes, its id is queued for the driver to free its copy on the main thread.

#include "engine/core/Types.h"
#include "engine/scene/Resources.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class TextureFormat : int32_t { RGBA32 = 0, RGB24, Alpha8 };
enum class FilterMode : int32_t { Point = 0, Bilinear };
enum class TextureWrapMode : int32_t { Clamp = 0, Repeat };

// The bytes of one pixel of a format.
int32_t bytesPerPixel(TextureFormat format);

// What every texture has: a size, an id for the driver's copies and a version of its content.
class TextureBase {
public:
    TextureBase(const TextureBase&) = delete;
    TextureBase& operator=(const TextureBase&) = delete;
    virtual ~TextureBase();

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    // Unique in the run, never 0.
    uint64_t textureId() const { return m_id; }
    uint64_t version() const { return m_version; }
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;

    // Ids of textures gone since the last call, for the driver to free their copies.
    static std::vector<uint64_t> takeReleasedIds();

protected:
    TextureBase(int32_t width, int32_t height);
    void touch() { ++m_version; }
    int32_t m_width = 0;
    int32_t m_height = 0;

private:
    uint64_t m_id;
    uint64_t m_version = 1;
};

class Texture : public Asset, public TextureBase {
public:
    // The largest width or height a PNG may have to be read.
    static constexpr int32_t kMaxPngSide = 8192;

    // A texture of that size, every pixel transparent black. A negative size is taken as 0.
    Texture(int32_t width, int32_t height, TextureFormat format = TextureFormat::RGBA32, std::string path = {});
    ~Texture() override;

    TextureFormat format() const { return m_format; }
    // The pixels, bottom row first, bytesPerPixel(format) bytes each.
    std::span<const uint8_t> rawData() const { return m_pixels; }
    std::span<uint8_t> mutableRawData() {
        touch();
        return m_pixels;
    }

    // A pixel outside the texture reads as transparent black (and is not written).
    Color getPixel(int32_t x, int32_t y) const;
    void setPixel(int32_t x, int32_t y, const Color& color);
    void fill(const Color& color);
    // Changes the size; the pixels become transparent black.
    void resize(int32_t width, int32_t height);

    // Decodes a PNG: RGBA32 when it has alpha, RGB24 otherwise. A truncated or corrupt file,
    // or one wider or taller than kMaxPngSide, gives none; `error` then says why.
    static std::shared_ptr<Texture> decodePng(std::span<const uint8_t> bytes, std::string path = {}, std::string* error = nullptr);
    // Reads and decodes a PNG file; failures are logged with the file's path.
    static std::shared_ptr<Texture> loadPng(const std::filesystem::path& file);
    // A texture of the asset folder by resource path ("<path>.png"); none when missing.
    static std::shared_ptr<Texture> loadResource(const std::string& path);

    // The PNG bytes of the texture (top row first); empty on failure.
    std::vector<uint8_t> encodePng() const;
    // Writes the PNG to a temporary file beside `file` and renames it into place; on any
    // failure nothing is left at `file` (an older file there is removed) and false is given.
    bool writePng(const std::filesystem::path& file) const;

private:
    TextureFormat m_format;
    std::vector<uint8_t> m_pixels;
};

// A texture cameras draw into. It exists on the card once created; a released one that is
// still shown draws as transparent until it is created again, which drawing into it does.
class RenderTexture : public TextureBase {
public:
    RenderTexture(int32_t width, int32_t height);
    ~RenderTexture() override;

    bool isCreated() const { return m_created; }
    // Makes it (again); false for a size of 0.
    bool create();
    void release();
    // Changes the size; a created texture is made again at the new size.
    void setSize(int32_t width, int32_t height);

private:
    bool m_created = false;
};

}  // namespace engine
