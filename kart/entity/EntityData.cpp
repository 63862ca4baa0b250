/*
 * Checks entity records before they are used. Each findInvalidValue runs its base's check first
 * and returns the first problem as text, so an empty text means the whole chain passed. Both
 * fromPeerJson functions go through one template that parses, then validates, and logs the reason
 * for a refusal under the remote call's name.
 */
#include "kart/entity/EntityData.h"

#include "foundation/JsonHelper.h"
#include "foundation/Logx.h"

#include <cmath>

using KorvaneHelper::JsonHelper;
using KorvaneHelper::Logx;

namespace {

// The highest scene number (Restart).
constexpr int32_t kLastScene = 6;

std::string notFinite(const char* field) { return std::string(field) + " is not a finite number"; }

// Gives, for a scene of 9, "scene 9 is out of range".
std::string outOfRange(const char* field, int64_t value) {
    return std::string(field) + " " + std::to_string(value) + " is out of range";
}

// T must be readable by JsonHelper and have findInvalidValue. Parsing comes first because the
// value checks need a complete record.
template <class T>
std::optional<T> readPeerRecord(std::string_view json, const char* call) {
    std::optional<T> record = JsonHelper::fromJson<T>(json);
    if (!record) {
        Logx::error("Refused the \"{0}\" record: it is not a record of its kind", call);
        return std::nullopt;
    }
    const std::string problem = record->findInvalidValue();
    if (!problem.empty()) {
        Logx::error("Refused the \"{0}\" record: {1}", call, problem);
        return std::nullopt;
    }
    return record;
}

}  // namespace

std::string EntityData::findInvalidValue() const {
    const auto type = static_cast<int32_t>(entityType);
    // Relies on the kinds running without gaps from None to NormalBot; a kind added after
    // NormalBot is refused until this bound moves. None itself passes.
    if (type < 0 || type > static_cast<int32_t>(eEntity::NormalBot)) return outOfRange("entityType", type);
    return {};
}

std::string CarData::findInvalidValue() const {
    std::string problem = EntityData::findInvalidValue();
    if (!problem.empty()) return problem;
    // Scenes 0 to 6 pass, so an unset scene is valid.
    if (scene < 0 || scene > kLastScene) return outOfRange("scene", scene);
    if (!std::isfinite(lanePosition)) return notFinite("lanePosition");
    const auto dir = static_cast<int32_t>(roadDrivingDirection);
    // Compared with the two named directions, so this test does not depend on their numbers.
    if (roadDrivingDirection != eRoadDrivingDirection::Forward && roadDrivingDirection != eRoadDrivingDirection::Backward) {
        return outOfRange("roadDrivingDirection", dir);
    }
    return {};
}

std::string RacingCarData::findInvalidValue() const {
    std::string problem = CarData::findInvalidValue();
    if (!problem.empty()) return problem;
    if (!std::isfinite(startPositionOffsetY)) return notFinite("startPositionOffsetY");
    if (!std::isfinite(correctionSpeedPercent)) return notFinite("correctionSpeedPercent");
    if (localCar) {
        const auto carType = static_cast<int32_t>(localCar->carType());
        // Extra has to stay the highest car type for this bound to hold.
        if (carType < 0 || carType > static_cast<int32_t>(eLocalCar::Extra)) return outOfRange("localCar.m_carType", carType);
    }
    return {};
}

std::optional<RacingCarData> RacingCarData::fromPeerJson(std::string_view json) {
    return readPeerRecord<RacingCarData>(json, "initPlayer");
}

std::string NormalBotData::findInvalidValue() const {
    std::string problem = CarData::findInvalidValue();
    if (!problem.empty()) return problem;
    // Refuses NaN and both infinities, which would spread through later arithmetic; negative
    // values pass. nodeId and lane are not checked here.
    if (!std::isfinite(speed)) return notFinite("speed");
    if (!std::isfinite(acceleration)) return notFinite("acceleration");
    if (!std::isfinite(corner)) return notFinite("corner");
    if (!std::isfinite(nitro)) return notFinite("nitro");
    return {};
}

std::optional<NormalBotData> NormalBotData::fromPeerJson(std::string_view json) {
    return readPeerRecord<NormalBotData>(json, "initBot");
}
