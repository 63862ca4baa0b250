/*
 * Keeps the materials of a renderer and the shared list of enabled renderers that the render walk
 * reads. Enabling adds to the list; disabling or destruction takes away. A flag records whether
 * the first material is a private copy, and setting shared materials clears it.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<Renderer*>& renderers() {
    static std::vector<Renderer*> list;
    return list;
}
}  // namespace

Renderer::Renderer() = default;
// Removes the pointer even if onDisable() did not run, so the walk cannot meet a destroyed
// renderer.
Renderer::~Renderer() { std::erase(renderers(), this); }

const std::vector<Renderer*>& Renderer::all() { return renderers(); }

void Renderer::onEnable() {
    // A second entry would have the renderer drawn twice.
    if (std::find(renderers().begin(), renderers().end(), this) == renderers().end()) renderers().push_back(this);
}

void Renderer::onDisable() { std::erase(renderers(), this); }

const Shader* Renderer::defaultShader() const { return Shader::find("Lit"); }

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    m_materials = std::move(materials);
    m_ownsFirst = false;
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> material) {
    if (m_materials.empty()) {
        m_materials.push_back(std::move(material));
    } else {
        m_materials.front() = std::move(material);
    }
    m_ownsFirst = false;
}

Material* Renderer::material() {
    if (!m_ownsFirst) {
        // A null first entry counts as no material.
        std::shared_ptr<Material> own = m_materials.empty() || !m_materials.front()
                                            ? std::make_shared<Material>(defaultShader())
                                            : std::make_shared<Material>(*m_materials.front());
        if (m_materials.empty()) {
            m_materials.push_back(std::move(own));
        } else {
            m_materials.front() = std::move(own);
        }
        m_ownsFirst = true;
    }
    return m_materials.front().get();
}

}  // namespace engine
