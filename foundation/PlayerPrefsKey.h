#pragma once
// The preference keys shared by the library and the game. Some are misspelt on purpose: they
// are the keys already in players' stores.

#include <string_view>

namespace KorvaneHelper {

struct PlayerPrefsKey {
    PlayerPrefsKey() = delete;

    // Integers.
    static constexpr std::string_view GrahpicQualityLevel = "GrahpicQualityLevel";
    static constexpr std::string_view LoadingGuideImageId = "LoadingGuideImageId";
    static constexpr std::string_view SpeedUnit = "SpeedUnit";
    // Flags (1 on, 0 off).
    static constexpr std::string_view AutoGpgGameCenterLogin = "AutoGpgGameCenterLogin";
    static constexpr std::string_view Bgm = "Bgm";
    static constexpr std::string_view Sfx = "sfx";
    static constexpr std::string_view Vibration = "Vibration";
};

}  // namespace KorvaneHelper
