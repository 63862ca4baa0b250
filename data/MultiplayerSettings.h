/*
 * Holds the tunable values of league play as plain data with defaults. The base class carries the
 * server list, ping display, room size and position-sync values; the derived class adds the label
 * and waiting-room groups and ties the whole to its settings record. Accessors return the stored
 * values unchecked, and only the waiting-room totals are computed.
 */
#pragma once
// The league settings, read from the settings asset "Settings/MultiplayerSettings" (see
// SettingsRecord.h). The game reads the room capacity (MaxPlayersInRoom), the name labels
// above league cars and the waiting-room times.

#include "data/SettingsRecord.h"

#include "foundation/Fields.h"
#include "foundation/MinMax.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The base of the multiplayer settings record. Sprites are resource paths (empty: none).
class BaseMultiplayerSettings {
public:
    struct ServerName {
        std::string m_ServerCaption;
        std::string m_ServerToken;

        const std::string& ServerCaption() const { return m_ServerCaption; }
        const std::string& ServerToken() const { return m_ServerToken; }

        KH_FIELDS(ServerName, m_ServerCaption, m_ServerToken)
    };

    // Empty by default, so without entries from the asset there is no server to list.
    std::vector<ServerName> m_Servers;
    float m_PingUpdateSettings = 1.0f;
    std::string m_BadPingSprite;
    std::string m_MediumPingSprite;
    std::string m_GoodPingSprite;
    std::string m_VeryGoodPingSprite;
    // The three limits run downward, 150, 100, 50, as a lower ping is better. There are four
    // sprites but no limit for the bad one.
    int32_t m_MediumPing = 150;
    int32_t m_GoodPing = 100;
    int32_t m_VeryGoodPing = 50;
    // The default 4 means the player and 3 others. A uint8_t holds at most 255, and subtracting 1
    // is done in int, so a 0 would give −1, not 255.
    uint8_t m_MaxPlayersInRoom = 4;
    float m_WaitOtherPlayersTime = 3.0f;
    int32_t m_SecondsToEndGame = 20;
    // Position and rotation have separate factors; by default the fast pair is three times the
    // slow one.
    float m_SlowPosSyncLerp = 0.1f;
    float m_SlowRotSyncLerp = 0.1f;
    float m_FastPosSyncLerp = 0.3f;
    float m_FastRotSyncLerp = 0.3f;
    // The defaults keep the fast-sync distance below the teleport distance, 2 against 5. Keep that
    // order when tuning, as the class does not check it.
    float m_DistanceFastSync = 2.0f;
    float m_DistanceTeleport = 5.0f;

    const std::vector<ServerName>& Servers() const { return m_Servers; }
    float PingUpdateSettings() const { return m_PingUpdateSettings; }
    const std::string& BadPingSprite() const { return m_BadPingSprite; }
    const std::string& MediumPingSprite() const { return m_MediumPingSprite; }
    const std::string& GoodPingSprite() const { return m_GoodPingSprite; }
    const std::string& VeryGoodPingSprite() const { return m_VeryGoodPingSprite; }
    int32_t MediumPing() const { return m_MediumPing; }
    int32_t GoodPing() const { return m_GoodPing; }
    int32_t VeryGoodPing() const { return m_VeryGoodPing; }
    // The size of a league room: the player and MaxPlayersInRoom − 1 other cars.
    uint8_t MaxPlayersInRoom() const { return m_MaxPlayersInRoom; }
    float WaitOtherPlayersTime() const { return m_WaitOtherPlayersTime; }
    int32_t SecondsToEndGame() const { return m_SecondsToEndGame; }
    float SlowPosSyncLerp() const { return m_SlowPosSyncLerp; }
    float SlowRotSyncLerp() const { return m_SlowRotSyncLerp; }
    float FastPosSyncLerp() const { return m_FastPosSyncLerp; }
    float FastRotSyncLerp() const { return m_FastRotSyncLerp; }
    float DistanceFastSync() const { return m_DistanceFastSync; }
    float DistanceTeleport() const { return m_DistanceTeleport; }

    // The field list is written by hand, so a field added above has to be added here too.
    KH_FIELDS(BaseMultiplayerSettings, m_Servers, m_PingUpdateSettings, m_BadPingSprite, m_MediumPingSprite,
              m_GoodPingSprite, m_VeryGoodPingSprite, m_MediumPing, m_GoodPing, m_VeryGoodPing, m_MaxPlayersInRoom,
              m_WaitOtherPlayersTime, m_SecondsToEndGame, m_SlowPosSyncLerp, m_SlowRotSyncLerp, m_FastPosSyncLerp,
              m_FastRotSyncLerp, m_DistanceFastSync, m_DistanceTeleport)
};

// Passes itself to SettingsRecord as the template argument, so the record base knows the concrete
// type.
class MultiplayerSettings : public BaseMultiplayerSettings, public SettingsRecord<MultiplayerSettings> {
public:
    static constexpr std::string_view kSettingsName = "MultiplayerSettings";

    // The name labels above league cars.
    struct MultiName {
        float showSqrtDistance = 500.0f;
        float fadeInOutTime = 0.2f;
        float updateTime = 0.3f;

        KH_FIELDS(MultiName, showSqrtDistance, fadeInOutTime, updateTime)
    };

    // The league waiting room, in seconds.
    struct Room {
        // A range, not a fixed time: getTotalTime draws from it on each call, so two calls can
        // differ. Keep the first result where one wait must stay consistent.
        KorvaneHelper::iMinMax searchingTime{3, 10};
        int32_t matchCompleteTime = 2;
        int32_t readyTime = 5;

        // A fresh draw of searchingTime (ends included) + matchCompleteTime + readyTime.
        int32_t getTotalTime() const;
        // matchCompleteTime + readyTime.
        int32_t getTotalMatchCompleteTime() const { return matchCompleteTime + readyTime; }

        KH_FIELDS(Room, searchingTime, matchCompleteTime, readyTime)
    };

    MultiName m_multiName;
    Room m_room;

    const MultiName& multiName() const { return m_multiName; }
    const Room& room() const { return m_room; }

    KH_FIELDS_WITH_BASE(MultiplayerSettings, BaseMultiplayerSettings, m_multiName, m_room)
};
