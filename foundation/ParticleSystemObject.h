#pragma once
// Plays, stops and removes the particle systems of an object tree together.
//
//   auto* fx = engine::Templates::instantiate("Effect/Smash")->getComponent<ParticleSystemObject>();
//   fx->play();
//   fx->stop(true);   // off its parent, systems stopped, object gone 2 s later

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/ParticleSystem.h"

#include <vector>

namespace KorvaneHelper {

class ParticleSystemObject : public engine::Component {
public:
    // ---- settings ----
    bool m_isAutoDestroy = false;
    float m_stopAndDestroyWaitTime = 2.0f;

    // The largest duration plus start lifetime of the systems; the lowest float (the most
    // negative) when there are none.
    float getMaxDuration() const;
    // When getMaxDuration() is above 0, the object is destroyed that many seconds later.
    void setAutoDestroy();
    void play();
    // Clears and plays every system again.
    void restart();
    // Detaches the object to the scene root and stops every system; with `isDestroy`, destroys
    // the object m_stopAndDestroyWaitTime seconds later.
    void stop(bool isDestroy);
    void destroy();

    size_t systemCount() const { return m_ps.size(); }

protected:
    void awake() override;
    void start() override;

private:
    std::vector<engine::Ref<engine::ParticleSystem>> m_ps;
};

}  // namespace KorvaneHelper
