/*
 * Hides a distant car's renderers and remembers which ones it switched off, so that show()
 * restores those alone.
 */
#include "kart/car/CarRenderOptimizer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

#include <glm/geometric.hpp>

void CarRenderOptimizer::onEnable() { m_isHidden = false; }

void CarRenderOptimizer::onDisable() { show(); }

void CarRenderOptimizer::lateUpdate() {
    const engine::Camera* main = engine::Camera::main();
    // Without a main camera the car counts as near and is shown.
    const bool far = main && glm::length(main->transform()->position() - transform()->position()) > m_hideDistance;
    if (far && !m_isHidden) hide();
    if (!far && m_isHidden) show();
}

void CarRenderOptimizer::hide() {
    m_isHidden = true;
    m_hidden.clear();
    for (engine::Renderer* r : gameObject()->getComponentsInChildren<engine::Renderer>()) {
        // Renderers already off are left out of the list, or show() would switch them on.
        if (!r->enabled()) continue;
        r->setEnabled(false);
        m_hidden.emplace_back(r);
    }
}

void CarRenderOptimizer::show() {
    m_isHidden = false;
    for (const engine::Ref<engine::Renderer>& ref : m_hidden) {
        // A renderer destroyed while hidden gives null here and is skipped.
        if (engine::Renderer* r = ref.get()) r->setEnabled(true);
    }
    m_hidden.clear();
}
