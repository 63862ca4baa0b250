/*
 * Materials keep their properties in maps by name, one map for each value type, and point to a
 * shader they do not own. Setters write the entry and raise the version, so a reader can tell a
 * change by comparing numbers; getters fall back to a default when the name is absent. The base
 * map is also held outside its map, so reading it needs no lookup by name.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"

namespace engine {

// The shaders are function statics, built on the first call and kept until the program ends, so
// materials can hold plain pointers to them. The order matters: the Material constructor takes
// index 1, Unlit, as its fallback.
const std::vector<const Shader*>& Shader::all() {
    static const Shader lit("Lit", ShaderKind::Lit, BlendMode::Opaque);
    static const Shader unlit("Unlit", ShaderKind::Unlit, BlendMode::Opaque);
    static const Shader sprite("Sprite", ShaderKind::Sprite, BlendMode::Alpha);
    static const Shader ui("UI", ShaderKind::UI, BlendMode::Alpha);
    static const Shader gray("KorvaneHelper/UIGrayScale", ShaderKind::GrayScale, BlendMode::Alpha);
    static const Shader line("Line", ShaderKind::Line, BlendMode::Alpha);
    static const std::vector<const Shader*> shaders{&lit, &unlit, &sprite, &ui, &gray, &line};
    return shaders;
}

const Shader* Shader::find(std::string_view name) {
    for (const Shader* s : all()) {
        if (s->name() == name) return s;
    }
    Log::error("Shader: no shader named \"" + std::string(name) + "\"");
    return nullptr;
}

// The blend mode is copied from the shader once, here; a later setShader() leaves it, and the
// properties, as they are.
Material::Material(const Shader* shader) : m_shader(shader ? shader : Shader::all()[1]) {
    blendMode = m_shader->defaultBlend();
    m_name = m_shader->name();
}

// Copies share the textures but have their own maps, so setting a property on one leaves the other
// alone. The version is not copied and starts at 1 again.
Material::Material(const Material& other)
    : blendMode(other.blendMode),
      m_shader(other.m_shader),
      m_name(other.m_name + " (Instance)"),
      m_floats(other.m_floats),
      m_colors(other.m_colors),
      m_vectors(other.m_vectors),
      m_textures(other.m_textures),
      m_keywords(other.m_keywords),
      m_baseMap(other.m_baseMap) {}

void Material::setShader(const Shader* shader) {
    if (!shader) return;
    m_shader = shader;
    ++m_version;
}

void Material::setFloat(std::string_view name, float value) {
    // The map compares string views directly, so a std::string is built only when the name is new.
    auto it = m_floats.find(name);
    if (it == m_floats.end()) {
        m_floats.emplace(std::string(name), value);
    } else {
        it->second = value;
    }
    ++m_version;
}

void Material::setColor(std::string_view name, const Color& value) {
    auto it = m_colors.find(name);
    if (it == m_colors.end()) {
        m_colors.emplace(std::string(name), value);
    } else {
        it->second = value;
    }
    ++m_version;
}

void Material::setVector(std::string_view name, const Vector4& value) {
    auto it = m_vectors.find(name);
    if (it == m_vectors.end()) {
        m_vectors.emplace(std::string(name), value);
    } else {
        it->second = value;
    }
    ++m_version;
}

void Material::setTexture(std::string_view name, std::shared_ptr<TextureBase> texture) {
    // Both names feed mainTexture(), and the one set last wins. This copy has to come before the
    // move below, which empties the pointer.
    if (name == "_BaseMap" || name == "_MainTex") m_baseMap = texture;
    m_textures[std::string(name)] = std::move(texture);
    ++m_version;
}

float Material::getFloat(std::string_view name) const {
    auto it = m_floats.find(name);
    return it == m_floats.end() ? 0.0f : it->second;
}

Color Material::getColor(std::string_view name) const {
    auto it = m_colors.find(name);
    if (it != m_colors.end()) return it->second;
    // The base colour starts white, every other colour black (no emission).
    return name == "_BaseColor" || name == "_Color" ? Color::white() : Color(0, 0, 0, 0);
}

Vector4 Material::getVector(std::string_view name) const {
    auto it = m_vectors.find(name);
    return it == m_vectors.end() ? Vector4(0.0f) : it->second;
}

std::shared_ptr<TextureBase> Material::getTexture(std::string_view name) const {
    auto it = m_textures.find(name);
    return it == m_textures.end() ? nullptr : it->second;
}

bool Material::hasProperty(std::string_view name) const {
    return m_floats.contains(name) || m_colors.contains(name) || m_vectors.contains(name) || m_textures.contains(name);
}

// A keyword once named keeps its entry and only flips, so switching it back and forth (a brake
// light) allocates nothing after the first time.
void Material::enableKeyword(std::string_view keyword) {
    if (auto it = m_keywords.find(keyword); it != m_keywords.end()) {
        it->second = true;
    } else {
        m_keywords.emplace(keyword, true);
    }
    ++m_version;
}

void Material::disableKeyword(std::string_view keyword) {
    // An unknown keyword gets no entry, since a missing one already reads as off.
    if (auto it = m_keywords.find(keyword); it != m_keywords.end()) it->second = false;
    ++m_version;
}

bool Material::isKeywordEnabled(std::string_view keyword) const {
    const auto it = m_keywords.find(keyword);
    return it != m_keywords.end() && it->second;
}

}  // namespace engine
