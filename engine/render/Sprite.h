#pragma once
// A sprite: a named pixel rectangle of a texture. Drawing comes with the renderer; for now a
// sprite is data.
//
//   auto icon = engine::Resources::load<engine::Sprite>("UI/Icon/Coin");   // assets/UI/Icon/Coin.png
//
// A single sprite is loaded from a PNG file under the asset folder (the resource path without
// ".png"); it covers the whole image, whose size is read from the file's header. Sprites that
// share a texture come in a SpriteAtlas.

#include "engine/core/Screen.h"
#include "engine/core/Types.h"
#include "engine/render/Texture.h"
#include "engine/scene/Resources.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine {

class Sprite : public Asset {
public:
    // `path` is the resource path (the sprite is named by its last part); `texturePath` the
    // resource path of the texture it is cut from.
    Sprite(std::string path, std::string texturePath, RectInt rect);
    ~Sprite() override;

    const std::string& texturePath() const { return m_texturePath; }
    const RectInt& rect() const { return m_rect; }

    // The texture it is cut from: the one given, else the PNG of texturePath() read on first
    // use (once; a failure is logged once and gives none).
    std::shared_ptr<Texture> texture() const;
    void setTexture(std::shared_ptr<Texture> texture);
    // The point the sprite is placed by, from 0 to 1 over its rectangle (the centre by default).
    Vector2 pivot{0.5f, 0.5f};
    // Borders in pixels kept unscaled by sliced drawing: left, bottom, right, top.
    Vector4 border{0.0f};
    // Texture pixels per world unit.
    float pixelsPerUnit = 100.0f;

    // The sprite of a whole PNG image: the width and height from the bytes' IHDR header
    // (the pixels are not decoded). None when the bytes are not a PNG header; `error` then
    // says why.
    static std::shared_ptr<Sprite> fromPng(std::string path, std::span<const uint8_t> bytes, std::string* error = nullptr);

    // The loader Resources uses for sprites: "<path>.png" under the asset folder. A missing
    // file gives none; a file that is not a PNG gives none with an error. It is registered
    // with Resources when the program starts; the call is for code that wants to be sure.
    static std::shared_ptr<Sprite> loadPng(const std::string& path);
    static void registerLoader();

private:
    std::string m_texturePath;
    RectInt m_rect;
    mutable std::shared_ptr<Texture> m_texture;
    mutable bool m_textureTried = false;
};

}  // namespace engine
