#pragma once
// The game's object tags; each tag's text is its member's name.

#include <cstdint>
#include <string_view>

enum class eTag : int32_t {
    MiniMapCamera = 5,
    RacingCar = 6,
    NormalBot = 7,
    RaceObject = 9,
};

constexpr std::string_view eTagName(eTag tag) {
    switch (tag) {
        case eTag::MiniMapCamera: return "MiniMapCamera";
        case eTag::RacingCar: return "RacingCar";
        case eTag::NormalBot: return "NormalBot";
        case eTag::RaceObject: return "RaceObject";
    }
    return "";
}
