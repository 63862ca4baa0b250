#pragma once
// Draws a mesh with its materials (the first material; "Lit" white when it has none).

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <memory>

namespace engine {

class MeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> mesh;
    // The mesh's bounds in world space (the corners of its box, moved).
    Bounds worldBounds() const;
};

}  // namespace engine
