#pragma once
// The render pipeline's settings: its renderers, each with named features, and the data a
// camera keeps for them. Features are data here: they are recorded and draw nothing yet.
//
//   auto* blur = engine::RenderPipeline::renderer(0).feature<engine::MotionBlurFeature>();
//   if (blur) blur->speedScale = 0.4f;
//
// The pipeline holds one renderer (index 0) with a motion-blur feature named "MotionBlur".
// Its settings are shared by every scene; Runtime::reset() puts them back.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class RendererFeature {
public:
    explicit RendererFeature(std::string name) : m_name(std::move(name)) {}
    virtual ~RendererFeature() = default;
    const std::string& name() const { return m_name; }
    bool isActive = true;

private:
    std::string m_name;
};

// A depth-aware motion blur: its parameters only.
class MotionBlurFeature : public RendererFeature {
public:
    MotionBlurFeature() : RendererFeature("MotionBlur") {}
    bool speedScaling = false;
    bool depthAware = false;
    float blurRadius = 0.7f;
    int32_t iterations = 1;
    float speedScale = 0.0f;
    float depthShift = 1.0f;
};

class RendererData {
public:
    explicit RendererData(std::string name) : m_name(std::move(name)) {}
    const std::string& name() const { return m_name; }
    const std::vector<std::unique_ptr<RendererFeature>>& features() const { return m_features; }
    RendererFeature* feature(std::string_view name) const;
    template <class T>
    T* feature() const {
        for (const auto& f : m_features) {
            if (auto* t = dynamic_cast<T*>(f.get())) return t;
        }
        return nullptr;
    }
    void addFeature(std::unique_ptr<RendererFeature> feature) { m_features.push_back(std::move(feature)); }

private:
    std::string m_name;
    std::vector<std::unique_ptr<RendererFeature>> m_features;
};

enum class AntialiasingMode : int32_t { None = 0, Fast, SubpixelMorphological };

// What a camera asks of its renderer.
struct CameraRenderData {
    bool renderShadows = true;
    bool renderPostProcessing = false;
    AntialiasingMode antialiasing = AntialiasingMode::None;
    int32_t rendererIndex = -1;  // -1: the pipeline's default renderer
};

class RenderPipeline {
public:
    RenderPipeline() = delete;
    static int32_t rendererCount();
    // The renderer at an index; -1 or an index out of range gives the default one (0).
    static RendererData& renderer(int32_t index = -1);
    // Back to the shipped renderers and feature values.
    static void reset();
};

}  // namespace engine
