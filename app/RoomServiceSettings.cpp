/*
 * Turns the room service's JSON text into a checked record, or into a one-line reason for refusing
 * it. load fetches the asset's text and passes it to parse, which builds the record and runs check
 * on it, so a returned record has passed both.
 */
#include "app/RoomServiceSettings.h"

#include "data/HeldReadMessages.h"

#include "foundation/JsonHelper.h"

#include "engine/platform/room/NetRoomClient.h"
#include "engine/scene/Resources.h"

#include <cmath>
#include <memory>

std::string RoomServiceSettings::check() const {
    if (appId.empty() || appId.size() > kMaxAppIdBytes) {
        return "appId must be 1 to " + std::to_string(kMaxAppIdBytes) + " bytes long";
    }
    engine::NetRoomClient::Endpoint endpoint;
    // The parsed endpoint is dropped; only whether the URL parses matters here.
    if (!serverUrl.empty() && !engine::NetRoomClient::parseUrl(serverUrl, endpoint)) {
        return "serverUrl \"" + serverUrl + "\" is not ws://HOST:PORT[/path]";
    }
    // NaN compares false with both bounds, so it needs the isfinite test.
    if (!std::isfinite(sendRate) || sendRate <= 0.0 || sendRate > kMaxSendRate) {
        return "sendRate must be above 0 and at most " + std::to_string(static_cast<int>(kMaxSendRate));
    }
    return {};
}

std::optional<RoomServiceSettings> RoomServiceSettings::parse(std::string_view json, std::string& failure) {
    std::optional<RoomServiceSettings> settings;
    std::vector<std::string> errors;
    {
        const HeldReadMessages held;
        settings = KorvaneHelper::JsonHelper::fromJson<RoomServiceSettings>(json);
        // Copied out here because held is gone after this block.
        if (!settings) errors = held.errors();
    }
    if (!settings) {
        failure = "not a valid record";
        // Errors a and b give "not a valid record (a; b)".
        for (size_t i = 0; i < errors.size(); ++i) failure += (i == 0 ? " (" : "; ") + errors[i];
        if (!errors.empty()) failure += ")";
        return std::nullopt;
    }
    // Success also clears any old text in failure.
    failure = settings->check();
    if (!failure.empty()) return std::nullopt;
    return settings;
}

std::optional<RoomServiceSettings> RoomServiceSettings::load(std::string& failure) {
    const std::shared_ptr<engine::TextAsset> asset = engine::Resources::load<engine::TextAsset>(kAssetPath);
    if (!asset) {
        failure = std::string("Failed to load the room service settings ") + kAssetPath + ": no such asset";
        return std::nullopt;
    }
    std::optional<RoomServiceSettings> settings = parse(asset->text(), failure);
    if (!settings) failure = std::string("Failed to read the room service settings ") + kAssetPath + ": " + failure;
    return settings;
}
