/*
 * Picks the one figure of a race record that belongs to a mission type, as a number or as text.
 * The text is made from the number, so a new mission type needs a case in both switches; otherwise
 * it gives 0 and "0".
 */
#include "server/records/LocalRaceRecord.h"

#include "foundation/StringFormat.h"

float LocalRaceRecord::getValue(eMission missionType) const {
    switch (missionType) {
        case eMission::Drift: return driftLength;
        case eMission::StartPerfect: return startRpmResult == eStartRpmResult::Perfect ? 1.0f : 0.0f;
        // Relies on Miss being ordered below the better results of the enum.
        case eMission::StartGoodOver: return startRpmResult > eStartRpmResult::Miss ? 1.0f : 0.0f;
        case eMission::AirTime: return inTheAirTime;
        // The plain number of collisions, so 0 stands for a race without one.
        case eMission::PerfectDrive: return static_cast<float>(collisionCount);
        case eMission::Boost: return boostLength;
        case eMission::PowerBoost: return static_cast<float>(powerBoostCount);
        case eMission::DestroyNormalBot: return static_cast<float>(normalBotDestroyCount);
        case eMission::GetNitro: return static_cast<float>(getNitroCount);
        case eMission::UseBoostPan: return static_cast<float>(useBoostPanCount);
        default: return 0.0f;
    }
}

std::string LocalRaceRecord::getValueText(eMission missionType) const {
    using KorvaneHelper::StringFormat;
    switch (missionType) {
        case eMission::Drift:
        case eMission::AirTime:
        case eMission::Boost:
            return StringFormat::format("{0:0.0}", getValue(missionType));
        case eMission::StartPerfect:
        case eMission::StartGoodOver:
        case eMission::PerfectDrive:
        case eMission::PowerBoost:
        case eMission::DestroyNormalBot:
        case eMission::GetNitro:
        case eMission::UseBoostPan:
            // These values are counts or 0 and 1, so the cast has no fraction to cut off.
            return std::to_string(static_cast<int32_t>(getValue(missionType)));
        default:
            return "0";
    }
}
