#include "foundation/ResourceHelper.h"

namespace KorvaneHelper {

void ResourceHelper::reportNotFound(std::string_view resPath) { Logx::error("Failed loadObject(), {0} is not found", resPath); }

void ResourceHelper::startAsyncLoad(std::string resPath, std::shared_ptr<engine::ResourceRequest> request, AssetCallback callback) {
    startRoutine(coAsyncLoad(std::move(resPath), std::move(request), std::move(callback)));
}

engine::Routine ResourceHelper::coAsyncLoad(std::string resPath, std::shared_ptr<engine::ResourceRequest> request, AssetCallback callback) {
    while (!request->isDone()) co_await engine::wait::nextFrame();
    const std::shared_ptr<engine::Asset>& asset = request->asset();
    if (asset) {
        // A load of the same path that finished first keeps its entry.
        m_resourcePools.try_emplace(resPath, asset);
    } else {
        reportNotFound(resPath);
    }
    callback(asset);
}

}  // namespace KorvaneHelper
