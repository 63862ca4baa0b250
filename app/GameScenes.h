#pragma once
// The game's scenes, as code. The first scene ("Initialize") holds the services, which keep
// themselves across scene changes, the start-up object and the scene's roots; the start-up
// then changes to "Lobby" under the start loading screen.

#include "engine/storage/PreferenceStore.h"

#include <memory>

class InitializeApp;

namespace GameSceneName {
inline constexpr const char* Initialize = "Initialize";
inline constexpr const char* Lobby = "Lobby";
}  // namespace GameSceneName

// Registers the scenes and the loading-screen templates.
void registerGameScenes();

// What the process does before its first frame: the audio service reads from the asset
// folder, `preferences` becomes the shared preference store, the scenes and templates are
// registered and the first scene is loaded. Gives the start-up object of the first scene.
InitializeApp* startApp(std::unique_ptr<engine::PreferenceStore> preferences);
