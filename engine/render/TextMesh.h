#pragma once
// Text in the world: laid out in its object's XY plane, readable from a camera looking along
// +Z, anchored at the object by `anchor`. Drawn as a transparent thing by sorting order.
//
//   auto* label = go->addComponent<engine::TextMesh>();
//   label->setText("P1"); label->fontSize = 48; label->characterSize = 0.05f;
//   label->anchor = engine::text::TextAlignment::MiddleCenter;

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/text/TextLayout.h"

#include <memory>
#include <string>

namespace engine {

class TextMesh : public Renderer {
public:
    std::shared_ptr<text::Font> font;  // the default font when none
    int32_t fontSize = 32;             // glyph pixels per em
    float characterSize = 1.0f;        // world units per 10 glyph pixels
    text::TextAlignment anchor = text::TextAlignment::MiddleCenter;
    Color color = Color::white();

    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }

    // World units per glyph pixel.
    float unitsPerPixel() const { return characterSize * 0.1f; }
    // The box of the laid-out text in the object's space (z = 0).
    Bounds bounds();
    // The layout for the current text and settings, made again when anything changed.
    const text::TextLayout& layout();
    // The offset of the layout's top left corner from the anchor, in layout pixels.
    Vector2 anchorOffset();

protected:
    const Shader* defaultShader() const override { return Shader::find("Sprite"); }

private:
    std::string m_text;
    text::TextLayout m_layout;
    std::string m_laidText;
    const text::Font* m_laidFont = nullptr;
    int32_t m_laidSize = -1;
    bool m_laid = false;
};

}  // namespace engine
