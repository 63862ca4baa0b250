// The shipped settings in assets/Settings: each loads with no unknown or malformed field, and
// their values make the game playable and every helper safe.
#include "data/AESSettings.h"
#include "data/AdSettings.h"
#include "data/BuildSettings.h"
#include "data/DebugSettings.h"
#include "data/GameSettings.h"
#include "data/MultiplayerSettings.h"

#include "foundation/AES.h"

#include "engine/scene/Resources.h"
#include "tests/foundation/FoundationTest.h"

#include <cmath>
#include <string>
#include <vector>

using engine::Color;
using KorvaneHelper::Json;
using KorvaneHelper::JsonHelper;

namespace {

// Checks the settings records against the JSON assets they are loaded from. One half reads an
// asset again as raw JSON, turns the loaded record back into JSON, and walks the two together to
// list keys the record does not know. The other half reads the loaded records and tests their
// values: colours, curves, start grids, car AI flags, key pairs and release switches. The fixture
// supplies the raw document and the captured log, while the comparison helpers are free functions
// that return or report what they find.
class ShippedSettingsTest : public foundation_tests::FoundationTest {
protected:
    // The shipped asset's document (the asset folder is the project's own).
    static Json shippedDocument(const std::string& path) {
        const auto asset = engine::Resources::load<engine::TextAsset>(path);
        if (!asset) return Json();
        // A missing asset and text that does not parse both end as a null Json, so callers must
        // check is_object() before they trust the result.
        return JsonHelper::parse(asset->text()).value_or(Json());
    }
};

// The places of the keys in `file` that the record's own JSON (`record`) does not have, at any
// depth. Lists are compared entry by entry, so a key inside an entry counts too.
void collectUnknownKeys(const Json& file, const Json& record, const std::string& place, std::vector<std::string>& out) {
    // The walk goes one way: keys the record has and the file omits are not reported. Scalars end
    // the recursion without their values being compared.
    if (file.is_object()) {
        if (!record.is_object()) {
            out.push_back(place + " is an object, the record's field is not");
            return;
        }
        for (const auto& [key, value] : file.items()) {
            const auto it = record.find(key);
            if (it == record.end()) {
                // An unknown key is reported once, by its own path, and nothing beneath it is
                // visited.
                out.push_back(place + "." + key);
            } else {
                collectUnknownKeys(value, *it, place + "." + key, out);
            }
        }
    } else if (file.is_array()) {
        // Equal sizes are required before the loop below, because it uses the same index into both
        // lists.
        if (!record.is_array() || record.size() != file.size()) {
            out.push_back(place + " is a list of another size");
            return;
        }
        for (size_t i = 0; i < file.size(); ++i) collectUnknownKeys(file[i], record[i], place + "[" + std::to_string(i) + "]", out);
    }
}

template <class T>
std::vector<std::string> unknownKeysOf(const Json& file, const T& record) {
    std::vector<std::string> unknown;
    // The starting place is empty, so a top-level key is reported with a leading dot, as in
    // ".m_typo".
    collectUnknownKeys(file, JsonHelper::toNode(record), "", unknown);
    return unknown;
}

template <class T>
void expectShippedAssetLoadsCleanly() {
    const T& record = T::instance();
    EXPECT_TRUE(T::isAssetLoaded()) << T::assetPath();
    // The asset is read here rather than through shippedDocument, which is a protected member of
    // the fixture and out of reach for a free function.
    const Json file = [] {
        const auto asset = engine::Resources::load<engine::TextAsset>(T::assetPath());
        return asset ? JsonHelper::parse(asset->text()).value_or(Json()) : Json();
    }();
    // Without this stop a null document would pass, since the walk finds no keys in it. The
    // assertion leaves only this helper, so the caller still goes on to the next record type.
    ASSERT_TRUE(file.is_object()) << T::assetPath();
    for (const std::string& key : unknownKeysOf(file, record)) ADD_FAILURE() << T::assetPath() << ": unknown field " << key;
}

TEST_F(ShippedSettingsTest, EveryShippedAssetLoadsWithNoUnknownOrMalformedField) {
    expectShippedAssetLoadsCleanly<GameSettings>();
    expectShippedAssetLoadsCleanly<DebugSettings>();
    expectShippedAssetLoadsCleanly<AESSettings>();
    expectShippedAssetLoadsCleanly<AdSettings>();
    expectShippedAssetLoadsCleanly<BuildSettings>();
    expectShippedAssetLoadsCleanly<MultiplayerSettings>();
    // Nothing was reported while reading them (a malformed field would be).
    const std::vector<std::string> errors = logsOf(engine::LogType::Error);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ShippedSettingsTest, TheUnknownFieldCheckCatchesAMisspeltKey) {
    Json file = shippedDocument("Settings/GameSettings");
    ASSERT_TRUE(file.is_object());
    // The untouched document must give no unknown keys, so that the list compared at the end holds
    // only the three planted below.
    EXPECT_TRUE(unknownKeysOf(file, GameSettings::instance()).empty());

    // The planted keys cover three depths: inside nested objects, inside a list entry, and at the
    // top level.
    file["m_race"]["boost"]["maxBoostAmont"] = 12;
    file["m_carAI"]["goal"]["steer"]["nextNodeOffsets"][0]["ofset"] = 2;
    file["m_typo"] = Json::object();
    const auto record = JsonHelper::fromNode<GameSettings>(file);
    ASSERT_TRUE(record.has_value()) << "unknown keys do not stop the load, so only this check sees them";
    // Vectors compare in order, so the expected list follows the order in which the walk meets the
    // keys: m_race, then m_carAI, then the added m_typo.
    EXPECT_EQ(unknownKeysOf(file, *record),
              (std::vector<std::string>{".m_race.boost.maxBoostAmont", ".m_carAI.goal.steer.nextNodeOffsets[0].ofset", ".m_typo"}));
}

TEST_F(ShippedSettingsTest, TheGameSettingsMakeTheGamePlayable) {
    const GameSettings& s = GameSettings::instance();
    ASSERT_TRUE(GameSettings::isAssetLoaded());

    // Quality levels: the entry of level n is entry n.
    const auto& qualities = s.graphic().autoQualities;
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(qualities.empty());
    for (size_t i = 0; i < qualities.size(); ++i) {
        EXPECT_EQ(qualities[i].qualityLevel, static_cast<int32_t>(i));
        EXPECT_GT(qualities[i].raceFarClipPlane, 0);
    }

    // Grade colours for every grade of parts (D..S) and of cars (C..S).
    EXPECT_EQ(s.item().gradeBgColors.size(), 5u);
    EXPECT_EQ(s.item().gradeGlowColors.size(), 5u);
    std::vector<Color> seen;
    for (int32_t grade = 1; grade <= 5; ++grade) seen.push_back(s.item().getGradeBgColor(eItem::Parts, grade));
    // Only neighbouring grades are compared. seen[0] holds grade 1, so i = 1 compares grades 1 and
    // 2, which is why the message prints i and i + 1.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]) << "grades " << i << " and " << i + 1 << " look alike";
    // Cars and parts number their grades differently: car grade 3 must share the colour of part
    // grade 2.
    EXPECT_EQ(s.item().getGradeBgColor(eItem::Car, 3), s.item().getGradeBgColor(eItem::Parts, 2));
    EXPECT_FALSE(s.upgrade().partsLevelColors.empty());
    EXPECT_FALSE(s.lobby().recommendRankColors.empty());
    EXPECT_NE(s.lobby().getRecommendRankColor(100, 200), s.lobby().getRecommendRankColor(900, 100))
        << "a car far below the recommended rank shows differently from one above it";

    // Acceleration for every car grade, and the curves the race needs.
    const auto& acceleration = s.race().formula.acceleration;
    for (eCarGrade grade : {eCarGrade::C, eCarGrade::B, eCarGrade::A, eCarGrade::S}) {
        bool found = false;
        // The search stops at the first entry for the grade, so a later duplicate is not examined.
        for (const auto& entry : acceleration.gradeAccelerations) {
            if (entry.maxCarGrade == grade) {
                found = true;
                EXPECT_GT(entry.acceleration, 0.0f);
                break;
            }
        }
        EXPECT_TRUE(found) << "no acceleration for car grade " << static_cast<int>(grade);
    }
    const KorvaneHelper::AnimationCurve* curves[] = {&acceleration.accelerationCurve,
                                                     &s.race().formula.uiSpeedExpression.racingConverter,
                                                     &s.race().racingCar.engineSfx.startRpmCurve};
    for (const auto* curve : curves) {
        ASSERT_FALSE(curve->isEmpty());
        // Samples run from 0 to 1 in steps of 0.05, both ends included.
        for (int i = 0; i <= 20; ++i) {
            const float value = curve->evaluate(static_cast<float>(i) / 20.0f);
            EXPECT_TRUE(std::isfinite(value) && value >= 0.0f && value <= 1.0f) << value;
        }
    }
    EXPECT_GT(acceleration.accelerationCurve.evaluate(0.0f), 0.0f) << "the ramp starts moving the car at once";
    EXPECT_EQ(acceleration.accelerationCurve.evaluate(1.0f), 1.0f) << "the ramp ends at the full acceleration";

    // A start grid for every car count from 1 to 8 (and the league room's capacity).
    const auto& grid = s.race().startPositions;
    ASSERT_GE(grid.size(), 8u);
    // The cast makes a negative capacity a huge number, which fails here instead of passing.
    ASSERT_GE(grid.size(), static_cast<size_t>(MultiplayerSettings::instance().MaxPlayersInRoom()));
    for (size_t count = 1; count <= grid.size(); ++count) {
        const auto& lanes = grid[count - 1].LanePositions;
        // The layout for n cars is entry n - 1. It may list more lanes than cars, but only the
        // first n are checked, and this assertion keeps their indexes in range.
        ASSERT_GE(lanes.size(), count) << count << " cars";
        for (size_t i = 0; i < count; ++i) {
            EXPECT_LE(std::fabs(lanes[i].laneRatioX), 1.0f);
            EXPECT_GE(lanes[i].offsetY, 0.0f);
            // Starting j below i compares each pair once. Slots overlap only when both coordinates
            // are exactly equal, so cars may share a lane at different offsets.
            for (size_t j = 0; j < i; ++j) {
                EXPECT_FALSE(lanes[i].laneRatioX == lanes[j].laneRatioX && lanes[i].offsetY == lanes[j].offsetY)
                    << count << " cars: slots " << j << " and " << i << " overlap";
            }
        }
    }

    // The computer cars drive themselves; the player's car is the player's.
    const auto& enemy = s.carAI().getActive(false);
    const auto& player = s.carAI().getActive(true);
    EXPECT_TRUE(enemy.isStartRpm && enemy.isSteer && enemy.isChangeLane && enemy.isControlSpeed && enemy.isBooster);
    // The player's check also includes isChangeLaneTest, which the check on the computer cars
    // leaves open.
    EXPECT_FALSE(player.isStartRpm || player.isSteer || player.isChangeLane || player.isChangeLaneTest ||
                 player.isControlSpeed || player.isBooster);

    // Every speed rate has a look-ahead entry.
    for (int i = 0; i <= 20; ++i) {
        const float rate = static_cast<float>(i) / 20.0f;
        bool held = false;
        // One entry whose range contains the rate is enough, and ranges may overlap.
        for (const auto& entry : s.carAI().goal.steer.nextNodeOffsets) held = held || entry.speedRate.isIn(rate);
        EXPECT_TRUE(held) << rate;
    }

    // The camera sets are authored, not left at one default for all three.
    const Json file = shippedDocument("Settings/GameSettings");
    for (const char* set : {"countDownData", "racingData", "finishData", "boosterEffect"}) {
        EXPECT_TRUE(file["m_race"]["kartCamera"].contains(set)) << set;
    }
    const auto& camera = s.race().kartCamera;
    EXPECT_NE(JsonHelper::toNode(camera.countDownData), JsonHelper::toNode(camera.finishData));
}

TEST_F(ShippedSettingsTest, TheKeyPairsAreGeneratedAndWork) {
    const AESSettings& aes = AESSettings::instance();
    ASSERT_TRUE(AESSettings::isAssetLoaded());
    // The checks name no key: a failure must not print one.
    const KorvaneHelper::Crypto* pairs[] = {&aes.table, &aes.db};
    for (const auto* pair : pairs) {
        // Stops before an empty pair reaches the cipher. Both pairs then go through a full round
        // trip, encoding and decoding with the same arguments.
        ASSERT_FALSE(pair->isEmpty());
        const std::string cipher = KorvaneHelper::AES::Encode("{\"probe\":1}", *pair, true);
        EXPECT_FALSE(cipher.empty()) << "the pair is a valid IV and key";
        // Comparing inside EXPECT_TRUE keeps the decoded text out of a failure message, which
        // EXPECT_EQ would print.
        EXPECT_TRUE(KorvaneHelper::AES::Decode(cipher, *pair, true) == "{\"probe\":1}");
    }
    // Sharing just one half, the IV or the key, is enough to fail.
    EXPECT_FALSE(aes.table.iv == aes.db.iv || aes.table.key == aes.db.key) << "two different pairs";
}

TEST_F(ShippedSettingsTest, TheOtherRecordsShipForARelease) {
    const DebugSettings& debug = DebugSettings::instance();
    EXPECT_FALSE(debug.isDebug());
    EXPECT_EQ(debug.language(), KorvaneHelper::eLanguage::En);
    EXPECT_EQ(debug.m_log.level, KorvaneHelper::Logx::eLevel::Off);

    const MultiplayerSettings& multi = MultiplayerSettings::instance();
    EXPECT_GE(multi.MaxPlayersInRoom(), 2) << "a league room holds the player and at least one other car";
    // The limit matches the start grids, which are required for up to 8 cars.
    EXPECT_LE(multi.MaxPlayersInRoom(), 8);
    // Equal bounds are allowed and give a fixed searching time.
    EXPECT_GE(multi.room().searchingTime.max, multi.room().searchingTime.min);

    // For these two records only the load flag is checked here, not their values.
    EXPECT_TRUE(AdSettings::isAssetLoaded());
    EXPECT_TRUE(BuildSettings::isAssetLoaded());
}

}  // namespace
