#pragma once
// The room service's own connection settings, the text asset "Platform/RoomService":
//
//   {"appId": "kart", "serverUrl": "", "sendRate": 15}
//
// - appId: keeps this game's rooms apart from other apps' on a shared server (1 to 64 bytes).
// - serverUrl: "ws://HOST:PORT[/path]" of a room server; empty for no server (the game then
//   plays offline in a room hub of its own).
// - sendRate: transform states sent a second, above 0 and at most kMaxSendRate.
//
// Absent keys keep these defaults and unknown keys are ignored; anything else wrong is a
// failure with one line saying what.

#include "foundation/Fields.h"

#include <optional>
#include <string>
#include <string_view>

struct RoomServiceSettings {
    static constexpr const char* kAssetPath = "Platform/RoomService";
    static constexpr double kMaxSendRate = 60.0;
    static constexpr size_t kMaxAppIdBytes = 64;

    std::string appId = "kart";
    std::string serverUrl;
    double sendRate = 15.0;

    KH_FIELDS(RoomServiceSettings, appId, serverUrl, sendRate)

    // The settings in `json`; none after putting what is wrong with them in `failure`.
    static std::optional<RoomServiceSettings> parse(std::string_view json, std::string& failure);
    // The settings of the asset; none (with `failure`) when it is missing or not valid.
    static std::optional<RoomServiceSettings> load(std::string& failure);
    // What is wrong with these settings; empty when nothing.
    std::string check() const;
};
