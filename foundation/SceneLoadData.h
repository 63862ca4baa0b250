#pragma once
// What a scene change loads: the main scene, an optional additive scene, and what the teardown
// before it does. The game derives its records from SceneLoadData to carry the state the new
// scene begins in.

#include <string>

namespace KorvaneHelper {

struct SceneLoadConfig {
    // Collect garbage after the old scene's roots are disposed.
    bool isCollectGC = true;
    // Release the assets nothing references any more, and wait until that is done.
    bool isUnloadUnUsedAssets = true;

    static SceneLoadConfig Default() { return {true, true}; }
};

class SceneLoadData {
public:
    SceneLoadData() = default;
    SceneLoadData(std::string sceneName_, std::string additiveSceneName_ = {})
        : sceneName(std::move(sceneName_)), additiveSceneName(std::move(additiveSceneName_)) {}
    virtual ~SceneLoadData() = default;

    SceneLoadConfig config = SceneLoadConfig::Default();
    std::string sceneName;
    // Empty: no additive scene.
    std::string additiveSceneName;
};

}  // namespace KorvaneHelper
