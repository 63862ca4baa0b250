/*
 * Draws tyre marks as mesh strips behind sliding wheels and switches the wheels' smoke and terrain
 * particles. TireMarkMaker::frameUpdate reads the wheel, opens a strip with StartMark, extends it
 * with UpdateMark and closes it with EndMark; a strip that runs full or meets a new surface is
 * followed by another joined to it. A closed strip belongs to its TireMark, which waits out its
 * lifetime, fades and returns to a shared pool. Particle requests are set per frame but applied in
 * fixedUpdate, and only while racing.
 */
#include "kart/physics/TireMarkMaker.h"

#include "data/GameSettings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "kart/physics/Kart.h"
#include "kart/physics/KartWheel.h"
#include "kart/physics/PresentationRandom.h"

#include <algorithm>
#include <cmath>

namespace DrovaneKartPhysics {

namespace {
// Inactive strips waiting for reuse. An entry can outlive its object, so users of the pool check
// get() before relying on it.
std::vector<engine::Ref<TireMark>>& strips() {
    static std::vector<engine::Ref<TireMark>> pool;
    return pool;
}

// One shared instance, so StartMark can compare pointers and skip setting the material again on a
// reused strip.
const std::shared_ptr<engine::Material>& stockMarkMaterial() {
    static const std::shared_ptr<engine::Material> material = [] {
        auto m = std::make_shared<engine::Material>(engine::Shader::find("Unlit"));
        m->setColor("_BaseColor", engine::Color(0.08f, 0.08f, 0.08f, 0.8f));
        m->blendMode = engine::BlendMode::Alpha;
        return m;
    }();
    return material;
}
}  // namespace

// ---- TireMark

int32_t TireMark::pooledCount() {
    auto& pool = strips();
    std::erase_if(pool, [](const engine::Ref<TireMark>& r) { return !r.get(); });
    return static_cast<int32_t>(pool.size());
}

// Reuses the most recently pooled strip that still exists, or creates one. The old mesh contents
// stay until StartMark overwrites them.
TireMark* TireMark::take() {
    auto& pool = strips();
    while (!pool.empty()) {
        TireMark* mark = pool.back().get();
        pool.pop_back();
        if (!mark) continue;
        // A negative lifetime means the strip is still being drawn: update() neither counts it
        // down nor fades it until EndMark sets a real value.
        mark->lifeTime = -1.0f;
        mark->fading = false;
        mark->alpha = 1.0f;
        mark->gameObject()->setActive(true);
        return mark;
    }
    engine::GameObject* go = engine::GameObject::create("Tire Mark");
    auto* mark = go->addComponent<TireMark>();
    auto* renderer = go->addComponent<engine::MeshRenderer>();
    mark->mesh = std::make_shared<engine::Mesh>("Tire Mark");
    renderer->mesh = mark->mesh;
    return mark;
}

void TireMark::recycle() {
    gameObject()->setActive(false);
    // Detached so that a pooled strip no longer hangs under the ground node it was drawn on.
    transform()->setParent(nullptr, false);
    strips().emplace_back(this);
}

void TireMark::update() {
    const float dt = engine::Time::deltaTime();
    if (fading) {
        if (alpha > 0.0f) {
            alpha -= fadeRate * dt;
            // Vertices lose the same amount per second from different starting values. With
            // fadeRate 0.5 a vertex at 0.7 is gone after 1.4 seconds, while the strip's own alpha,
            // starting at 1, recycles it after 2.
            for (engine::Color& c : colors) c.a -= fadeRate * dt;
            if (mesh && mesh->colors().size() == colors.size()) mesh->assignColors(colors);
        }
        if (alpha <= 0.0f) recycle();
        return;
    }
    if (lifeTime > 0.0f) {
        // The clamp lands on exactly 0, which the equality test below depends on: 0.01 left and a
        // frame of 0.02 gives 0, and fading is switched on in the next frame.
        lifeTime = std::max(lifeTime - dt, 0.0f);
    } else if (lifeTime == 0.0f) {
        fading = true;
    }
}

void TireMark::onDestroy() {
    auto& pool = strips();
    std::erase_if(pool, [this](const engine::Ref<TireMark>& r) { return r.get() == this || !r.get(); });
}

// ---- TireMarkMaker

void TireMarkMaker::awake() {
    tr = transform();
    wheel = getComponent<KartWheel>();
    // Both start on the default surface so the first comparison has valid pointers.
    curSurface = prevSurface = &defaultSurface;
}

void TireMarkMaker::start() {
    m_isTerrainHit = false;
    if (engine::ParticleSystem* s = smokeParticle.get()) s->setEmissionEnabled(false);
    if (engine::ParticleSystem* s = terrainParticle.get()) s->setEmissionEnabled(false);
}

// Edges are vertex pairs and StartMark fills four entries directly, so the length is raised to at
// least 4 and made even: 3 gives 4, 7 gives 8.
int32_t TireMarkMaker::usedMarkLength() const {
    int32_t n = std::max(markLength, 4);
    if (n % 2 != 0) ++n;
    return n;
}

void TireMarkMaker::beginRacing(Kart* kart) {
    m_kart = kart;
    m_isRacing = true;
    if (engine::ParticleSystem* s = smokeParticle.get()) {
        s->gameObject()->setActive(true);
        s->setEmissionEnabled(false);
    }
    if (!isFrontWheel() && smokeParticle.get()) {
        // An earlier routine left running would switch the new smoke off when its own wait ended.
        if (m_coActiveStartSmokeParticle.isRunning()) stopRoutine(m_coActiveStartSmokeParticle);
        m_coActiveStartSmokeParticle = startRoutine(coStartSmoke());
    }
    if (engine::ParticleSystem* s = terrainParticle.get()) {
        s->gameObject()->setActive(true);
        s->setEmissionEnabled(false);
    }
}

void TireMarkMaker::endRacing() {
    // Stops the particle switching in fixedUpdate; frameUpdate does not test this flag and goes on
    // drawing marks.
    m_isRacing = false;
    if (engine::ParticleSystem* s = smokeParticle.get()) s->gameObject()->setActive(false);
    if (engine::ParticleSystem* s = terrainParticle.get()) s->gameObject()->setActive(false);
}

void TireMarkMaker::onStage() {
    if (engine::ParticleSystem* s = smokeParticle.get()) s->gameObject()->setActive(false);
    if (engine::ParticleSystem* s = terrainParticle.get()) s->gameObject()->setActive(false);
}

engine::Routine TireMarkMaker::coStartSmoke() {
    const auto& effect = GameSettings::instance().race().effect;
    if (engine::ParticleSystem* s = smokeParticle.get()) {
        s->startColor = effect.getBrakeSmokeColor(false, m_isTerrainHit);
        s->setEmissionEnabled(true);
        if (!s->isPlaying()) s->play();
    }
    co_await engine::wait::seconds(effect.startSmokeParticleTime);
    // Fetched again because the particle system may have been destroyed during the wait.
    if (engine::ParticleSystem* s = smokeParticle.get()) s->setEmissionEnabled(false);
}

void TireMarkMaker::setActiveSmokeParticle(bool isActive) {
    engine::ParticleSystem* s = smokeParticle.get();
    // The start smoke has priority: requests are ignored while its routine runs, and fixedUpdate
    // repeats them until they take effect.
    if (!s || !m_kart || !m_isRacing || m_coActiveStartSmokeParticle.isRunning()) return;
    if (s->emissionEnabled() == isActive) return;
    s->setEmissionEnabled(isActive);
    if (isActive) {
        // The colour is chosen at the moment of switching on, so a terrain change during
        // continuous smoke does not recolour it.
        s->startColor = GameSettings::instance().race().effect.getBrakeSmokeColor(isFrontWheel(), m_isTerrainHit);
        if (!s->isPlaying()) s->play();
    }
}

void TireMarkMaker::setActiveTerrainParticle(bool isActive) {
    engine::ParticleSystem* s = terrainParticle.get();
    if (!s || !m_kart || !m_isRacing) return;
    if (s->emissionEnabled() == isActive) return;
    s->setEmissionEnabled(isActive);
    if (isActive && !s->isPlaying()) s->play();
}

void TireMarkMaker::fixedUpdate() {
    if (!m_isRacing) return;
    setActiveSmokeParticle(m_isActiveSmokeParticle);
    setActiveTerrainParticle(m_isTerrainHit);
}

void TireMarkMaker::update() { frameUpdate(engine::Time::deltaTime()); }

void TireMarkMaker::frameUpdate(float dt) {
    if (!wheel) return;
    if (!m_warnedLength && usedMarkLength() != markLength) {
        m_warnedLength = true;
        engine::Log::warning("TireMarkMaker: markLength " + std::to_string(markLength) + " is below 4 or odd; " +
                             std::to_string(usedMarkLength()) + " is used");
    }
    const GroundSurfacePreset* surface = wheel->surfaceProps ? wheel->surfaceProps : &defaultSurface;
    continuousSlide = 0.0f;
    // On surfaces that always slide, mark strength follows spin: a rate of 50 gives 0.5, and 90 or
    // more is capped at 0.9.
    if (wheel->grounded && surface->alwaysSlide) continuousSlide = std::min(std::abs(wheel->rotationRate * 0.01f), 0.9f);
    if (wheel->grounded && (wheel->sliding || continuousSlide > 0.0f)) {
        prevSurface = curSurface;
        curSurface = surface;
        if (!creatingMark) {
            // A new strip has no earlier surface, so this prevents a change from being detected
            // against a stale one.
            prevSurface = curSurface;
            StartMark();
        } else if (curSurface != prevSurface) {
            // Closes the strip at the surface border. The wheel is grounded, so continueMark is
            // set and the next sliding frame starts a joined strip.
            EndMark();
        }
        if (curMark.get() && curMarkTr) {
            const engine::Vector3 n = wheel->contactNormal;
            engine::Vector3 side = glm::cross(n, wheel->tr ? wheel->tr->forward() : tr->forward());
            // Keeps the side vector in the ground plane. If it has no length, as with a zero
            // normal, the x axis stands in below.
            side -= n * glm::dot(side, n);
            const float len = glm::length(side);
            side = len > 1e-6f ? side / len : engine::Vector3(1.0f, 0.0f, 0.0f);
            const auto f = static_cast<float>(wheel->flippedSideFactor);
            // The rate already contains the side factor, so t is 1 rolling forward and -1 in
            // reverse for both sides. Swapping the two edges in reverse keeps the strip's
            // triangles facing the same way.
            const float t = wheel->rotationRate >= 0.0f ? f : -f;
            const float w = wheel->width;
            const engine::Vector3 c = wheel->contactPoint();
            // With width 0.25 and no offset, the edges lie 0.125 to either side of the contact. A
            // positive markOffset shifts both outward, and markHeight lifts them off the ground.
            // Points are stored in the strip's local space.
            leftPoint = curMarkTr->inverseTransformPoint(c - side * (w * 0.5f) * (t - markOffset * f) + n * markHeight);
            rightPoint = curMarkTr->inverseTransformPoint(c + side * (w * 0.5f) * (t + markOffset * f) + n * markHeight);
        }
        m_isActiveSmokeParticle = true;
    } else if (creatingMark) {
        EndMark();
        // Must follow EndMark, which sets continueMark for a grounded wheel; otherwise the next
        // slide would be joined to this one across the gap.
        continueMark = false;
        m_isActiveSmokeParticle = false;
    }
    if (creatingMark) {
        if (curEdge < usedMarkLength()) {
            UpdateMark(dt);
        } else {
            EndMark();
        }
    }
}

void TireMarkMaker::StartMark() {
    creatingMark = true;
    TireMark* mark = TireMark::take();
    curMark = mark;
    curMarkTr = mark->transform();
    engine::Transform* ground = wheel ? wheel->contactTr.get() : nullptr;
    // Parented to the ground under the wheel so the strip moves with it.
    curMarkTr->setParent(ground, false);
    curMarkTr->setLocalPosition(engine::Vector3(0.0f));
    curMarkTr->setLocalRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    curMarkTr->setLocalScale(engine::Vector3(1.0f));
    if (auto* renderer = mark->getComponent<engine::MeshRenderer>()) {
        std::shared_ptr<engine::Material> material = defaultMarkMaterial ? defaultMarkMaterial : stockMarkMaterial();
        if (renderer->sharedMaterials().empty() || renderer->sharedMaterials().front() != material) renderer->setSharedMaterial(material);
    }
    mesh = mark->mesh;
    const auto n = static_cast<size_t>(usedMarkLength());
    verts.assign(2 * n, engine::Vector3(0.0f));
    tris.assign(3 * n, 0u);
    uvs.assign(2 * n, engine::Vector2(0.0f));
    colors.assign(2 * n, engine::Color::white());
    // Starts on the previous strip's last edge and adds the first quad. Without a predecessor that
    // quad's indices stay 0, so nothing is drawn from the unset first two vertices.
    if (continueMark) {
        verts[0] = leftPointPrev;
        verts[1] = rightPointPrev;
        const uint32_t first[6] = {0, 3, 1, 0, 2, 3};
        std::copy(std::begin(first), std::end(first), tris.begin());
    }
    uvs[0] = {0.0f, 0.0f};
    uvs[1] = {1.0f, 0.0f};
    uvs[2] = {0.0f, 1.0f};
    uvs[3] = {1.0f, 1.0f};
    colors[0].a = 0.0f;
    colors[1].a = 0.0f;
    curEdge = 2;
    gapDelay = markGap;
    if (mesh) {
        mesh->assignVertices(verts);
        mesh->assignUv(uvs);
        mesh->assignColors(colors);
        mesh->assignTriangles(tris);
    }
}

// Gathers the unused vertices on the live edge with zero alpha, so their triangles have no area
// and do not stretch to old positions.
void TireMarkMaker::collapseTail(int32_t from) {
    for (size_t i = static_cast<size_t>(from); i < verts.size(); ++i) {
        verts[i] = (i % 2 == 0) ? leftPoint : rightPoint;
        colors[i].a = 0.0f;
    }
}

void TireMarkMaker::UpdateMark(float dt) {
    if (!mesh) return;
    // While the delay runs, the current edge follows the wheel; once it reaches 0, that edge stays
    // put and a new one begins. With markGap 0.1 and frames of 0.04, a new edge comes every fourth
    // call.
    if (gapDelay <= 0.0f) {
        const float slide = wheel && wheel->sliding ? 1.0f : 0.0f;
        const float strength = std::min(std::abs(std::abs(slide) >= std::abs(continuousSlide) ? slide : continuousSlide), 1.0f);
        const int32_t length = usedMarkLength();
        // Tested before curEdge advances. For length 20, edges 4 and 6 get alpha 0, edges 8 to 18
        // a random 0.7 to 1 times the strength, and edge 20 gets 0 again.
        const float alpha = (curEdge > 5 && curEdge < length - 2) ? PresentationRandom::range(0.7f * strength, strength) : 0.0f;
        gapDelay = markGap;
        curEdge += 2;
        const auto e = static_cast<size_t>(curEdge);
        verts[e] = leftPoint;
        verts[e + 1] = rightPoint;
        collapseTail(curEdge + 2);
        const size_t last = tris.size() - 1;
        // At the final edge e equals the used length n, so indices 3n to 3n + 2 would pass the end
        // of the 3n entries; min() redirects them to the last slot.
        auto put = [&](size_t at, size_t value) { tris[std::min(at, last)] = static_cast<uint32_t>(value); };
        // Two triangles for the quad from edge e to e + 2, wound like the first quad in StartMark.
        // It has no area until the next edge moves away.
        put(3 * e - 3, e);
        put(3 * e - 2, e + 3);
        put(3 * e - 1, e + 1);
        put(3 * e, e);
        put(3 * e + 1, e + 2);
        put(3 * e + 2, e + 3);
        uvs[e] = {0.0f, static_cast<float>(e) * 0.5f};
        uvs[e + 1] = {1.0f, static_cast<float>(e) * 0.5f};
        colors[e] = engine::Color(1.0f, 1.0f, 1.0f, alpha);
        colors[e + 1] = engine::Color(1.0f, 1.0f, 1.0f, alpha);
        mesh->assignVertices(verts);
        mesh->assignUv(uvs);
        mesh->assignColors(colors);
        mesh->assignTriangles(tris);
    } else {
        gapDelay = std::max(gapDelay - dt, 0.0f);
        const auto e = static_cast<size_t>(curEdge);
        verts[e] = leftPoint;
        verts[e + 1] = rightPoint;
        for (size_t i = e + 2; i < verts.size(); ++i) verts[i] = (i % 2 == 0) ? leftPoint : rightPoint;
        mesh->assignVertices(verts);
    }
    // The vertices have moved, so the old bounds no longer enclose the strip.
    mesh->recalculateBounds();
    if (calculateNormals || calculateTangents) mesh->recalculateNormals();
}

void TireMarkMaker::EndMark() {
    creatingMark = false;
    const auto n = static_cast<double>(verts.size());
    // There are twice as many vertices as the used length, so length 20 gives 40 vertices and
    // indices 20 and 21. They hold the final edge, or collapsed copies of the live one if the
    // strip ended early, and so mark where it stopped.
    const auto left = static_cast<size_t>(std::nearbyint(n * 0.5));
    const auto right = static_cast<size_t>(std::nearbyint(n * 0.5 + 1.0));
    if (right < verts.size()) {
        leftPointPrev = verts[left];
        rightPointPrev = verts[right];
    }
    continueMark = wheel && wheel->grounded;
    if (TireMark* mark = curMark.get()) {
        // Replaces the negative lifetime and so starts the strip's own countdown. It also needs
        // its own colours, because the maker's buffer is reused for the next strip.
        mark->lifeTime = lifeTime;
        mark->fadeRate = fadeRate;
        mark->colors.assign(colors.begin(), colors.end());
    }
    mesh = nullptr;
    curMark = nullptr;
    curMarkTr = nullptr;
}

void TireMarkMaker::onDestroy() {
    // Without this, an open strip would keep its negative lifetime and never fade or return to the
    // pool.
    if (creatingMark) EndMark();
}

}  // namespace DrovaneKartPhysics
