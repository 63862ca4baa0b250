#pragma once
// A particle system: emits particles from a cone or a sphere at a rate and in bursts, moves
// them under gravity in world or local space, fades their colour and size over their life,
// and draws them as camera-facing quads (alpha-blended or additive) with a soft round texture.
//
// Play time: once played, a system that does not loop stops playing after `duration` plus
// `startLifetime` seconds of game time (the last particle has died), counted in its updates,
// so a hidden or disabled system does not age. stop() ends emission at once; the particles
// alive finish their lives. clear() removes them.
//
// The particle buffer holds `maxParticles` entries, made once (when the cap changes); a full
// buffer emits nothing more. Random draws come from the system's own stream: the same seed
// and the same frames give the same particles.
//
//   auto* ps = go->addComponent<engine::ParticleSystem>();
//   ps->duration = 1.0f; ps->startLifetime = 0.5f; ps->loop = false; ps->rateOverTime = 40.0f;
//   ps->play();     // isPlaying() until 1.5 s of game time have passed

#include "engine/core/Random.h"
#include "engine/core/Types.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

class Texture;

enum class ParticleShape : int32_t { Cone = 0, Sphere };
enum class ParticleSpace : int32_t { Local = 0, World };
enum class ParticleBlend : int32_t { Alpha = 0, Additive };

struct ParticleBurst {
    float time = 0.0f;  // seconds into the play cycle
    int32_t count = 1;
};

struct Particle {
    Vector3 position{0.0f};  // world or local, by the system's space
    Vector3 velocity{0.0f};
    Color color = Color::white();
    float size = 1.0f;
    float age = 0.0f;
    float lifetime = 1.0f;
};

class ParticleSystem : public Renderer {
public:
    ParticleSystem();
    ~ParticleSystem() override;

    // Seconds the system emits for (one cycle when looping).
    float duration = 5.0f;
    // A looping system plays until stopped.
    bool loop = true;
    // Seconds each particle lives: startLifetime, or a uniform value up to startLifetimeMax
    // when that is larger.
    float startLifetime = 5.0f;
    float startLifetimeMax = 0.0f;
    // The colour each particle starts with.
    Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
    // Quad size in world units (a range as for the lifetime).
    float startSize = 1.0f;
    float startSizeMax = 0.0f;
    // Speed along the emission direction (a range as for the lifetime).
    float startSpeed = 5.0f;
    float startSpeedMax = 0.0f;
    // World acceleration of every particle.
    Vector3 gravity{0.0f};
    ParticleSpace simulationSpace = ParticleSpace::Local;
    // Cone: along the object's forward axis, `coneAngle` degrees off it, from a disc of
    // `radius`. Sphere: every direction, from within `radius`.
    ParticleShape shape = ParticleShape::Cone;
    float coneAngle = 25.0f;
    float radius = 0.0f;
    // Over each particle's life the colour goes from the start colour to start × endTint,
    // and the size from the start size to start × endSize.
    Color endTint = Color::white();
    float endSize = 1.0f;
    // Particles per second while emitting (none unless a look sets it), and bursts at fixed
    // times of each cycle.
    float rateOverTime = 0.0f;
    std::vector<ParticleBurst> bursts;
    ParticleBlend blend = ParticleBlend::Alpha;

    // Starts the play cycle over (live particles stay).
    void play();
    // Ends emission; live particles finish their lives.
    void stop();
    // Removes every live particle.
    void clear();
    bool isPlaying() const { return m_isPlaying; }
    // The emission switch: a playing system with emission off emits nothing.
    bool emissionEnabled() const { return m_emissionEnabled; }
    void setEmissionEnabled(bool enabled) { m_emissionEnabled = enabled; }
    bool isEmitting() const { return m_isPlaying && m_emissionEnabled && (loop || m_time < duration); }
    // Emits `count` particles now (within the cap), playing or not.
    void emit(int32_t count);
    // Game seconds since play().
    float time() const { return m_time; }

    int32_t maxParticles() const { return m_maxParticles; }
    void setMaxParticles(int32_t count);
    int32_t particleCount() const { return static_cast<int32_t>(m_count); }
    const Particle* particles() const { return m_particles.data(); }
    // Reseeds the system's random stream.
    void setSeed(uint64_t seed) { m_random.seed(seed); }

    // Reads a look (the fields above, by name) from a JSON file; a field missing keeps its
    // value. A missing or malformed file leaves every field as it is and logs an error naming
    // it. True when it loaded.
    bool loadLook(const std::filesystem::path& path);

    // The soft round texture particles are drawn with (white, alpha falling off to the rim).
    static const Texture& softTexture();
    // Indices of the live particles, back to front for a camera at `cameraPosition` looking
    // along `cameraForward` (kept in the system, so a warm frame allocates nothing).
    const std::vector<uint32_t>& sortedForDrawing(const Vector3& cameraPosition, const Vector3& cameraForward);

protected:
    void update() override;

private:
    void emitOne();
    float rangeOf(float lo, float hi);

    std::vector<Particle> m_particles;
    std::vector<uint32_t> m_order;
    std::vector<float> m_depth;
    size_t m_count = 0;
    int32_t m_maxParticles = 1000;
    RandomStream m_random{12345};
    bool m_isPlaying = false;
    bool m_emissionEnabled = true;
    float m_time = 0.0f;
    float m_emitCarry = 0.0f;
};

}  // namespace engine
