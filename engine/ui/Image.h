#pragma once
// A picture on the UI: a sprite by resource path (none: a plain coloured rectangle), drawn
// simple, nine-sliced (the sprite's borders, in pixels, keep their size), or filled part way
// (horizontally, vertically or radially; 0..1, for bars and radial timers).

#include "engine/core/Screen.h"
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class TextureBase;

class Image : public Graphic {
public:
    enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    enum class Type : int32_t { Simple = 0, Sliced = 1, Filled = 3 };

    // The sprite's resource path; empty for a plain coloured rectangle.
    const std::string& sprite() const { return m_sprite; }
    void setSprite(std::string path) { m_sprite = std::move(path); }

    Type type() const { return m_type; }
    void setType(Type t) { m_type = t; }
    // The slicing borders in texture pixels: left, bottom, right, top.
    const Vector4& border() const { return m_border; }
    void setBorder(const Vector4& b) { m_border = b; }

    float fillAmount() const { return m_fillAmount; }
    // Clamped to 0..1; NaN is taken as 0.
    void setFillAmount(float amount);
    FillMethod fillMethod() const { return m_fillMethod; }
    void setFillMethod(FillMethod method) { m_fillMethod = method; }
    // Radial fills: clockwise from the top (360), or as given.
    bool fillClockwise() const { return m_fillClockwise; }
    void setFillClockwise(bool cw) { m_fillClockwise = cw; }
    // Linear fills from the far end instead (right to left, top to bottom).
    bool fillFromEnd() const { return m_fillFromEnd; }
    void setFillFromEnd(bool e) { m_fillFromEnd = e; }

    // The texture drawn, when one is set directly (a loaded sprite's picture).
    const std::shared_ptr<TextureBase>& texture() const { return m_texture; }
    void setTexture(std::shared_ptr<TextureBase> texture) { m_texture = std::move(texture); }

private:
    std::string m_sprite;
    std::shared_ptr<TextureBase> m_texture;
    Type m_type = Type::Simple;
    Vector4 m_border{0.0f};
    float m_fillAmount = 1.0f;
    FillMethod m_fillMethod = FillMethod::Radial360;
    bool m_fillClockwise = true;
    bool m_fillFromEnd = false;
};

// Any texture (a render texture's picture, a downloaded image), over a uv rectangle.
class TextureImage : public Graphic {
public:
    const std::shared_ptr<TextureBase>& texture() const { return m_texture; }
    void setTexture(std::shared_ptr<TextureBase> texture) { m_texture = std::move(texture); }
    const Rect& uvRect() const { return m_uv; }
    void setUvRect(const Rect& uv) { m_uv = uv; }

private:
    std::shared_ptr<TextureBase> m_texture;
    Rect m_uv{0, 0, 1, 1};
};

}  // namespace engine
