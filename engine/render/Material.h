#pragma once
// Shaders found by name and materials: a shader with named float, colour, vector and texture
// properties and a blend mode.
//
//   auto mat = std::make_shared<engine::Material>(engine::Shader::find("Lit"));
//   mat->setColor("_BaseColor", engine::Color::red());
//   mat->setTexture("_BaseMap", texture);
//
// The built-in shaders: "Lit" ("_BaseColor" × "_BaseMap" × vertex colour under the scene's
// directional light and ambient, plus "_EmissionColor"), "Unlit" ("_BaseColor" × "_BaseMap"
// × vertex colour), "Sprite", "UI", "Line" (as Unlit, blended), and
// "KorvaneHelper/UIGrayScale" (as UI, mixed towards the luminance by "_GrayScaleAmount").
// A property that was never set reads as the shader's default.

#include "engine/core/Types.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class ShaderKind : int32_t { Lit = 0, Unlit, Sprite, UI, GrayScale, Line };
enum class BlendMode : int32_t { Opaque = 0, Alpha, Additive };

class Shader {
public:
    // The built-in shader of that name, or none (with an error).
    static const Shader* find(std::string_view name);
    static const std::vector<const Shader*>& all();

    const std::string& name() const { return m_name; }
    ShaderKind kind() const { return m_kind; }
    // The blend mode a new material of this shader starts with.
    BlendMode defaultBlend() const { return m_blend; }

    Shader(std::string name, ShaderKind kind, BlendMode blend) : m_name(std::move(name)), m_kind(kind), m_blend(blend) {}

private:
    std::string m_name;
    ShaderKind m_kind;
    BlendMode m_blend;
};

class Material {
public:
    // A material of the shader ("Unlit" when none is given).
    explicit Material(const Shader* shader = nullptr);
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    const Shader* shader() const { return m_shader; }
    void setShader(const Shader* shader);
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    BlendMode blendMode = BlendMode::Opaque;
    // Transparent when it blends.
    bool isTransparent() const { return blendMode != BlendMode::Opaque; }

    void setFloat(std::string_view name, float value);
    void setColor(std::string_view name, const Color& value);
    void setVector(std::string_view name, const Vector4& value);
    void setTexture(std::string_view name, std::shared_ptr<TextureBase> texture);
    float getFloat(std::string_view name) const;
    Color getColor(std::string_view name) const;
    Vector4 getVector(std::string_view name) const;
    std::shared_ptr<TextureBase> getTexture(std::string_view name) const;
    bool hasProperty(std::string_view name) const;

    // Shader keywords ("_EMISSION"): switches of the shader's variants, all off at first.
    void enableKeyword(std::string_view keyword);
    void disableKeyword(std::string_view keyword);
    bool isKeywordEnabled(std::string_view keyword) const;

    // The usual shortcuts: "_BaseColor" and "_BaseMap".
    Color color() const { return getColor("_BaseColor"); }
    void setColor(const Color& c) { setColor("_BaseColor", c); }
    const TextureBase* mainTexture() const { return m_baseMap.get(); }

    // Raised by every set call (also one that sets the value the material already had).
    uint64_t version() const { return m_version; }

private:
    const Shader* m_shader;
    std::string m_name;
    std::map<std::string, float, std::less<>> m_floats;
    std::map<std::string, Color, std::less<>> m_colors;
    std::map<std::string, Vector4, std::less<>> m_vectors;
    std::map<std::string, std::shared_ptr<TextureBase>, std::less<>> m_textures;
    std::map<std::string, bool, std::less<>> m_keywords;  // keyword -> enabled
    std::shared_ptr<TextureBase> m_baseMap;  // "_BaseMap", kept at hand for drawing
    uint64_t m_version = 1;
};

}  // namespace engine
