#pragma once
// Draws a sprite as a quad in its object's XY plane, facing -Z, sized by the sprite's pixels
// per unit and placed by its pivot. Sprites are transparent: drawn by sorting order, then
// back to front.

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

#include <memory>

namespace engine {

class SpriteRenderer : public Renderer {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;

protected:
    const Shader* defaultShader() const override { return Shader::find("Sprite"); }
};

}  // namespace engine
