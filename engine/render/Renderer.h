#pragma once
// What every renderer has: its materials, a sorting order and the list of enabled renderers
// the render walk draws.
//
//   renderer->sharedMaterial()->setColor(c);   // every renderer of that material changes
//   renderer->material()->setColor(c);         // this renderer's own copy, made on first use

#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <memory>
#include <vector>

namespace engine {

class Renderer : public Component {
public:
    ~Renderer() override;

    // Drawn after lower orders among transparent things (sprites, 3D text, blended meshes).
    int32_t sortingOrder = 0;

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return m_materials; }
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // The first material, or none.
    Material* sharedMaterial() const { return m_materials.empty() ? nullptr : m_materials.front().get(); }
    void setSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own copy of its first material, made from the shared one the first time
    // (a new material of the renderer's default shader when it has none).
    Material* material();

    // The enabled renderers, in the order they were enabled.
    static const std::vector<Renderer*>& all();

protected:
    Renderer();
    // The shader a renderer of this kind uses when it has no material.
    virtual const Shader* defaultShader() const;
    void onEnable() override;
    void onDisable() override;

private:
    std::vector<std::shared_ptr<Material>> m_materials;
    bool m_ownsFirst = false;
};

}  // namespace engine
