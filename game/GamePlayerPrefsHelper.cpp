/*
 * Turns the stored preferences into the cloud text and back. Saving goes from readCloudData to
 * JsonHelper::toJson; restoring goes from parseCloudData to applyCloudData, so the whole text has
 * been read before the first preference is written.
 */
#include "game/GamePlayerPrefsHelper.h"

#include "foundation/AES.h"
#include "foundation/JsonHelper.h"
#include "foundation/Logx.h"
#include "foundation/PlayerPrefsKey.h"

using KorvaneHelper::Crypto;
using KorvaneHelper::JsonHelper;
using KorvaneHelper::Logx;
using KorvaneHelper::PlayerPrefsKey;

GamePlayerPrefsHelper* GamePlayerPrefsHelper::getInstance() {
    PlayerPrefsHelper* service = PlayerPrefsHelper::instance();
    if (!service) return nullptr;
    // The cast separates two null results: no service at all returns above without a log, a
    // service of another type is logged.
    auto* game = dynamic_cast<GamePlayerPrefsHelper*>(service);
    if (!game && Logx::isActive()) Logx::error("The preference service is not the game's");
    return game;
}

std::optional<std::string> GamePlayerPrefsHelper::getCloudData(const Crypto& crypto) {
    return JsonHelper::toJson(readCloudData(), crypto);
}

void GamePlayerPrefsHelper::setCloudData(std::string_view text, const Crypto& crypto) {
    if (const std::optional<CloudData> cloudData = parseCloudData(text, crypto)) applyCloudData(*cloudData);
}

GamePlayerPrefsHelper::CloudData GamePlayerPrefsHelper::readCloudData() {
    CloudData cloudData;
    // The cast to the base record selects the inherited overload, which fills the base fields; the
    // game's own three follow.
    PlayerPrefsHelper::getCloudData(static_cast<BaseCloudData&>(cloudData));
    // Set after the base call, so the blob carries false here whatever that call left in the
    // field.
    cloudData.Language = false;
    cloudData.GrahpicQualityLevel = getInt(PlayerPrefsKey::GrahpicQualityLevel, 0);
    cloudData.LoadingGuideImageId = getInt(PlayerPrefsKey::LoadingGuideImageId, 0);
    cloudData.SpeedUnit = getInt(PlayerPrefsKey::SpeedUnit, 0);
    return cloudData;
}

std::optional<GamePlayerPrefsHelper::CloudData> GamePlayerPrefsHelper::parseCloudData(std::string_view text,
                                                                                      const Crypto& crypto) {
    if (text.empty()) {
        if (Logx::isActive()) Logx::error("Cloud preferences are empty; nothing restored");
        return std::nullopt;
    }
    // Declared outside the block because `text` becomes a view of it; a string local to the block
    // would be gone when fromJson reads the view.
    std::string plain;
    if (!crypto.isEmpty()) {
        plain = KorvaneHelper::AES::Decode(text, crypto, true);
        // An empty result is the sign of failure, so a blob that deciphers to an empty text is
        // refused as well.
        if (plain.empty()) {
            if (Logx::isActive()) Logx::error("Cloud preferences do not decipher with the key pair; nothing restored");
            return std::nullopt;
        }
        text = plain;
    }
    std::optional<CloudData> cloudData = JsonHelper::fromJson<CloudData>(text);
    if (!cloudData && Logx::isActive()) Logx::error("Cloud preferences are not readable; nothing restored");
    return cloudData;
}

void GamePlayerPrefsHelper::applyCloudData(const CloudData& cloudData) {
    PlayerPrefsHelper::setCloudData(static_cast<const BaseCloudData&>(cloudData));
    setInt(PlayerPrefsKey::GrahpicQualityLevel, cloudData.GrahpicQualityLevel);
    setInt(PlayerPrefsKey::LoadingGuideImageId, cloudData.LoadingGuideImageId);
    setInt(PlayerPrefsKey::SpeedUnit, cloudData.SpeedUnit);
}
