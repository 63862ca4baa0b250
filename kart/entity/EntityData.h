#pragma once
// The records an entity is set up from: one plain record per kind, each extending the one
// above it, written to and read from JSON by field name (base fields first). In a league race
// they travel between devices as the payloads of the remote calls "initPlayer" (a racing car)
// and "initBot" (a traffic car); fromPeerJson reads such a payload and refuses one whose
// enumerations are out of range or whose numbers are not finite.
//
//   RacingCarData data;
//   data.localCar = car;                                          // null for a display car
//   const std::string payload = KorvaneHelper::JsonHelper::toJson(data);
//   std::optional<RacingCarData> back = RacingCarData::fromPeerJson(payload);

#include "server/records/LocalCar.h"

#include "data/RaceEnums.h"

#include "foundation/Fields.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The kind of an entity.
enum class eEntity : int32_t { None = 0, RacingCar = 1, NormalBot = 2 };

class EntityData {
public:
    virtual ~EntityData() = default;

    // The first problem of the record's values (an enumeration out of range, a number that is
    // not finite), or the empty text.
    virtual std::string findInvalidValue() const;

    int32_t id = 0;                     // car id, or the traffic-car row id
    std::optional<std::string> uuid;    // the saved car's id; none for traffic and display cars
    std::optional<std::string> uuid4;   // the saved car's second id
    int32_t suid = 0;                   // race instance id; 0 outside a race
    int32_t resourceId = 0;             // the template the entity is popped from
    int32_t modelId = 0;
    eEntity entityType = eEntity::None;

    KH_FIELDS(EntityData, id, uuid, uuid4, suid, resourceId, modelId, entityType)
};

class CarData : public EntityData {
public:
    std::string findInvalidValue() const override;

    int32_t scene = 0;  // the scene number: 5 Race, 4 CarAssemble, 3 Lobby, 0 not set
    float lanePosition = 0.0f;
    eRoadDrivingDirection roadDrivingDirection = eRoadDrivingDirection::Forward;
    bool isMultiPlay = false;

    KH_FIELDS_WITH_BASE(CarData, EntityData, scene, lanePosition, roadDrivingDirection, isMultiPlay)
};

class RacingCarData : public CarData {
public:
    std::string findInvalidValue() const override;
    // The "initPlayer" payload; none (logged) when it is not such a record or a value is invalid.
    static std::optional<RacingCarData> fromPeerJson(std::string_view json);

    std::shared_ptr<LocalCar> localCar;  // the car's saved state; null for a display car
    float startPositionOffsetY = 0.0f;
    int32_t aiBattleDifficultyId = 0;
    float correctionSpeedPercent = 0.0f;
    std::optional<std::string> userName;  // the name over a league car; none otherwise

    KH_FIELDS_WITH_BASE(RacingCarData, CarData, localCar, startPositionOffsetY, aiBattleDifficultyId,
                        correctionSpeedPercent, userName)
};

class NormalBotData : public CarData {
public:
    std::string findInvalidValue() const override;
    // The "initBot" payload; none (logged) when it is not such a record or a value is invalid.
    static std::optional<NormalBotData> fromPeerJson(std::string_view json);

    float speed = 0.0f;
    float acceleration = 0.0f;
    float corner = 0.0f;
    float nitro = 0.0f;
    int32_t nodeId = 0;
    int32_t lane = 0;

    KH_FIELDS_WITH_BASE(NormalBotData, CarData, speed, acceleration, corner, nitro, nodeId, lane)
};
