#pragma once
// The listener: the component that stands for the player's ears (on the main camera), and the
// global volume and pause of everything heard. Pausing the listener holds every source where
// it is without changing its own state; isPlaying() stays as it was.

#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Component {
public:
    // 0 to 1; scales every source.
    static float volume();
    static void setVolume(float volume);
    static bool pause();
    static void setPause(bool paused);
};

}  // namespace engine
