#pragma once
// A text label on the UI, as data.

#include "engine/core/Component.h"
#include "engine/core/Types.h"

#include <cstdint>
#include <string>

namespace engine {

// Where text sits in its rectangle.
enum class TextAnchor : int32_t {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

class Text : public Component {
public:
    // UTF-8.
    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }
    const Color& color() const { return m_color; }
    void setColor(const Color& c) { m_color = c; }
    int32_t fontSize() const { return m_fontSize; }
    void setFontSize(int32_t size) { m_fontSize = size; }
    TextAnchor alignment() const { return m_alignment; }
    void setAlignment(TextAnchor alignment) { m_alignment = alignment; }

private:
    std::string m_text;
    Color m_color{0.19607843f, 0.19607843f, 0.19607843f, 1.0f};
    int32_t m_fontSize = 14;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
};

}  // namespace engine
