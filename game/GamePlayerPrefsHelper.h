#pragma once
// The game's preference service: the foundation's typed preferences, plus the preference part
// of the cloud-save blob (CloudData).
//
//   const std::optional<std::string> prefs = GamePlayerPrefsHelper::getInstance()->getCloudData(dbCrypto);
//   GamePlayerPrefsHelper::getInstance()->setCloudData(blob.prefs, dbCrypto);
//
// A restore reads the whole text before it writes anything: a text that does not decipher or
// does not parse changes no preference (and is logged). A restore that must check several
// parts first parses with parseCloudData and writes later with applyCloudData; inside an open
// PlayerPrefsHelper::Batch those writes join the batch and reach the disk at its commit.
//
// A restore changes the stored preferences only; the option objects keep their values until
// the next start.

#include "foundation/Crypto.h"
#include "foundation/Fields.h"
#include "foundation/PlayerPrefsHelper.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class GamePlayerPrefsHelper : public KorvaneHelper::PlayerPrefsHelper {
public:
    // The preferences that travel with the cloud save, as JSON by field name in this order.
    // Note the field AutoGpgGameCentreLogin against its preference key "AutoGpgGameCenterLogin",
    // and the misspelt GrahpicQualityLevel. A key absent from a blob keeps the value given
    // here, which is the value of a preference absent from the store (flags on, numbers 0).
    struct CloudData : BaseCloudData {
        int32_t GrahpicQualityLevel = 0;
        int32_t LoadingGuideImageId = 0;
        int32_t SpeedUnit = 0;

        CloudData() {
            AutoGpgGameCentreLogin = true;
            Bgm = true;
            Sfx = true;
            Vibration = true;
        }

        bool operator==(const CloudData&) const = default;

        KH_FIELDS_WITH_BASE(CloudData, BaseCloudData, GrahpicQualityLevel, LoadingGuideImageId, SpeedUnit)
    };

    using PlayerPrefsHelper::getCloudData;
    using PlayerPrefsHelper::setCloudData;

    // The registered preference service when it is the game's; nullptr otherwise (logged).
    static GamePlayerPrefsHelper* getInstance();

    // The JSON of readCloudData(), enciphered with `crypto` when that pair is not empty.
    std::optional<std::string> getCloudData(const KorvaneHelper::Crypto& crypto) override;
    // parseCloudData, then applyCloudData; a text that fails to parse writes nothing.
    void setCloudData(std::string_view text, const KorvaneHelper::Crypto& crypto) override;

    // The preferences as they are stored now.
    static CloudData readCloudData();
    // The record of a blob text (deciphered with `crypto` when that pair is not empty); none,
    // logged, for a text that is empty, does not decipher or is not the record's JSON. Writes
    // nothing.
    static std::optional<CloudData> parseCloudData(std::string_view text, const KorvaneHelper::Crypto& crypto);
    // Writes the four flags (1 or 0, saving after each), then "GrahpicQualityLevel",
    // "LoadingGuideImageId" and "SpeedUnit". Language is not written.
    static void applyCloudData(const CloudData& cloudData);
};
