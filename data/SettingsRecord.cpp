#include "data/SettingsRecord.h"

#include "foundation/Logx.h"

#include "engine/core/Runtime.h"
#include "engine/scene/Resources.h"

using KorvaneHelper::Logx;

namespace settings_detail {

std::string assetPath(std::string_view name) {
    std::string path = "Settings/";
    path.append(name);
    return path;
}

std::optional<std::string> loadAssetText(const std::string& path) {
    const std::shared_ptr<engine::TextAsset> asset = engine::Resources::load<engine::TextAsset>(path);
    if (!asset) {
        if (Logx::isActive()) Logx::error("Failed to load settings {0}", path);
        return std::nullopt;
    }
    return asset->text();
}

std::optional<KorvaneHelper::Json> parseQuietly(std::string_view text) {
    return KorvaneHelper::JsonHelper::tryParse(text);
}

void reportInvalid(const std::string& path) {
    if (Logx::isActive()) Logx::error("Failed to read settings {0}: the defaults are used", path);
}

void addResetHook(void (*drop)()) { engine::Runtime::instance().addResetHook(drop); }

}  // namespace settings_detail
