/*
 * Forwards the static volume and pause calls to the one AudioSystem, whose setters take the audio
 * lock; no listener component has to exist.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace engine {

float AudioListener::volume() { return AudioSystem::instance().listener().volume; }

void AudioListener::setVolume(float volume) { AudioSystem::instance().setListenerVolume(volume); }

bool AudioListener::pause() { return AudioSystem::instance().listener().paused; }

void AudioListener::setPause(bool paused) { AudioSystem::instance().setListenerPaused(paused); }

}  // namespace engine
