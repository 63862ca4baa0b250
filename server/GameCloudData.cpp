/*
 * Builds the cloud data parser for the game, giving it callbacks that write the player's saved
 * data as JSON and read it back.
 */
#include "server/GameCloudData.h"

#include "data/AESSettings.h"
#include "game/GamePlayerPrefsHelper.h"

#include "foundation/JsonHelper.h"
#include "foundation/SystemHelper.h"

KorvaneHelper::CloudDataParser makeGameCloudDataParser(KorvaneHelper::LocalServer& server, const KorvaneHelper::Crypto& crypto) {
    KorvaneHelper::CloudDataParser::PrefsPart prefs;
    prefs.pack = [](const KorvaneHelper::Crypto& pair) -> std::optional<std::string> {
        return KorvaneHelper::JsonHelper::toJson(GamePlayerPrefsHelper::readCloudData(), pair);
    };
    // Parsing and applying are separate steps: text that fails to parse yields an empty function
    // and changes nothing, while the returned function holds its own copy of the record.
    prefs.prepare = [](std::string_view text, const KorvaneHelper::Crypto& pair) -> std::function<void()> {
        std::optional<GamePlayerPrefsHelper::CloudData> data = GamePlayerPrefsHelper::parseCloudData(text, pair);
        if (!data) return {};
        return [record = *data] { GamePlayerPrefsHelper::applyCloudData(record); };
    };
    return KorvaneHelper::CloudDataParser(server, std::move(prefs), crypto, KorvaneHelper::SystemHelper::platform().version);
}

// Uses the db key pair from the settings.
KorvaneHelper::CloudDataParser makeGameCloudDataParser(KorvaneHelper::LocalServer& server) {
    return makeGameCloudDataParser(server, AESSettings::instance().db);
}
