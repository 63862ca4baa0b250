#pragma once
// The cipher key pairs, read from the settings asset "Settings/AESSettings" (see
// SettingsRecord.h): `table` deciphers the data tables at start-up, `db` enciphers the saved
// player databases and the cloud-save data. An empty pair means plain text.
//
//   const KorvaneHelper::Crypto& tablePair = AESSettings::instance().table;
//
// The pairs exist only in the shipped asset. They are secrets: nothing here logs or shows
// them, and a fault in the asset is reported by its path alone.

#include "data/SettingsRecord.h"

#include "foundation/Settings.h"

#include <string_view>

class AESSettings : public KorvaneHelper::BaseAESSettings, public SettingsRecord<AESSettings> {
public:
    static constexpr std::string_view kSettingsName = "AESSettings";
    static constexpr bool kHoldsSecrets = true;

    KH_FIELDS_WITH_BASE(AESSettings, KorvaneHelper::BaseAESSettings)
};
