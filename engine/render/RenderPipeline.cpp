/*
 * Holds the pipeline's shared renderers in one list, built on first use and replaced whole on
 * reset.
 */
#include "engine/render/RenderPipeline.h"

#include "engine/core/Runtime.h"

namespace engine {
namespace {

std::vector<std::unique_ptr<RendererData>> makeRenderers() {
    std::vector<std::unique_ptr<RendererData>> out;
    auto forward = std::make_unique<RendererData>("ForwardRenderer");
    forward->addFeature(std::make_unique<MotionBlurFeature>());
    out.push_back(std::move(forward));
    return out;
}

std::vector<std::unique_ptr<RendererData>>& renderers() {
    static std::vector<std::unique_ptr<RendererData>> list = [] {
        // Registered while the list is first built, so a single hook serves however often the
        // pipeline is reset.
        Runtime::instance().addResetHook([] { RenderPipeline::reset(); });
        return makeRenderers();
    }();
    return list;
}

}  // namespace

RendererFeature* RendererData::feature(std::string_view name) const {
    for (const auto& f : m_features) {
        if (f->name() == name) return f.get();
    }
    return nullptr;
}

int32_t RenderPipeline::rendererCount() { return static_cast<int32_t>(renderers().size()); }

RendererData& RenderPipeline::renderer(int32_t index) {
    auto& list = renderers();
    if (index < 0 || index >= static_cast<int32_t>(list.size())) index = 0;
    return *list[static_cast<size_t>(index)];
}

// Destroys the old renderers and their features, so references and pointers taken from them
// earlier must be fetched again.
void RenderPipeline::reset() { renderers() = makeRenderers(); }

}  // namespace engine
