/*
 * Sets a label's text from a string key and turns an object a little each frame. apply looks the
 * key up and writes the result to the Text on its own object, while update works from the angles
 * the transform holds, so no running angle is stored.
 */
#include "ui/common/UIGameWidgets.h"

#include "data/StringHelper.h"

#include "foundation/Logx.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"

#include <cctype>
#include <cmath>
#include <exception>

using KorvaneHelper::Logx;

namespace {

std::string nameOf(engine::Transform* t) { return t ? t->gameObject()->name() : std::string(); }

std::string toUpper(std::string text) {
    // Byte-wise: ASCII letters change, the bytes of other UTF-8 characters are left alone.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// fmod keeps the sign of its input, so a negative rest is lifted by a full turn: 725 gives 5, and
// -30 gives 330.
float wrapDegrees(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    return d;
}

}  // namespace

void UIApplyDBString::apply() {
    if (Logx::isActive()) Logx::assert_(!m_code.empty(), "string idx is zero");
    auto* label = getComponent<engine::Text>();
    if (!label) {
        if (Logx::isActive()) Logx::error("text is null, name {0}", gameObject()->name());
        return;
    }
    try {
        const std::string& text = StringHelper::get(m_code);
        label->setText(m_isUpper ? toUpper(text) : text);
    } catch (const std::exception&) {
        // A failed lookup leaves the label as it was; the names of two parents help to find the
        // object in its layout.
        engine::Transform* parent = transform()->parent();
        engine::Transform* grandParent = parent ? parent->parent() : nullptr;
        if (Logx::isActive()) {
            Logx::error("Wrong code / Parenets.parentsName : {0}, ParenetsName : {1}, name : {2}, code : {3}", nameOf(grandParent),
                        nameOf(parent), gameObject()->name(), m_code);
        }
    }
}

void UISelfRotation::update() {
    engine::Transform* t = transform();
    const engine::Vector3 e = t->eulerAngles();
    engine::Vector3 angles{wrapDegrees(e.x), wrapDegrees(e.y), wrapDegrees(e.z)};
    // Scaled by the frame time: at speed 5, a frame of 0.02 s takes off 0.1 degrees.
    angles.z -= engine::Time::deltaTime() * m_speed;
    t->setEulerAngles(angles);
}
