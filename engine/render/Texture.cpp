/*
 * Holds pixels in memory, turns them to and from PNG through libpng's simplified interface, and
 * records what a driver must refresh. Both loaders read the whole file and hand its bytes to
 * decodePng(); writePng() gets its bytes from encodePng(). Pixel writes and size changes call
 * touch(), which raises the version. A destroyed texture leaves its id in one shared list until
 * takeReleasedIds() empties it. Render textures have no pixels here, only a size and a created
 * flag.
 */
#include "engine/render/Texture.h"

#include "engine/core/Log.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace engine {
namespace {

std::atomic<uint64_t> g_nextTextureId{1};

// Never destroyed: textures held by other statics (the 2D pass's sprite cache) are released
// during exit, after a destroyed list would be gone.
std::vector<uint64_t>& releasedIds() {
    static auto* ids = new std::vector<uint64_t>();
    return *ids;
}

// Clamped before scaling, so 1.5 gives 255 rather than wrapping, and 0.5 (127.5) rounds to 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

png_uint_32 pngFormat(TextureFormat format) {
    switch (format) {
        case TextureFormat::RGBA32: return PNG_FORMAT_RGBA;
        case TextureFormat::RGB24: return PNG_FORMAT_RGB;
        // Alpha values go out as gray levels, so the PNG has no alpha channel: decodePng() reads
        // it back as RGB24, not Alpha8.
        case TextureFormat::Alpha8: return PNG_FORMAT_GRAY;
    }
    return PNG_FORMAT_RGBA;
}

}  // namespace

int32_t bytesPerPixel(TextureFormat format) {
    switch (format) {
        case TextureFormat::RGBA32: return 4;
        case TextureFormat::RGB24: return 3;
        case TextureFormat::Alpha8: return 1;
    }
    return 4;
}

TextureBase::TextureBase(int32_t width, int32_t height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_id(g_nextTextureId.fetch_add(1)) {}

TextureBase::~TextureBase() { releasedIds().push_back(m_id); }

std::vector<uint64_t> TextureBase::takeReleasedIds() {
    std::vector<uint64_t> out;
    // The swap leaves the shared list empty, so each id is handed out once; a caller that drops
    // the result loses those ids.
    out.swap(releasedIds());
    return out;
}

Texture::Texture(int32_t width, int32_t height, TextureFormat format, std::string path)
    : Asset(std::move(path)), TextureBase(width, height), m_format(format) {
    // Uses the clamped members, not the arguments, and widens to size_t before multiplying: 40000
    // x 40000 x 4 is 6.4 billion bytes, more than 32 bits hold.
    m_pixels.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * static_cast<size_t>(bytesPerPixel(format)), 0);
}

Texture::~Texture() = default;

Color Texture::getPixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return Color::clear();
    const size_t bpp = static_cast<size_t>(bytesPerPixel(m_format));
    // Rows have no padding: in an RGBA32 texture 4 wide, pixel (2, 1) starts at byte (1 * 4 + 2) *
    // 4 = 24.
    const uint8_t* p = m_pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * bpp;
    switch (m_format) {
        case TextureFormat::RGBA32: return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
        case TextureFormat::RGB24: return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f);
        case TextureFormat::Alpha8: return Color(1.0f, 1.0f, 1.0f, p[0] / 255.0f);
    }
    return Color::clear();
}

void Texture::setPixel(int32_t x, int32_t y, const Color& c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    touch();
    const size_t bpp = static_cast<size_t>(bytesPerPixel(m_format));
    uint8_t* p = m_pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * bpp;
    switch (m_format) {
        case TextureFormat::RGBA32: p[0] = toByte(c.r); p[1] = toByte(c.g); p[2] = toByte(c.b); p[3] = toByte(c.a); break;
        case TextureFormat::RGB24: p[0] = toByte(c.r); p[1] = toByte(c.g); p[2] = toByte(c.b); break;
        case TextureFormat::Alpha8: p[0] = toByte(c.a); break;
    }
}

void Texture::fill(const Color& c) {
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) setPixel(x, y, c);
    }
    touch();
}

void Texture::resize(int32_t width, int32_t height) {
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    // assign() clears every byte and may move the buffer, so spans taken from rawData() before
    // this must not be used after it.
    m_pixels.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * static_cast<size_t>(bytesPerPixel(m_format)), 0);
    touch();
}

// libpng works in two steps: the begin call reads the header, the finish call the pixels. Between
// them the size is checked and the output format chosen. Each failure frees the image and goes
// through fail(), which fills `error` only when the caller gave one.
std::shared_ptr<Texture> Texture::decodePng(std::span<const uint8_t> bytes, std::string path, std::string* error) {
    auto fail = [error](std::string why) -> std::shared_ptr<Texture> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        std::string why = image.message[0] ? image.message : "not a PNG";
        png_image_free(&image);
        return fail(why);
    }
    // The header's size is checked before anything is allocated for the pixels.
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(kMaxPngSide) ||
        image.height > static_cast<png_uint_32>(kMaxPngSide)) {
        const std::string why = "image size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                                " is outside 1.." + std::to_string(kMaxPngSide) + " a side";
        png_image_free(&image);
        return fail(why);
    }
    // Only the alpha flag of the file's own format counts; libpng converts gray and palette images
    // to the format asked for below.
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    const TextureFormat format = alpha ? TextureFormat::RGBA32 : TextureFormat::RGB24;
    // Must be set before the stride is taken, since PNG_IMAGE_ROW_STRIDE counts the channels of
    // image.format: 5 RGB pixels give 15 bytes, matching the unpadded rows of m_pixels.
    image.format = pngFormat(format);
    auto texture = std::make_shared<Texture>(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height), format, std::move(path));
    const png_int_32 stride = static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    // A negative stride stores the rows bottom up, the texture's order.
    if (!png_image_finish_read(&image, nullptr, texture->m_pixels.data(), -stride, nullptr)) {
        std::string why = image.message[0] ? image.message : "corrupt image data";
        png_image_free(&image);
        return fail(why);
    }
    png_image_free(&image);
    return texture;
}

std::shared_ptr<Texture> Texture::loadPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::error("Texture: cannot open \"" + file.string() + "\"");
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<std::streamoff>(size, 0)));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Keeps only the bytes really read, so a short read is not decoded with zeros at its end.
    bytes.resize(static_cast<size_t>(in.gcount()));
    std::string why;
    auto texture = decodePng(bytes, file.stem().string(), &why);
    if (!texture) Log::error("Texture: \"" + file.string() + "\" is not a readable PNG: " + why);
    return texture;
}

// A refused path and an undecodable file are logged; a path with no file gives none silently, so a
// caller that needs the texture must report it.
std::shared_ptr<Texture> Texture::loadResource(const std::string& path) {
    if (!Resources::isValidPath(path)) {
        Log::error("Texture: refused resource path \"" + path + "\"");
        return nullptr;
    }
    const std::filesystem::path file = Resources::findFile(path, {".png"});
    if (file.empty()) return nullptr;
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto texture = decodePng(bytes, path, &why);
    if (!texture) Log::error("Texture: \"" + file.string() + "\" is not a readable PNG: " + why);
    return texture;
}

std::vector<uint8_t> Texture::encodePng() const {
    std::vector<uint8_t> out;
    if (m_width == 0 || m_height == 0) return out;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(m_width);
    image.height = static_cast<png_uint_32>(m_height);
    image.format = pngFormat(m_format);
    const png_int_32 stride = static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    png_alloc_size_t size = 0;
    // Encodes once without a buffer just to learn the size, then a second time into a buffer of
    // that size.
    if (!png_image_write_get_memory_size(image, size, 0, m_pixels.data(), -stride, nullptr)) {
        png_image_free(&image);
        return out;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, m_pixels.data(), -stride, nullptr)) {
        png_image_free(&image);
        out.clear();
        return out;
    }
    out.resize(size);
    return out;
}

bool Texture::writePng(const std::filesystem::path& file) const {
    std::error_code ec;
    // Gives false so each error exit can be one return. `temp` stays empty until that file has
    // been created.
    auto failed = [&](const std::string& why, const std::filesystem::path& temp) {
        if (!temp.empty()) std::filesystem::remove(temp, ec);
        // An older file there would be taken for this picture; a folder is left alone.
        if (!std::filesystem::is_directory(file, ec)) std::filesystem::remove(file, ec);
        Log::error("Texture: cannot write \"" + file.string() + "\": " + why);
        return false;
    };
    const std::vector<uint8_t> bytes = encodePng();
    if (bytes.empty()) return failed("the image cannot be encoded", {});
    std::filesystem::path temp = file;
    // Beside the target, so the rename stays within one file system, and with the process id, so
    // two processes writing the same picture do not share a temporary file.
    temp += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return failed("cannot create a temporary file beside it", {});
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushed before the check, so a full disk shows here; the end of the block closes the
        // file before it is renamed.
        out.flush();
        if (!out) return failed("the write failed", temp);
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) return failed(ec.message(), temp);
    return true;
}

RenderTexture::RenderTexture(int32_t width, int32_t height) : TextureBase(width, height) {}

RenderTexture::~RenderTexture() = default;

bool RenderTexture::create() {
    if (m_width == 0 || m_height == 0) return false;
    // A repeated call on a created texture leaves the version alone, so it costs the driver no new
    // copy.
    if (!m_created) {
        m_created = true;
        touch();
    }
    return true;
}

void RenderTexture::release() {
    if (!m_created) return;
    m_created = false;
    touch();
}

void RenderTexture::setSize(int32_t width, int32_t height) {
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    // A size of 0 cannot stay created, as create() refuses it; going back to a real size then
    // needs create() again.
    if (m_width == 0 || m_height == 0) m_created = false;
    touch();
}

}  // namespace engine
