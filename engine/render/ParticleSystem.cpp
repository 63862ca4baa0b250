/*
 * Simulates particles in a buffer whose first m_count entries are the live ones; emission
 * overwrites the rest. Each update ages and moves the live particles, then, while playing,
 * advances the play clock and turns the rate and the bursts into calls to emit, which fills slots
 * until the buffer is full. Drawing gets an index list sorted by depth, and a JSON look is checked
 * in a copy before it replaces the settings.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;
}  // namespace

ParticleSystem::ParticleSystem() { m_particles.resize(static_cast<size_t>(m_maxParticles)); }

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::play() {
    m_isPlaying = true;
    m_time = 0.0f;
    m_emitCarry = 0.0f;
    // Bursts at time 0 go off on play.
    for (const ParticleBurst& b : bursts) {
        // update() tests bursts against a window that excludes its start, so a burst at time 0
        // would miss the first cycle without this.
        if (b.time <= 0.0f) emit(b.count);
    }
}

void ParticleSystem::stop() { m_isPlaying = false; }

// Only the count changes: emitOne sets every field of a slot, so old contents need no wiping.
void ParticleSystem::clear() { m_count = 0; }

void ParticleSystem::setMaxParticles(int32_t count) {
    count = std::max(count, 0);
    if (count == m_maxParticles) return;
    m_maxParticles = count;
    m_particles.resize(static_cast<size_t>(count));
    m_count = std::min(m_count, m_particles.size());
}

// An upper bound not above the lower, such as the default 0, gives a fixed value and takes no
// draw, so switching a range on shifts the random numbers later particles get.
float ParticleSystem::rangeOf(float lo, float hi) { return hi > lo ? m_random.range(lo, hi) : lo; }

void ParticleSystem::emit(int32_t count) {
    for (int32_t i = 0; i < count && m_count < m_particles.size(); ++i) emitOne();
}

// Needs a free slot; emit checks for one before each call.
void ParticleSystem::emitOne() {
    Vector3 dir, pos;
    if (shape == ParticleShape::Sphere) {
        // A uniform direction: z uniform in [-1, 1], an angle about it.
        const float z = m_random.range(-1.0f, 1.0f), a = m_random.range(0.0f, 2.0f * kPi);
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        dir = Vector3(r * std::cos(a), r * std::sin(a), z);
        pos = dir * (radius * m_random.value());
    } else {
        const float maxAngle = std::clamp(coneAngle, 0.0f, 90.0f) * kPi / 180.0f;
        // Picks the cosine evenly between cos(maxAngle) and 1, which spreads directions evenly
        // over the cone's cap instead of crowding them at the axis. At 25 degrees it runs from
        // about 0.906 to 1.
        const float cosT = 1.0f - m_random.value() * (1.0f - std::cos(maxAngle));
        const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
        const float a = m_random.range(0.0f, 2.0f * kPi);
        dir = Vector3(sinT * std::cos(a), sinT * std::sin(a), cosT);
        // The root spreads points evenly over the disc: a draw of 0.25 gives half the radius,
        // whose circle holds a quarter of the area. Sharing the angle with dir makes particles
        // lean outwards.
        const float rr = radius * std::sqrt(m_random.value());
        pos = Vector3(rr * std::cos(a), rr * std::sin(a), 0.0f);
    }
    Particle& p = m_particles[m_count++];
    const float speed = rangeOf(startSpeed, startSpeedMax);
    // A world-space particle takes the object's pose once, here, and no longer follows it; a local
    // one stays in the object's frame.
    if (simulationSpace == ParticleSpace::World) {
        const Transform* t = transform();
        p.position = Vector3(t->localToWorldMatrix() * Vector4(pos, 1.0f));
        p.velocity = t->transformDirection(dir) * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    p.color = startColor;
    p.size = rangeOf(startSize, startSizeMax);
    p.age = 0.0f;
    p.lifetime = std::max(rangeOf(startLifetime, startLifetimeMax), 1e-4f);
}

void ParticleSystem::update() {
    const float dt = Time::deltaTime();
    if (dt <= 0.0f) return;
    // Age and move the live ones; a dead one takes the last one's place.
    Vector3 g = gravity;
    // Local particles store velocity in the object's frame, so world gravity is turned into that
    // frame, afresh each update because the object may have rotated.
    if (simulationSpace == ParticleSpace::Local) g = transform()->inverseTransformDirection(gravity);
    for (size_t i = 0; i < m_count;) {
        Particle& p = m_particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The index stays put so the particle moved in is aged in this same pass. With three
            // live and slot 0 expired, slot 2 is copied to slot 0 and the count drops to 2, so
            // buffer order is not emission order.
            p = m_particles[--m_count];
            continue;
        }
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!m_isPlaying) return;
    const float before = m_time;
    m_time += dt;
    if (m_emissionEnabled) {
        // Without looping, the step that crosses the end counts only up to it: with duration 1,
        // going from 0.9 to 1.1 emits for 0.1 s.
        const float emitEnd = loop ? m_time : std::min(m_time, duration);
        const float span = std::max(0.0f, emitEnd - before);
        // Whole particles are emitted and the fraction waits: at 40 per second and 0.016 s steps
        // the carry goes to 0.64, then 1.28, which emits one and keeps 0.28.
        m_emitCarry += rateOverTime * span;
        const auto n = static_cast<int32_t>(std::floor(m_emitCarry));
        if (n > 0) {
            m_emitCarry -= static_cast<float>(n);
            emit(n);
        }
        for (const ParticleBurst& b : bursts) {
            // The window leaves out its start and includes its end, so a burst on a step boundary
            // fires in one step, not two.
            if (b.time > before && b.time <= m_time && b.time <= duration) emit(b.count);
        }
    }
    if (loop) {
        if (duration > 0.0f && m_time >= duration) {
            // Wrapping keeps the overshoot: with duration 5, 5.02 becomes 0.02. The window test
            // above used the unwrapped clock, so the new cycle's bursts up to 0.02 are fired
            // below.
            m_time = std::fmod(m_time, duration);
            if (m_emissionEnabled) {
                for (const ParticleBurst& b : bursts) {
                    if (b.time <= m_time) emit(b.count);
                }
            }
        }
    } else if (m_time >= duration + startLifetime) {
        m_isPlaying = false;
    }
}

// Depth is measured along the view direction, not as straight-line distance. The next call
// overwrites the returned list, and its indices hold only until the next update or clear.
const std::vector<uint32_t>& ParticleSystem::sortedForDrawing(const Vector3& cameraPosition, const Vector3& cameraForward) {
    m_order.resize(m_count);
    m_depth.resize(m_count);
    const bool local = simulationSpace == ParticleSpace::Local;
    const Matrix4 model = local ? transform()->localToWorldMatrix() : Matrix4(1.0f);
    for (size_t i = 0; i < m_count; ++i) {
        const Vector3 w = local ? Vector3(model * Vector4(m_particles[i].position, 1.0f)) : m_particles[i].position;
        m_depth[i] = glm::dot(w - cameraPosition, cameraForward);
        m_order[i] = static_cast<uint32_t>(i);
    }
    std::sort(m_order.begin(), m_order.end(), [this](uint32_t a, uint32_t b) { return m_depth[a] > m_depth[b]; });
    return m_order;
}

const Texture& ParticleSystem::softTexture() {
    static const Texture* tex = [] {
        constexpr int32_t n = 64;
        auto* t = new Texture(n, n, TextureFormat::RGBA32);
        auto px = t->mutableRawData();
        for (int32_t y = 0; y < n; ++y) {
            for (int32_t x = 0; x < n; ++x) {
                const float dx = (static_cast<float>(x) + 0.5f) / n * 2.0f - 1.0f, dy = (static_cast<float>(y) + 0.5f) / n * 2.0f - 1.0f;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
                const auto i = static_cast<size_t>((y * n + x) * 4);
                px[i] = px[i + 1] = px[i + 2] = 255;
                // Smoothstep eases alpha at both the centre and the rim: a value of 0.5 stays 0.5
                // and is stored as 128. Beyond distance 1 it is 0, so the corners are fully
                // transparent.
                px[i + 3] = static_cast<uint8_t>(std::lround(a * a * (3.0f - 2.0f * a) * 255.0f));
            }
        }
        return t;
    }();
    return *tex;
}

bool ParticleSystem::loadLook(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) {
        Log::error("ParticleSystem: the look " + path.string() + " is missing; the defaults stay");
        return false;
    }
    // With exceptions off, bad syntax comes back as a discarded value, tested below.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::error("ParticleSystem: the look " + path.string() + " is not a JSON object; the defaults stay");
        return false;
    }
    // Read everything into a copy first, so a bad field leaves the system as it was.
    struct Look {
        // The initialiser after the struct fills these by position, so both must keep the same
        // order.
        float duration, startLifetime, startLifetimeMax, startSize, startSizeMax, startSpeed, startSpeedMax, coneAngle, radius, endSize, rate;
        bool loop;
        Color startColor, endTint;
        Vector3 gravity;
        ParticleSpace space;
        ParticleShape shape;
        ParticleBlend blend;
        int32_t maxParticles;
        std::vector<ParticleBurst> bursts;
    } l{duration, startLifetime, startLifetimeMax, startSize, startSizeMax, startSpeed, startSpeedMax, coneAngle, radius, endSize, rateOverTime,
        loop, startColor, endTint, gravity, simulationSpace, shape, blend, m_maxParticles, bursts};
    try {
        auto num = [&](const char* key, float& out) {
            if (j.contains(key)) out = j.at(key).get<float>();
        };
        auto color = [&](const char* key, Color& out) {
            if (!j.contains(key)) return;
            const auto& a = j.at(key);
            if (!a.is_array() || a.size() < 3) throw std::runtime_error(std::string(key) + " is not [r, g, b(, a)]");
            out = Color(a[0].get<float>(), a[1].get<float>(), a[2].get<float>(), a.size() > 3 ? a[3].get<float>() : 1.0f);
        };
        num("duration", l.duration);
        num("startLifetime", l.startLifetime);
        num("startLifetimeMax", l.startLifetimeMax);
        num("startSize", l.startSize);
        num("startSizeMax", l.startSizeMax);
        num("startSpeed", l.startSpeed);
        num("startSpeedMax", l.startSpeedMax);
        num("coneAngle", l.coneAngle);
        num("radius", l.radius);
        num("endSize", l.endSize);
        num("rateOverTime", l.rate);
        if (j.contains("loop")) l.loop = j.at("loop").get<bool>();
        color("startColor", l.startColor);
        color("endTint", l.endTint);
        if (j.contains("gravity")) {
            const auto& a = j.at("gravity");
            if (!a.is_array() || a.size() != 3) throw std::runtime_error("gravity is not [x, y, z]");
            l.gravity = Vector3(a[0].get<float>(), a[1].get<float>(), a[2].get<float>());
        }
        if (j.contains("space")) {
            const auto s = j.at("space").get<std::string>();
            if (s != "world" && s != "local") throw std::runtime_error("space is not world or local");
            l.space = s == "world" ? ParticleSpace::World : ParticleSpace::Local;
        }
        if (j.contains("shape")) {
            const auto s = j.at("shape").get<std::string>();
            if (s != "cone" && s != "sphere") throw std::runtime_error("shape is not cone or sphere");
            l.shape = s == "sphere" ? ParticleShape::Sphere : ParticleShape::Cone;
        }
        if (j.contains("blend")) {
            const auto s = j.at("blend").get<std::string>();
            if (s != "alpha" && s != "additive") throw std::runtime_error("blend is not alpha or additive");
            l.blend = s == "additive" ? ParticleBlend::Additive : ParticleBlend::Alpha;
        }
        if (j.contains("maxParticles")) l.maxParticles = j.at("maxParticles").get<int32_t>();
        if (j.contains("bursts")) {
            // A list in the file replaces the current bursts instead of adding to them; an entry
            // lacking time or count throws.
            l.bursts.clear();
            for (const auto& b : j.at("bursts")) l.bursts.push_back({b.at("time").get<float>(), b.at("count").get<int32_t>()});
        }
        const float all[] = {l.duration, l.startLifetime, l.startSize, l.startSpeed, l.coneAngle, l.radius, l.endSize, l.rate};
        for (float v : all) {
            if (!std::isfinite(v)) throw std::runtime_error("a value is not finite");
        }
        if (l.maxParticles < 0 || l.maxParticles > 100000) throw std::runtime_error("maxParticles is out of range");
    } catch (const std::exception& e) {
        Log::error("ParticleSystem: the look " + path.string() + " is malformed (" + e.what() + "); the defaults stay");
        return false;
    }
    duration = l.duration;
    startLifetime = l.startLifetime;
    startLifetimeMax = l.startLifetimeMax;
    startSize = l.startSize;
    startSizeMax = l.startSizeMax;
    startSpeed = l.startSpeed;
    startSpeedMax = l.startSpeedMax;
    coneAngle = l.coneAngle;
    radius = l.radius;
    endSize = l.endSize;
    rateOverTime = l.rate;
    loop = l.loop;
    startColor = l.startColor;
    endTint = l.endTint;
    gravity = l.gravity;
    simulationSpace = l.space;
    shape = l.shape;
    blend = l.blend;
    bursts = std::move(l.bursts);
    // Goes through the setter so that the buffer and the live count follow the new cap.
    setMaxParticles(l.maxParticles);
    return true;
}

}  // namespace engine
