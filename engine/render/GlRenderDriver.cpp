/*
 * Opens an SDL window with an OpenGL 3.3 core context and draws render lists in it. A caller gets
 * the driver from open, pumps events to keep Screen in step with the window, and hands each
 * frame's list to execute. Execute frees the GPU copies of released meshes and textures, uploads
 * the frame's vertices, runs the passes into an offscreen picture or a render texture, then copies
 * the offscreen picture to the window. Meshes, textures and glyph pages are uploaded when first
 * drawn and again when their version changes; these caches live in State. Since the screen's
 * passes go offscreen, captureFrame can read the last frame after the swap.
 */
#include "engine/render/GlRenderDriver.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/text/GlyphAtlas.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

// The attribute locations have to match the pointers set in meshFor. The normal is not unit length
// after the matrix, so the fragment shader normalizes it.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * uModel * vec4(aPos, 1.0);
})";

// uLightDir points the way the light travels, hence the minus in the dot product. Emission is
// added only when lit, after the light, so it shows in the dark too. uGray mixes toward the
// weighted brightness: at 1, pure red becomes a grey of 0.299.
const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uBaseColor;
uniform vec4 uEmission;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uLit;
uniform float uGray;
out vec4 fragColor;
void main() {
    vec4 c = uBaseColor * texture(uTex, vUv) * vColor;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        float d = max(dot(n, -uLightDir), 0.0);
        c.rgb = c.rgb * (uAmbient + d * uLightColor) + uEmission.rgb;
    }
    float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    c.rgb = mix(c.rgb, vec3(l), uGray);
    fragColor = c;
})";

// Takes positions as they are, with no model matrix: the vertices were placed when the list was
// built. The locations match the stream vertex array set up in open.
const char* kQuadVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
})";

// Serves images and text alike, because glyph pages are swizzled to read as white with the
// coverage in alpha.
const char* kQuadFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uTint;
uniform float uGray;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTex, vUv) * vColor * uTint;
    float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    c.rgb = mix(c.rgb, vec3(l), uGray);
    fragColor = c;
})";

// A shader that fails to compile is logged and its id still returned; nothing is thrown.
GLuint compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::error(std::string("GlRenderDriver: a shader does not compile: ") + log);
    }
    return s;
}

GLuint link(const char* vs, const char* fs) {
    GLuint p = glCreateProgram();
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // GL only marks an attached shader for deletion, so these go together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

// GPU copy of a mesh. Version 0 means nothing is uploaded yet, so a mesh's own version has to
// start above 0 for meshFor to fill the buffers.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indices = 0;
    uint64_t version = 0;
};

// Used for plain textures, glyph pages and render targets. Only makeTarget fills the framebuffer,
// the depth buffer and the size; for the others they stay 0. Version works as in GpuMesh.
struct GpuTexture {
    GLuint texture = 0, fbo = 0, depth = 0;
    uint64_t version = 0;
    int32_t width = 0, height = 0;
};

// Uniform locations are looked up once in open, to spare a lookup by name for each draw.
struct MeshProgram {
    GLuint id = 0;
    GLint model, viewProj, normalMatrix, baseColor, emission, lightDir, lightColor, ambient, lit, gray, tex;
};
struct QuadProgram {
    GLuint id = 0;
    GLint viewProj, tint, gray, tex;
};

}  // namespace

// Keeps the SDL and GL handles out of the header. The methods that touch GL expect the context to
// be current, which execute sees to before it calls them.
struct GlRenderDriver::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    MeshProgram mesh;
    QuadProgram quad;
    GLuint streamVao = 0, streamVbo = 0;
    // Size of the stream buffer in bytes. It only grows.
    size_t streamCapacity = 0;
    GLuint white = 0, transparent = 0;
    std::unordered_map<uint64_t, GpuMesh> meshes;
    // Holds plain and render textures together, keyed by textureId, so an id may not be used by
    // one of each.
    std::unordered_map<uint64_t, GpuTexture> textures;
    // Entries stay until the driver is destroyed; freeReleased does not touch them.
    std::unordered_map<uint64_t, GpuTexture> pages;
    GpuTexture screen;  // the offscreen picture of the screen's passes
    bool drewFrame = false;
    std::vector<std::pair<int32_t, std::function<void(const SDL_Event&)>>> listeners;
    int32_t nextListener = 1;

    void syncScreenSize();
    void ensureScreenTarget(int32_t w, int32_t h);
    GLuint textureFor(const TextureBase* t);
    GLuint pageFor(const text::AtlasPage* p);
    GpuMesh* meshFor(const Mesh* m);
    void bindTarget(const RenderTexture* target, int32_t w, int32_t h);
    void freeReleased();
};

// Makes an empty state only. The window and context come in open, so a driver is of use only when
// open has returned it.
GlRenderDriver::GlRenderDriver() : m_state(std::make_unique<State>()) {}

// Returns null on failure and puts the reason in why, if given. The driver object exists before
// the window does, so on a later failure its destructor removes whatever was already made.
std::unique_ptr<GlRenderDriver> GlRenderDriver::open(const Options& options, std::string* why) {
    auto fail = [why](std::string text) -> std::unique_ptr<GlRenderDriver> {
        if (why) *why = std::move(text);
        return nullptr;
    };
    // With an X display and no Wayland one, X11 straight away (the Wayland probe complains on
    // the console when it finds nothing), unless SDL_VIDEODRIVER says otherwise.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (x11 && *x11 && !(wayland && *wayland)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no video: ") + SDL_GetError());
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    std::unique_ptr<GlRenderDriver> driver(new GlRenderDriver());
    State& s = *driver->m_state;
    s.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, std::max(options.width, 1),
                                std::max(options.height, 1), SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!s.window) return fail(std::string("no window: ") + SDL_GetError());
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context) return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    // Acts on the current context, which SDL_GL_CreateContext has just made current.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    const int version = epoxy_gl_version();
    if (version < 33) return fail("OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) + " is below 3.3");
    // The version comes as major * 10 + minor. 3.3 gives 35, 4.0 gives 45, 4.3 gives 48, and from
    // 4.5 on the level stays at 50.
    driver->m_shaderLevel = version >= 40 ? std::min(45 + (version - 40), 50) : 35;
    {
        auto text = [](GLenum what) {
            const GLubyte* value = glGetString(what);
            return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
        };
        GraphicsDeviceFacts& facts = driver->m_facts;
        facts.name = text(GL_RENDERER);
        facts.type = "OpenGLCore";
        facts.vendor = text(GL_VENDOR);
        facts.version = "OpenGL " + text(GL_VERSION);
        facts.shaderLevel = driver->m_shaderLevel;
        GLint maxTexture = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
        facts.maxTextureSize = maxTexture;
        // Video memory only where the driver reports it (kB).
        GLint kb[4] = {0, 0, 0, 0};
        if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) glGetIntegerv(0x9047, kb);  // dedicated video memory
        else if (epoxy_has_gl_extension("GL_ATI_meminfo")) glGetIntegerv(0x87FC, kb);    // free texture memory
        // Empties GL's error queue, so that an error from these queries does not surface later in
        // captureFrame's check.
        while (glGetError() != GL_NO_ERROR) {
        }
        // Stays 0 when neither extension is there. A reported 8388608 kB becomes 8192 MB.
        facts.memorySizeMB = kb[0] / 1024;
    }

    s.mesh.id = link(kMeshVertex, kMeshFragment);
    auto mu = [&](const char* n) { return glGetUniformLocation(s.mesh.id, n); };
    s.mesh.model = mu("uModel");
    s.mesh.viewProj = mu("uViewProj");
    s.mesh.normalMatrix = mu("uNormalMatrix");
    s.mesh.baseColor = mu("uBaseColor");
    s.mesh.emission = mu("uEmission");
    s.mesh.lightDir = mu("uLightDir");
    s.mesh.lightColor = mu("uLightColor");
    s.mesh.ambient = mu("uAmbient");
    s.mesh.lit = mu("uLit");
    s.mesh.gray = mu("uGray");
    s.mesh.tex = mu("uTex");
    s.quad.id = link(kQuadVertex, kQuadFragment);
    s.quad.viewProj = glGetUniformLocation(s.quad.id, "uViewProj");
    s.quad.tint = glGetUniformLocation(s.quad.id, "uTint");
    s.quad.gray = glGetUniformLocation(s.quad.id, "uGray");
    s.quad.tex = glGetUniformLocation(s.quad.id, "uTex");

    glGenVertexArrays(1, &s.streamVao);
    glGenBuffers(1, &s.streamVbo);
    // The vertex array remembers the buffer bound when each pointer is set, so streamVbo has to be
    // bound first. Execute later resizes that same buffer object, which leaves these pointers
    // valid.
    glBindVertexArray(s.streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.streamVbo);
    const GLsizei stride = sizeof(DrawVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DrawVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DrawVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DrawVertex, color)));
    glBindVertexArray(0);

    // Makes a texture of one pixel. The filters have to be set, as GL's default minifying filter
    // wants mipmaps and the texture would count as incomplete without them.
    auto solid = [](uint32_t rgba) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &rgba);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return t;
    };
    // White stands in where a draw has no texture, so multiplying by it leaves the colour alone.
    // The transparent one stands in for a render texture that has no picture.
    s.white = solid(0xFFFFFFFFu);
    s.transparent = solid(0u);
    s.syncScreenSize();
    float dpi = 0.0f;
    // SDL returns 0 on success; without a usable value Screen keeps the dpi it has.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(s.window), &dpi, nullptr, nullptr) == 0 && dpi > 0.0f) Screen::setDpi(dpi);
    Log::info(std::string("GlRenderDriver: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", OpenGL " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return driver;
}

// Also runs on a driver that open gave up halfway, so the context and the window are checked
// separately. GL objects have to go while the context is current, the context before its window.
// GL ignores ids of 0 in the delete calls.
GlRenderDriver::~GlRenderDriver() {
    State& s = *m_state;
    if (s.context) {
        SDL_GL_MakeCurrent(s.window, s.context);
        for (auto& [id, m] : s.meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ebo);
        }
        auto freeTex = [](GpuTexture& t) {
            if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
            if (t.depth) glDeleteRenderbuffers(1, &t.depth);
            if (t.texture) glDeleteTextures(1, &t.texture);
            t = GpuTexture{};
        };
        for (auto& [id, t] : s.textures) freeTex(t);
        for (auto& [id, t] : s.pages) freeTex(t);
        freeTex(s.screen);
        glDeleteTextures(1, &s.white);
        glDeleteTextures(1, &s.transparent);
        glDeleteBuffers(1, &s.streamVbo);
        glDeleteVertexArrays(1, &s.streamVao);
        glDeleteProgram(s.mesh.id);
        glDeleteProgram(s.quad.id);
        SDL_GL_DeleteContext(s.context);
    }
    if (s.window) SDL_DestroyWindow(s.window);
    // SDL's video stays up for the rest of the process: the GL library and its driver module
    // are loaded once, and a later window opens without loading them again.
}

// Uses the drawable's size in pixels, which on a high-DPI display can be larger than the window's
// size. Screen is told only when the size differs.
void GlRenderDriver::State::syncScreenSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (w != Screen::width() || h != Screen::height()) Screen::setSize(w, h);
}

void GlRenderDriver::setWindowSize(int32_t width, int32_t height) {
    SDL_SetWindowSize(m_state->window, std::max(width, 1), std::max(height, 1));
    // Brings Screen up to date at once, without waiting for the next pumpEvents.
    m_state->syncScreenSize();
}

int32_t GlRenderDriver::addEventListener(std::function<void(const SDL_Event&)> listener) {
    // Ids count up from 1 and are not used again after a removal.
    const int32_t id = m_state->nextListener++;
    m_state->listeners.emplace_back(id, std::move(listener));
    return id;
}

void GlRenderDriver::removeEventListener(int32_t id) {
    // An unknown id removes nothing.
    std::erase_if(m_state->listeners, [id](const auto& l) { return l.first == id; });
}

void GlRenderDriver::pumpEvents() {
    State& s = *m_state;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Closing asks the application to quit, but the event still goes on to the listeners.
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) Application::quit();
        // By index: a listener may add or remove listeners.
        for (size_t i = 0; i < s.listeners.size(); ++i) {
            // A copy, because a listener that adds or removes listeners can move or destroy the
            // stored function while it runs.
            auto fn = s.listeners[i].second;
            detail::guarded([&] { fn(e); });
        }
    }
    // After the queue is empty, so a resize among the events is in Screen before the next frame is
    // built.
    s.syncScreenSize();
}

// Takes over the ids of meshes and textures released since the last call and deletes their GPU
// copies. An id with no entry was never drawn and is skipped. It needs the context current, so the
// deleting waits for execute.
void GlRenderDriver::State::freeReleased() {
    for (uint64_t id : Mesh::takeReleasedIds()) {
        auto it = meshes.find(id);
        if (it == meshes.end()) continue;
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ebo);
        meshes.erase(it);
    }
    for (uint64_t id : TextureBase::takeReleasedIds()) {
        auto it = textures.find(id);
        if (it == textures.end()) continue;
        if (it->second.fbo) glDeleteFramebuffers(1, &it->second.fbo);
        if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
        glDeleteTextures(1, &it->second.texture);
        textures.erase(it);
    }
}

// Returns the GPU copy, uploading first if the mesh's version has changed. The pointer goes into
// an unordered_map, whose elements stay in place when others are added; it holds until
// freeReleased erases the entry.
GpuMesh* GlRenderDriver::State::meshFor(const Mesh* m) {
    GpuMesh& g = meshes[m->meshId()];
    if (g.version == m->version()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    const size_t n = m->vertices().size();
    // Interleaved: position, normal, uv, colour.
    std::vector<float> data(n * 12);
    for (size_t i = 0; i < n; ++i) {
        float* d = &data[i * 12];
        const Vector3& p = m->vertices()[i];
        // A mesh without normals, uvs or colours gets one default for all its vertices. An array
        // that is not empty needs an entry for each vertex. White leaves the base colour
        // unchanged.
        const Vector3 nn = m->normals().empty() ? Vector3(0, 0, -1) : m->normals()[i];
        const Vector2 uv = m->uv().empty() ? Vector2(0) : m->uv()[i];
        const Color c = m->colors().empty() ? Color::white() : m->colors()[i];
        d[0] = p.x; d[1] = p.y; d[2] = p.z; d[3] = nn.x; d[4] = nn.y; d[5] = nn.z;
        d[6] = uv.x; d[7] = uv.y; d[8] = c.r; d[9] = c.g; d[10] = c.b; d[11] = c.a;
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    // The index buffer's binding is part of the vertex array, so it has to be bound while g.vao
    // is, and not unbound before it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->triangles().size() * sizeof(uint32_t)), m->triangles().data(), GL_STATIC_DRAW);
    // Twelve floats make 48 bytes a vertex: position at byte 0, normal at 12, uv at 24, colour at
    // 32.
    const GLsizei stride = 12 * sizeof(float);
    for (GLuint a = 0; a < 4; ++a) glEnableVertexAttribArray(a);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    glBindVertexArray(0);
    g.indices = static_cast<GLsizei>(m->triangles().size());
    // Set once the upload is done, so the next call with the same version returns early.
    g.version = m->version();
    return &g;
}

// Gives the GL texture to bind for a draw, uploading a plain texture if its version changed.
// Uploading binds the texture on the active unit, so callers bind the returned id themselves
// afterwards.
GLuint GlRenderDriver::State::textureFor(const TextureBase* t) {
    if (!t) return white;
    if (const auto* rt = dynamic_cast<const RenderTexture*>(t)) {
        if (!rt->isCreated()) return transparent;  // released and still shown
        auto it = textures.find(rt->textureId());
        // A render texture gets its GL texture in bindTarget, when a pass first draws into it.
        // Until then it shows as transparent, so the pass that fills it has to come before the one
        // that shows it.
        return it == textures.end() || !it->second.texture ? transparent : it->second.texture;
    }
    const auto* tex = static_cast<const Texture*>(t);
    GpuTexture& g = textures[tex->textureId()];
    if (g.version == tex->version()) return g.texture;
    if (!g.texture) glGenTextures(1, &g.texture);
    glBindTexture(GL_TEXTURE_2D, g.texture);
    // Rows are packed without padding. An RGB24 row of 5 pixels has 15 bytes, where GL's default
    // alignment of 4 would step 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    switch (tex->format()) {
        case TextureFormat::RGBA32:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, tex->rawData().data());
            break;
        case TextureFormat::RGB24:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, tex->width(), tex->height(), 0, GL_RGB, GL_UNSIGNED_BYTE, tex->rawData().data());
            break;
        case TextureFormat::Alpha8:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, tex->width(), tex->height(), 0, GL_RED, GL_UNSIGNED_BYTE, tex->rawData().data());
            // The single channel is read as alpha and the colour as white, so the vertex colour or
            // tint gives the colour.
            swizzle[0] = swizzle[1] = swizzle[2] = GL_ONE;
            swizzle[3] = GL_RED;
            break;
    }
    // Set for each format, not just Alpha8, as the GL texture may have held another format before.
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    const GLint filter = tex->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint wrap = tex->wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    g.version = tex->version();
    return g.texture;
}

// Uploads the whole page again whenever its version changes. The page is a square with one byte a
// pixel, read as white with that byte as alpha.
GLuint GlRenderDriver::State::pageFor(const text::AtlasPage* p) {
    GpuTexture& g = pages[p->pageId];
    if (g.version == p->version) return g.texture;
    if (!g.texture) glGenTextures(1, &g.texture);
    glBindTexture(GL_TEXTURE_2D, g.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, p->size, p->size, 0, GL_RED, GL_UNSIGNED_BYTE, p->pixels.data());
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.version = p->version;
    return g.texture;
}

namespace {
// Makes or resizes a colour texture with a depth buffer. Existing GL objects keep their ids and
// get new storage, so the old picture is lost and the new one is undefined until cleared or drawn.
// Leaves g.fbo bound.
void makeTarget(GpuTexture& g, int32_t w, int32_t h) {
    if (!g.texture) glGenTextures(1, &g.texture);
    if (!g.fbo) glGenFramebuffers(1, &g.fbo);
    if (!g.depth) glGenRenderbuffers(1, &g.depth);
    glBindTexture(GL_TEXTURE_2D, g.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::error("GlRenderDriver: a render target is incomplete");
    g.width = w;
    g.height = h;
}
}  // namespace

void GlRenderDriver::State::ensureScreenTarget(int32_t w, int32_t h) {
    // The picture is rebuilt only when the size changes, so between resizes it keeps its contents
    // from frame to frame.
    if (screen.fbo && screen.width == w && screen.height == h) return;
    makeTarget(screen, std::max(w, 1), std::max(h, 1));
}

// Binds the framebuffer a pass draws into; a null target means the screen's offscreen picture,
// which ensureScreenTarget has to have made. A render texture's storage is made here on first use
// and again when its version changes.
void GlRenderDriver::State::bindTarget(const RenderTexture* target, int32_t w, int32_t h) {
    if (!target) {
        glBindFramebuffer(GL_FRAMEBUFFER, screen.fbo);
        return;
    }
    GpuTexture& g = textures[target->textureId()];
    if (g.version != target->version() || !g.fbo) {
        makeTarget(g, std::max(w, 1), std::max(h, 1));
        g.version = target->version();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
}

// Draws one whole frame and shows it. Passes run in the list's order, and so do the draws within
// each.
void GlRenderDriver::execute(const RenderList& list) {
    State& s = *m_state;
    SDL_GL_MakeCurrent(s.window, s.context);
    s.freeReleased();
    // Has to come before the passes, since bindTarget binds the screen's framebuffer without
    // making it.
    s.ensureScreenTarget(Screen::width(), Screen::height());

    // The frame's built vertices, in one buffer.
    const auto& verts = list.vertices();
    glBindBuffer(GL_ARRAY_BUFFER, s.streamVbo);
    const size_t bytes = verts.size() * sizeof(DrawVertex);
    if (bytes > s.streamCapacity) {
        // Grows to at least double, so a slowly growing frame does not reallocate each time: from
        // 1000 bytes, a need of 1200 gives 2000.
        s.streamCapacity = std::max(bytes, s.streamCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.streamCapacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts.data());

    glDisable(GL_CULL_FACE);
    // A later draw at the same depth still passes and covers the earlier one.
    glDepthFunc(GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);
    for (const RenderPass& pass : list.passes()) {
        s.bindTarget(pass.target, pass.targetWidth, pass.targetHeight);
        const RectInt& vp = pass.viewport;
        glViewport(vp.x, vp.y, vp.width, vp.height);
        glEnable(GL_SCISSOR_TEST);
        // glClear ignores the viewport but obeys the scissor, so without this a camera with a
        // small viewport would clear the whole target.
        glScissor(vp.x, vp.y, vp.width, vp.height);
        // A transparent draw of the previous pass may have left depth writes off, and then the
        // depth clear below would do nothing.
        glDepthMask(GL_TRUE);
        if (pass.clear == CameraClearFlags::Color) {
            glClearColor(pass.background.r, pass.background.g, pass.background.b, pass.background.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (pass.clear == CameraClearFlags::Depth) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        const Matrix4 viewProj = pass.projection * pass.view;
        // In a 2D pass the order of the draws alone decides what is on top.
        if (pass.is2D) {
            glDisable(GL_DEPTH_TEST);
        } else {
            glEnable(GL_DEPTH_TEST);
        }
        for (const DrawItem& d : list.draws(pass)) {
            if (d.transparent) {
                glEnable(GL_BLEND);
                const bool additive = d.additive || (d.material && d.material->blendMode == BlendMode::Additive);
                // Alpha has factors of its own, so the target gathers coverage: 0.5 drawn over 0.5
                // gives 0.75. Additive draws add their colour, weighted by alpha, and leave what
                // is beneath undimmed.
                glBlendFuncSeparate(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                // Transparent draws are still tested against the depth buffer in 3D passes but do
                // not write to it, so they do not hide what is drawn after them.
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            if (d.hasClip) {
                // Cuts the clip to the viewport. A viewport from 0 to 800 and a clip from 700 to
                // 900 leave x 700 with a width of 100. When they do not meet, the size becomes 0,
                // as GL rejects a negative one.
                const int x0 = std::max(vp.x, static_cast<int>(d.clip.x)), y0 = std::max(vp.y, static_cast<int>(d.clip.y));
                const int x1 = std::min(vp.x + vp.width, static_cast<int>(d.clip.xMax())), y1 = std::min(vp.y + vp.height, static_cast<int>(d.clip.yMax()));
                glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
            } else {
                // Undoes the clip of the draw before.
                glScissor(vp.x, vp.y, vp.width, vp.height);
            }
            if (d.kind == DrawKind::Mesh) {
                GpuMesh* g = s.meshFor(d.mesh);
                const Material* mat = d.material;
                glUseProgram(s.mesh.id);
                glUniformMatrix4fv(s.mesh.model, 1, GL_FALSE, glm::value_ptr(d.model));
                glUniformMatrix4fv(s.mesh.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
                // The inverse transpose keeps normals at right angles to the surface under uneven
                // scale: a model scale of (2, 1, 1) scales normals by (0.5, 1, 1). The model
                // matrix has to be invertible.
                const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(d.model)));
                glUniformMatrix3fv(s.mesh.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
                glUniform4f(s.mesh.baseColor, d.color.r, d.color.g, d.color.b, d.color.a);
                const Color em = mat ? mat->getColor("_EmissionColor") : Color(0, 0, 0, 0);
                glUniform4f(s.mesh.emission, em.r, em.g, em.b, em.a);
                // The light direction may have any length but zero.
                const Vector3 ld = glm::normalize(list.lightDirection);
                glUniform3f(s.mesh.lightDir, ld.x, ld.y, ld.z);
                glUniform3f(s.mesh.lightColor, list.lightColor.r, list.lightColor.g, list.lightColor.b);
                glUniform3f(s.mesh.ambient, list.ambient.r, list.ambient.g, list.ambient.b);
                glUniform1i(s.mesh.lit, d.shader && d.shader->kind() == ShaderKind::Lit ? 1 : 0);
                // Grey applies only with a GrayScale shader and a material to give the amount;
                // otherwise it is 0.
                glUniform1f(s.mesh.gray, d.shader && d.shader->kind() == ShaderKind::GrayScale && mat ? mat->getFloat("_GrayScaleAmount") : 0.0f);
                glUniform1i(s.mesh.tex, 0);
                glBindTexture(GL_TEXTURE_2D, s.textureFor(d.texture));
                glBindVertexArray(g->vao);
                glDrawElements(GL_TRIANGLES, g->indices, GL_UNSIGNED_INT, nullptr);
            } else if (d.vertexCount > 0) {
                glUseProgram(s.quad.id);
                glUniformMatrix4fv(s.quad.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
                // Sprites, lines and text carry their colour in the vertices; a material tints.
                Color tint = Color::white();
                if (d.material && (d.kind == DrawKind::Line || d.kind == DrawKind::Sprite)) tint = d.material->color();
                glUniform4f(s.quad.tint, tint.r, tint.g, tint.b, tint.a);
                float gray = d.grayScale;
                // The material's amount replaces the draw's own grey value.
                if (d.material && d.shader && d.shader->kind() == ShaderKind::GrayScale) gray = d.material->getFloat("_GrayScaleAmount");
                glUniform1f(s.quad.gray, gray);
                glUniform1i(s.quad.tex, 0);
                // A glyph page goes before the texture. For text the texture is null and would
                // come out as plain white.
                glBindTexture(GL_TEXTURE_2D, d.glyphPage ? s.pageFor(d.glyphPage) : s.textureFor(d.texture));
                glBindVertexArray(s.streamVao);
                glDrawArrays(GL_TRIANGLES, static_cast<GLint>(d.firstVertex), static_cast<GLsizei>(d.vertexCount));
            }
        }
    }
    glBindVertexArray(0);
    // The scissor would also cut the copy to the window, down to the last draw's clip.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // The screen's picture to the window.
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(s.window, &w, &h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.screen.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Scales if the window has changed size since Screen was last updated; otherwise pixels map
    // one to one.
    glBlitFramebuffer(0, 0, s.screen.width, s.screen.height, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(s.window);
    s.drewFrame = true;
}

void GlRenderDriver::finish() {
    SDL_GL_MakeCurrent(m_state->window, m_state->context);
    // Waits until the GPU has finished all the commands given so far.
    glFinish();
}

// Returns the last executed frame, or null before the first one or on a GL error. The size is that
// of the offscreen picture, which changes only in execute, so a window resize in between does not
// matter.
std::shared_ptr<Texture> GlRenderDriver::captureFrame() {
    State& s = *m_state;
    if (!s.drewFrame || !s.screen.fbo) return nullptr;
    SDL_GL_MakeCurrent(s.window, s.context);
    auto shot = std::make_shared<Texture>(s.screen.width, s.screen.height, TextureFormat::RGB24);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.screen.fbo);
    // Rows of three bytes a pixel are written without padding, as an RGB24 texture holds them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL's rows run bottom up, as the texture's do.
    glReadPixels(0, 0, s.screen.width, s.screen.height, GL_RGB, GL_UNSIGNED_BYTE, shot->mutableRawData().data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (glGetError() != GL_NO_ERROR) return nullptr;
    return shot;
}

}  // namespace engine
