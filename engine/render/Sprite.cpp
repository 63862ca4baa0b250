/*
 * Makes sprites from PNG files by reading only the header for the size, and loads the texture
 * itself when it is first asked for. The loader registered with Resources finds the file, reads
 * its first 24 bytes and has them checked; the resulting sprite covers the whole image and uses
 * its own path for the texture.
 */
#include "engine/render/Sprite.h"

#include "engine/core/Log.h"

#include <array>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Signature, then the first chunk: length (4), type (4), width (4), height (4).
constexpr size_t kHeaderSize = 8 + 16;
// The largest int32_t, so the casts to the signed rectangle cannot overflow.
constexpr uint32_t kMaxDimension = 0x7FFFFFFFu;

// The caller must make sure four bytes follow from at. Bytes 00 00 01 00 give 256.
uint32_t readBigEndian(std::span<const uint8_t> bytes, size_t at) {
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) | uint32_t(bytes[at + 3]);
}

}  // namespace

Sprite::Sprite(std::string path, std::string texturePath, RectInt rect)
    : Asset(std::move(path)), m_texturePath(std::move(texturePath)), m_rect(rect) {}

Sprite::~Sprite() = default;

std::shared_ptr<Texture> Sprite::texture() const {
    // The flag is set before loading, so a failed load is not repeated at each call.
    if (!m_texture && !m_textureTried && !m_texturePath.empty()) {
        m_textureTried = true;
        m_texture = Texture::loadResource(m_texturePath);
    }
    return m_texture;
}

void Sprite::setTexture(std::shared_ptr<Texture> texture) {
    m_texture = std::move(texture);
    // Also stops a texture set to null from being loaded from the path.
    m_textureTried = true;
}

std::shared_ptr<Sprite> Sprite::fromPng(std::string path, std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [error](const char* why) -> std::shared_ptr<Sprite> {
        if (error) *error = why;
        return nullptr;
    };
    if (bytes.size() < kHeaderSize) return fail("too short for a PNG header");
    for (size_t i = 0; i < kPngSignature.size(); ++i) {
        if (bytes[i] != kPngSignature[i]) return fail("no PNG signature");
    }
    // The data of an IHDR chunk is always 13 bytes long.
    if (readBigEndian(bytes, 8) != 13 || bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R') {
        return fail("the first chunk is not IHDR");
    }
    const uint32_t width = readBigEndian(bytes, 16);
    const uint32_t height = readBigEndian(bytes, 20);
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension) return fail("invalid image size");
    std::string texture = path;
    return std::make_shared<Sprite>(std::move(path), std::move(texture),
                                    RectInt{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});
}

std::shared_ptr<Sprite> Sprite::loadPng(const std::string& path) {
    const std::filesystem::path file = Resources::findFile(path, {".png"});
    if (file.empty()) return nullptr;
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> header(kHeaderSize);
    in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
    // A short or unopened file leaves fewer bytes, which fromPng() then rejects by size.
    header.resize(static_cast<size_t>(in.gcount()));
    std::string why;
    std::shared_ptr<Sprite> sprite = fromPng(path, header, &why);
    if (!sprite) Log::error("Sprite: \"" + file.string() + "\" is not a readable PNG: " + why);
    return sprite;
}

void Sprite::registerLoader() {
    // The static makes repeated calls register the loader only once.
    static const int32_t id = Resources::addLoader<Sprite>(loadPng);
    (void)id;
}

namespace {
// Sprites load through Resources from the start, like the engine's own assets.
[[maybe_unused]] const bool kLoaderRegistered = (Sprite::registerLoader(), true);
}  // namespace

}  // namespace engine
