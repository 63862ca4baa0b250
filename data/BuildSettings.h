#pragma once
// The build's scene list, read from the settings asset "Settings/BuildSettings" (see
// SettingsRecord.h). Nothing in the game reads it.

#include "data/SettingsRecord.h"

#include "foundation/Settings.h"

#include <string_view>

class BuildSettings : public KorvaneHelper::BaseBuildSettings, public SettingsRecord<BuildSettings> {
public:
    static constexpr std::string_view kSettingsName = "BuildSettings";

    KH_FIELDS_WITH_BASE(BuildSettings, KorvaneHelper::BaseBuildSettings)
};
