// Entity records: JSON by field name (base fields first) with null strings and the nested saved
// car, peer payloads refused when a value is out of range, and the entity's identity.
#include "kart/entity/Entity.h"

#include "foundation/JsonHelper.h"
#include "foundation/Logx.h"

#include "engine/core/GameObject.h"

#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

#include <string>

namespace kart_tests {
namespace {

using KorvaneHelper::JsonHelper;

// The tests write entity records to JSON with JsonHelper::toJson, read them back through
// fromPeerJson and hand the results to an Entity. Reading yields an optional: empty for a refused
// record, which also leaves an error in the log for the test to look up. The fixture raises the
// log level after the base set-up, and racingCar() supplies the filled record shared by the round
// trip and the identity test. Entities come from records alone, so a null has to survive both the
// JSON and initialize() to show up as an empty uuid.
class EntityRecordsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::All);
    }

    // Leaves userName unset on purpose, so that the record also carries a null string through the
    // round trip.
    static RacingCarData racingCar() {
        RacingCarData data;
        data.id = 101;
        data.uuid = "car-uuid";
        data.uuid4 = "car-uuid4";
        data.suid = 3;
        data.resourceId = 11001;
        data.modelId = 7;
        data.entityType = eEntity::RacingCar;
        data.scene = 5;
        data.lanePosition = -2.5f;
        data.roadDrivingDirection = eRoadDrivingDirection::Backward;
        data.isMultiPlay = true;
        // The car is held by shared pointer, so copies of this record share one LocalCar; setting
        // the pointer to null in a copy leaves the original's car alone.
        data.localCar = std::make_shared<LocalCar>();
        data.localCar->carType(eLocalCar::Rival);
        data.localCar->oil(4);
        data.startPositionOffsetY = 12.0f;
        data.aiBattleDifficultyId = 2;
        data.correctionSpeedPercent = 0.15f;
        return data;
    }
};

TEST_F(EntityRecordsTest, ARacingCarRecordRoundTripsEveryFieldWithTheNestedCarAndANullUserName) {
    const RacingCarData data = racingCar();
    const std::string json = JsonHelper::toJson(data);
    // rfind with start position 0 can match nowhere but at the front, so this is a "starts with"
    // check. Enumerations appear as numbers: RacingCar as 1, Backward as 2. The prefix stops at
    // the opening brace of localCar, which leaves the layout of the nested car unpinned here.
    EXPECT_EQ(json.rfind("{\"id\":101,\"uuid\":\"car-uuid\",\"uuid4\":\"car-uuid4\",\"suid\":3,\"resourceId\":11001,"
                         "\"modelId\":7,\"entityType\":1,\"scene\":5,\"lanePosition\":-2.5,\"roadDrivingDirection\":2,"
                         "\"isMultiPlay\":true,\"localCar\":{",
                         0),
              0u)
        << json;
    // The closing brace in the searched text makes userName the last field of its object.
    EXPECT_NE(json.find("\"userName\":null}"), std::string::npos) << json;

    const std::optional<RacingCarData> back = RacingCarData::fromPeerJson(json);
    // An assertion rather than an expectation: the lines below dereference the optional, which is
    // undefined when it is empty.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, 101);
    EXPECT_EQ(back->uuid, "car-uuid");
    EXPECT_EQ(back->uuid4, "car-uuid4");
    EXPECT_EQ(back->suid, 3);
    EXPECT_EQ(back->resourceId, 11001);
    EXPECT_EQ(back->modelId, 7);
    EXPECT_EQ(back->entityType, eEntity::RacingCar);
    EXPECT_EQ(back->scene, 5);
    EXPECT_FLOAT_EQ(back->lanePosition, -2.5f);
    EXPECT_EQ(back->roadDrivingDirection, eRoadDrivingDirection::Backward);
    EXPECT_TRUE(back->isMultiPlay);
    ASSERT_NE(back->localCar, nullptr);
    // The cars are compared by their JSON because the pointers differ after reading; this covers
    // oil as well, which has no check of its own.
    EXPECT_EQ(JsonHelper::toJson(*back->localCar), JsonHelper::toJson(*data.localCar));
    EXPECT_EQ(back->localCar->carType(), eLocalCar::Rival);
    EXPECT_FLOAT_EQ(back->startPositionOffsetY, 12.0f);
    EXPECT_EQ(back->aiBattleDifficultyId, 2);
    EXPECT_FLOAT_EQ(back->correctionSpeedPercent, 0.15f);
    EXPECT_FALSE(back->userName.has_value());
    // Writing the parsed record again must give the same text, which also shows that a float such
    // as 0.15 keeps its digits.
    EXPECT_EQ(JsonHelper::toJson(*back), json);

    // Swaps the two optional parts: here the name is present and the car is null, the reverse of
    // the record above.
    RacingCarData named = data;
    named.userName = "Rider";
    named.localCar = nullptr;
    const auto namedBack = RacingCarData::fromPeerJson(JsonHelper::toJson(named));
    ASSERT_TRUE(namedBack);
    EXPECT_EQ(namedBack->userName, "Rider");
    EXPECT_EQ(namedBack->localCar, nullptr) << "a display car's null saved car";
}

TEST_F(EntityRecordsTest, ATrafficRecordWithANullUuidAndItsStats) {
    // The uuids, modelId, scene, direction and isMultiPlay stay at their defaults, so the expected
    // text also pins those: null, null, 0, 0, 1 and false.
    NormalBotData data;
    data.id = 4;
    data.suid = 9;
    data.resourceId = 18001;
    data.entityType = eEntity::NormalBot;
    data.lanePosition = 2.0f;
    data.speed = 55.5f;
    data.acceleration = 3.0f;
    data.corner = 1.5f;
    data.nitro = 0.25f;
    data.nodeId = 120;
    data.lane = 2;
    const std::string json = JsonHelper::toJson(data);
    // The whole text is compared, so field order and number format count too: a whole float keeps
    // its decimal, as in 2.0.
    EXPECT_EQ(json,
              "{\"id\":4,\"uuid\":null,\"uuid4\":null,\"suid\":9,\"resourceId\":18001,\"modelId\":0,\"entityType\":2,"
              "\"scene\":0,\"lanePosition\":2.0,\"roadDrivingDirection\":1,\"isMultiPlay\":false,\"speed\":55.5,"
              "\"acceleration\":3.0,\"corner\":1.5,\"nitro\":0.25,\"nodeId\":120,\"lane\":2}");
    const auto back = NormalBotData::fromPeerJson(json);
    ASSERT_TRUE(back);
    // A JSON null comes back as an empty optional, not as an empty string.
    EXPECT_FALSE(back->uuid.has_value());
    EXPECT_FALSE(back->uuid4.has_value());
    EXPECT_FLOAT_EQ(back->speed, 55.5f);
    EXPECT_EQ(back->nodeId, 120);
    EXPECT_EQ(back->lane, 2);

    // The entity is fed the parsed record rather than the original, so the null uuid has passed
    // through both steps.
    Entity* entity = engine::GameObject::create("Traffic")->addComponent<Entity>();
    entity->initialize(*back);
    EXPECT_FALSE(entity->uuid().has_value()) << "a traffic car's uuid stays null";
    EXPECT_EQ(entity->id(), 4);
    EXPECT_EQ(entity->suid(), 9);
    EXPECT_EQ(entity->entityType(), eEntity::NormalBot);
}

TEST_F(EntityRecordsTest, APeerRecordWithAnEnumerationOutOfRangeOrANumberNotFiniteIsRefused) {
    // isPlayer picks the record type to parse, RacingCarData or NormalBotData; error is the text
    // expected after the "record: " part of the log line.
    struct Case {
        const char* name;
        bool isPlayer;
        std::string json;
        const char* error;
    };
    // 1e39 is beyond a float's range: it reads as infinity.
    const Case cases[] = {
        {"entity type 3", true, R"({"entityType":3})", "entityType 3 is out of range"},
        {"entity type -1", false, R"({"entityType":-1})", "entityType -1 is out of range"},
        {"direction 0", true, R"({"roadDrivingDirection":0})", "roadDrivingDirection 0 is out of range"},
        {"direction 3", false, R"({"roadDrivingDirection":3})", "roadDrivingDirection 3 is out of range"},
        {"scene 7", true, R"({"scene":7})", "scene 7 is out of range"},
        {"car type 9", true, R"({"localCar":{"m_carType":9}})", "localCar.m_carType 9 is out of range"},
        {"infinite lane", true, R"({"lanePosition":1e39})", "lanePosition is not a finite number"},
        {"infinite offset", true, R"({"startPositionOffsetY":-1e39})", "startPositionOffsetY is not a finite number"},
        {"infinite speed", false, R"({"speed":1e39})", "speed is not a finite number"},
        {"infinite nitro", false, R"({"nitro":1e39})", "nitro is not a finite number"},
        {"not JSON", true, "{\"id\":", "it is not a record of its kind"},
        {"a string id", false, R"({"id":"four"})", "it is not a record of its kind"},
    };
    for (const Case& c : cases) {
        // Without this, a case that logged nothing could pass on the line of the case before it.
        clearLogs();
        const bool made = c.isPlayer ? RacingCarData::fromPeerJson(c.json).has_value()
                                     : NormalBotData::fromPeerJson(c.json).has_value();
        EXPECT_FALSE(made) << c.name;
        const std::vector<std::string> errors = logsOf(engine::LogType::Error);
        // Ends the test when nothing was logged, since back() on an empty vector is undefined.
        ASSERT_FALSE(errors.empty()) << c.name;
        const std::string call = c.isPlayer ? "\"initPlayer\"" : "\"initBot\"";
        // Searches inside the line, so a prefix added by the logger does no harm. The first case
        // looks for: Refused the "initPlayer" record: entityType 3 is out of range.
        EXPECT_NE(errors.back().find("Refused the " + call + " record: " + c.error), std::string::npos)
            << c.name << ": " << errors.back();
    }
    // This also shows that the one-key records above fail because of their key and not because the
    // rest is missing.
    EXPECT_TRUE(RacingCarData::fromPeerJson("{}").has_value()) << "absent keys keep the defaults";
}

TEST_F(EntityRecordsTest, TheEntityKeepsItsIdentityButNeitherResourceNorModelId) {
    engine::GameObject* object = engine::GameObject::create("Car");
    Entity* entity = object->addComponent<Entity>();
    const RacingCarData data = racingCar();
    entity->initialize(data);
    EXPECT_EQ(entity->id(), 101);
    EXPECT_EQ(entity->uuid(), "car-uuid");
    EXPECT_EQ(entity->uuid4(), "car-uuid4");
    EXPECT_EQ(entity->suid(), 3);
    EXPECT_EQ(entity->entityType(), eEntity::RacingCar);
    // A base record without uuids or suid goes to the same entity, so anything left over from the
    // first record would show: uuid must go from "car-uuid" to empty and suid from 3 to 0.
    EntityData display;
    display.id = 5;
    display.entityType = eEntity::RacingCar;
    entity->initialize(display);
    EXPECT_FALSE(entity->uuid().has_value()) << "the next record overwrites every identity field";
    EXPECT_EQ(entity->suid(), 0);
}

}  // namespace
}  // namespace kart_tests
