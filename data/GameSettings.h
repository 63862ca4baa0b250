/*
 * Declares one large settings record as a tree of plain nested structs, each with its defaults
 * written in place. Code reaches a value by asking the record for a section through a const getter
 * and then reading fields directly, or by calling a small helper where a list entry or a variant
 * has to be chosen. Each struct ends in a field list that names its members, so a struct and its
 * list have to change together. Several struct names occur in more than one section, and the
 * enclosing struct decides which one is meant.
 */
#pragma once
// The game's tuning values, one section per part of the game, read from the settings asset
// "Settings/GameSettings" (see SettingsRecord.h for how, SettingsJson.h for the value forms).
// The values below are the defaults of a fresh record; the shipped values are the asset's.
//
//   const GameSettings& settings = GameSettings::instance();
//   float fade = settings.race().intro.fadeOutTime;
//   engine::Color glow = settings.item().getGradeGlowColor(eItem::Parts, 5);
//
// Lists are empty and curves empty by default. The helpers that pick an entry of a list by a
// grade, a level or an index never read outside the list: where none fits they give the
// fallback written beside them (white for a colour, the default entry for a record).

#include "data/IKart.h"
#include "data/ItemEnums.h"
#include "data/SettingsJson.h"
#include "data/SettingsRecord.h"

#include "foundation/AnimationCurve.h"
#include "foundation/MinMax.h"
#include "foundation/Settings.h"

#include "engine/core/Types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Passes itself to SettingsRecord as the template argument, so that base can work with this
// concrete type, while the other base brings in the settings shared through the foundation.
class GameSettings : public KorvaneHelper::BaseGameSettings, public SettingsRecord<GameSettings> {
public:
    // Equals the last part of the asset path given above, so renaming the asset means changing
    // this too.
    static constexpr std::string_view kSettingsName = "GameSettings";

    using Color = engine::Color;
    using Vector2 = engine::Vector2;
    using Vector3 = engine::Vector3;
    using AnimationCurve = KorvaneHelper::AnimationCurve;
    using fMinMax = KorvaneHelper::fMinMax;
    using iMinMax = KorvaneHelper::iMinMax;

    // The address getter returns a reference to one of the two strings held here, so it stays
    // valid only as long as this record does and shows a later change to the string.
    struct Game {
        std::string tutorialYoutubeKrUrl;
        std::string tutorialYoutubeEnUrl;
        int32_t reviewStageId = 3;

        // The Kr address while the game language is Kr, the En address for every other one.
        const std::string& getTutorialYoutubeUrl() const;

        // Names each member of the struct. A field added above has to be added here as well, or
        // whatever works from this list will not know it.
        KH_FIELDS(Game, tutorialYoutubeKrUrl, tutorialYoutubeEnUrl, reviewStageId)
    };

    // Quality entries are chosen by their position in the list. With three entries, level 1 gives
    // the second, level 7 the third and level −2 the first.
    struct Graphic {
        struct AutoQuality {
            // Not compared by getAutoQuality, which goes by position alone. Keep the list ordered
            // by level from 0, or this number and the entry chosen for it drift apart.
            int32_t qualityLevel = -1;
            // The three minimums are plain data here: getAutoQuality does not test them, so a
            // caller that wants them respected has to compare them itself.
            int32_t minApiLevel = -1;
            int32_t minSystemMemory = -1;
            int32_t minGraphicMemory = -1;
            int32_t raceFarClipPlane = 2000;

            KH_FIELDS(AutoQuality, qualityLevel, minApiLevel, minSystemMemory, minGraphicMemory, raceFarClipPlane)
        };

        // An empty list is allowed: the getter then answers with a default entry, whose level and
        // minimums are −1 and whose far clip plane is 2000.
        std::vector<AutoQuality> autoQualities;

        // The entry at index qualityLevel (index 0 for a negative level). A level past the
        // end gives the last entry; an empty list gives a default entry.
        const AutoQuality& getAutoQuality(int32_t qualityLevel) const;

        KH_FIELDS(Graphic, autoQualities)
    };

    struct Notification {
        int32_t freeCardPackShopItemId = 90001;

        KH_FIELDS(Notification, freeCardPackShopItemId)
    };

    // Shares its first three fields and their defaults with BezierGainItemEvent, but the two are
    // separate records, so tuning one leaves the other as it was.
    struct RadialGainItemEvent {
        float speed = 10.0f;
        int32_t eventCount = 10;
        // A pair kept in the x and y of a vector, 0.1 and 0.3, not in an fMinMax as the ranges
        // further down are.
        Vector2 runDelay{0.1f, 0.3f};
        float radialLength = 1.0f;
        // A unit vector along negative z by default.
        Vector3 radialAxis{0.0f, 0.0f, -1.0f};
        float radialSmoothTime = 0.1f;
        float radialMoveEndWait = 0.5f;

        KH_FIELDS(RadialGainItemEvent, speed, eventCount, runDelay, radialLength, radialAxis, radialSmoothTime,
                  radialMoveEndWait)
    };

    // Replaces the radial fields of the struct above with values for a curve; speed, eventCount
    // and runDelay have to be set again here.
    struct BezierGainItemEvent {
        float speed = 10.0f;
        int32_t eventCount = 10;
        Vector2 runDelay{0.1f, 0.3f};
        int32_t randAngle = 1;
        Vector2 centerCurveScale{0.0f, 5.0f};
        // The default pair lies evenly around the half, 0.1 to either side.
        Vector2 centerPositionRate{0.4f, 0.6f};

        KH_FIELDS(BezierGainItemEvent, speed, eventCount, runDelay, randAngle, centerCurveScale, centerPositionRate)
    };

    // Has one named member per grade instead of a list, so no index shift is needed. The members
    // start white, which is also the answer for an unknown grade, so an unset colour and an
    // unknown grade look the same.
    struct PartsGradeColor {
        Color common = Color::white();
        Color uncommon = Color::white();
        Color rare = Color::white();
        Color epic = Color::white();
        Color legend = Color::white();

        // D common, C uncommon, B rare, A epic, S legend; any other grade white.
        Color getColor(ePartsGrade grade) const;

        KH_FIELDS(PartsGradeColor, common, uncommon, rare, epic, legend)
    };

    // Both colour lists rely on the same index, so a grade must have the same position in each.
    // Part grade B 3 and car grade B 4 both lead to index 2.
    struct Item {
        int32_t maximumMarkedCount = 999;
        // One list for cars and parts alike, indexed D, C, B, A, S.
        std::vector<Color> gradeBgColors;
        // Checked against its own size: when this list is shorter than the background list, only
        // the glow of the missing grades turns white.
        std::vector<Color> gradeGlowColors;

        // The entry at grade − 2 for cars and car cards (car grades C 3 to S 6), at grade − 1
        // for every other kind (grades D 1 to S 5); white when the list has no such entry.
        Color getGradeBgColor(eItem itemType, int32_t grade) const;
        Color getGradeGlowColor(eItem itemType, int32_t grade) const;

        KH_FIELDS(Item, maximumMarkedCount, gradeBgColors, gradeGlowColors)
    };

    struct Upgrade {
        // A fresh entry covers level 0 alone, because both ends of its range are 0 and included.
        struct PartsLevelColor {
            iMinMax levelRange{0, 0};
            Color color = Color::white();

            KH_FIELDS(PartsLevelColor, levelRange, color)
        };

        Color notEnoughCountColor = Color::red();
        Color enoughCountColor = Color::green();
        // Order counts where ranges overlap: with 1 to 5 before 5 to 10, level 5 takes the first
        // colour. The last entry also serves levels that no range holds, such as 11 or 0 here, so
        // it doubles as the fallback.
        std::vector<PartsLevelColor> partsLevelColors;

        // The colour of the first entry whose levelRange holds the level (ends included), else
        // of the last entry; white for an empty list.
        Color getPartsLevelColor(int32_t partsLevel) const;

        KH_FIELDS(Upgrade, notEnoughCountColor, enoughCountColor, partsLevelColors)
    };

    struct Shop {
        int32_t maxCardPackBuyCount = 8;
        int32_t minTokenNumberToShowTokenProduct = 100;

        KH_FIELDS(Shop, maxCardPackBuyCount, minTokenNumberToShowTokenProduct)
    };

    struct Lobby {
        // Zero is a real bound here and only a negative one is open, so a fresh entry matches
        // equal ranks alone.
        struct RecommendRankColor {
            iMinMax diffRange{0, 0};
            Color color = Color::white();

            KH_FIELDS(RecommendRankColor, diffRange, color)
        };

        // With the ranges −1 to 0, 1 to 10 and 11 to −1, a recommended rank of 620 against a car
        // rank of 615 gives d = 5 and the second colour, while a car rank of 600 gives d = 20 and
        // the third. A difference that falls into a gap takes the first colour, so put the one
        // meant as the fallback at the front.
        std::vector<RecommendRankColor> recommendRankColors;

        // With d = recommendRank − carRank: the colour of the first entry with (min < 0 or
        // d ≥ min) and (max < 0 or d ≤ max), a negative bound being open; else the colour of
        // the first entry; white for an empty list.
        Color getRecommendRankColor(int32_t recommendRank, int32_t carRank) const;

        KH_FIELDS(Lobby, recommendRankColors)
    };

    // Collects the race values in nested groups. The nested types come first and the members that
    // hold them stand together at the end, since a member held by value needs its complete type.
    struct Race {
        struct Intro {
            float fadeOutTime = 1.0f;
            float fadeInTime = 1.0f;
            float skipFadeOutWaitTime = 0.5f;
            float countDownWaitTime = 1.0f;

            KH_FIELDS(Intro, fadeOutTime, fadeInTime, skipFadeOutWaitTime, countDownWaitTime)
        };

        struct Finish {
            float endSpeedBoundary = 10.0f;

            KH_FIELDS(Finish, endSpeedBoundary)
        };

        // Not the same type as Formula::Boost further down: this one is reached as race().boost,
        // the other as race().formula.boost.
        struct Boost {
            float startRpmApplyTime = 0.8f;
            float maxBoostAmount = 10.0f;
            float normalToPowerDelay = 1.0f;
            // By default a tenth of maxBoostAmount; keep it no larger than that maximum when
            // tuning either.
            float enableMinAmount = 1.0f;
            float boostReserveLimit = 1.0f;

            KH_FIELDS(Boost, startRpmApplyTime, maxBoostAmount, normalToPowerDelay, enableMinAmount, boostReserveLimit)
        };

        // Holds only the parameters; the calculations that use them are not part of this record.
        // The separate Formula struct near the end of the class carries the rank values.
        struct Formula {
            struct Acceleration {
                // Pairs a car grade with an acceleration. Car grades start at C, which is why the
                // default is C and not a D grade.
                struct GradeAcceleration {
                    eCarGrade maxCarGrade = eCarGrade::C;
                    float acceleration = 0.9f;

                    KH_FIELDS(GradeAcceleration, maxCarGrade, acceleration)
                };

                float maxRecoveryValue = 3.0f;
                float accelerationRecovery = 0.01f;
                // Has no points until the asset supplies them, so its result depends on the asset
                // and not on a default written here.
                AnimationCurve accelerationCurve;
                // No helper in this record selects an entry, so a reader has to search the list
                // and handle an empty one itself.
                std::vector<GradeAcceleration> gradeAccelerations;

                KH_FIELDS(Acceleration, maxRecoveryValue, accelerationRecovery, accelerationCurve, gradeAccelerations)
            };

            struct MaxSpeed {
                float realMaxSpeedWeight = 1.1f;
                float maxSpeedToReverseSpeedWeight = 0.5f;

                KH_FIELDS(MaxSpeed, realMaxSpeedWeight, maxSpeedToReverseSpeedWeight)
            };

            struct Cornering {
                float realMaxDriftAngleWeight = 0.025f;
                float maxDriftAngleToMinDriftAngleWeight = 0.4f;

                KH_FIELDS(Cornering, realMaxDriftAngleWeight, maxDriftAngleToMinDriftAngleWeight)
            };

            // Inside Formula the plain name Boost means this struct, which hides Race::Boost.
            // Moving the member out of Formula would silently change its type.
            struct Boost {
                float realToBoostSpeedAddWeight = 0.19f;
                float boostSpeedAddToDriftBoostAddWeight = 0.4f;
                float cornerStatToDriftBoostAddWeight = 0.3f;
                float boostStatToDriftBoostAddWeight = 0.4f;
                float powerBoostSpeedAddWeight = 0.5f;
                float autoChargeParameter = 0.002f;
                float goodStartBoostWeight = 0.4f;
                float perfectStartBoostWeight = 0.8f;

                KH_FIELDS(Boost, realToBoostSpeedAddWeight, boostSpeedAddToDriftBoostAddWeight,
                          cornerStatToDriftBoostAddWeight, boostStatToDriftBoostAddWeight, powerBoostSpeedAddWeight,
                          autoChargeParameter, goodStartBoostWeight, perfectStartBoostWeight)
            };

            // The two default speeds belong together, 40 against 140, a ratio of 3.5; changing
            // just one of them changes that ratio.
            struct UISpeedExpression {
                float defaultRealSpeed = 40.0f;
                float defaultUISpeed = 140.0f;
                float correctionValue = 6.0f;
                AnimationCurve racingConverter;

                KH_FIELDS(UISpeedExpression, defaultRealSpeed, defaultUISpeed, correctionValue, racingConverter)
            };

            Acceleration acceleration;
            MaxSpeed maxSpeed;
            Cornering cornering;
            Boost boost;
            UISpeedExpression uiSpeedExpression;

            KH_FIELDS(Formula, acceleration, maxSpeed, cornering, boost, uiSpeedExpression)
        };

        // Keeps three sets of the same camera values plus one time value that is common to them.
        struct KartCamera {
            struct Data {
                float initialDist = 3.5f;
                float initialHeight = 1.8f;
                Vector3 smoothOffsetEuler{0.0f, 0.0f, 0.0f};
                float maxVelDist = 0.2f;
                float smoothRate = 10.0f;
                float rotationX = 15.0f;

                KH_FIELDS(Data, initialDist, initialHeight, smoothOffsetEuler, maxVelDist, smoothRate, rotationX)
            };

            struct BoosterEffect {
                float targetFov = 70.0f;
                float startChangeTime = 0.5f;
                float stopChangeTime = 1.0f;

                KH_FIELDS(BoosterEffect, targetFov, startChangeTime, stopChangeTime)
            };

            // The three sets start out identical, so they differ only where the asset gives them
            // different values.
            Data countDownData;
            Data racingData;
            Data finishData;
            BoosterEffect boosterEffect;
            float dataTranslateTime = 1.0f;

            KH_FIELDS(KartCamera, countDownData, racingData, finishData, boosterEffect, dataTranslateTime)
        };

        struct Reset {
            // A float although it is a count, so a fractional value is accepted by the type.
            float flickerCount = 3.0f;
            float flickerTime = 0.1f;
            float checkForwardTime = 3.0f;
            // For a dot product of two directions, 0 means a right angle; a positive value is a
            // narrower angle and a negative one points backwards.
            float invalidForwardDot = 0.0f;
            float minSpeed = 1.0f;
            float checkMinSpeedTime = 3.0f;
            float checkCurrentNodeTime = 3.0f;

            KH_FIELDS(Reset, flickerCount, flickerTime, checkForwardTime, invalidForwardDot, minSpeed, checkMinSpeedTime,
                      checkCurrentNodeTime)
        };

        // The brake smoke has four colours, one for each mix of front or back and terrain or not.
        // Front with a terrain hit gives frontBrakeTerrainSmokeColor. The booster colours and the
        // particle time take no part in that choice.
        struct Effect {
            Color normalBoosterColor = Color::white();
            Color powerBoosterColor = Color::white();
            Color frontBrakeSmokeColor = Color::white();
            Color backBrakeSmokeColor = Color::white();
            Color frontBrakeTerrainSmokeColor = Color::white();
            Color backBrakeTerrainSmokeColor = Color::white();
            float startSmokeParticleTime = 1.5f;

            // The front or back colour by isFront, its terrain variant when isTerrainHit.
            Color getBrakeSmokeColor(bool isFront, bool isTerrainHit) const;

            KH_FIELDS(Effect, normalBoosterColor, powerBoosterColor, frontBrakeSmokeColor, backBrakeSmokeColor,
                      frontBrakeTerrainSmokeColor, backBrakeTerrainSmokeColor, startSmokeParticleTime)
        };

        struct CornerChecker {
            // Between unit vectors a dot product of 0.93 is an angle of about 21.6 degrees, and
            // raising the value means a smaller angle.
            float thresholdDot = 0.93f;
            int32_t nextLinkedCount = 6;

            KH_FIELDS(CornerChecker, thresholdDot, nextLinkedCount)
        };

        struct Road {
            // As radians, 0.9 is about 51.6 degrees; do not enter degrees here.
            float lane0Radian = 0.9f;
            float layerHeightSpacing = 18.0f;

            KH_FIELDS(Road, lane0Radian, layerHeightSpacing)
        };

        // Separate from CarAI::Goal::NormalBot, which holds steering and lane values. A change to
        // these cars may need both places.
        struct NormalBot {
            struct Collision {
                float explosionForce = 20000.0f;
                float upwardsModifier = 5000.0f;

                KH_FIELDS(Collision, explosionForce, upwardsModifier)
            };

            float inputAccel = 0.3f;
            float inputAccelWhenAwayFromPlayer = 0.1f;
            float sqrtDistanceWhenAwayFromPlayer = 30000.0f;
            // A whole number of nodes, unlike the float distances below, so the values cannot be
            // compared directly.
            int32_t destroyDistanceNodeFromPlayer = 10;
            float aliveTime = 30.0f;
            float createDelay = 0.5f;
            float createMinDistanceFromStartNode = 50.0f;
            float visibleDistanceFromPlayer = 200.0f;
            float visibleUpdateTime = 0.1f;
            Collision collision;

            KH_FIELDS(NormalBot, inputAccel, inputAccelWhenAwayFromPlayer, sqrtDistanceWhenAwayFromPlayer,
                      destroyDistanceNodeFromPlayer, aliveTime, createDelay, createMinDistanceFromStartNode,
                      visibleDistanceFromPlayer, visibleUpdateTime, collision)
        };

        struct MiniMap {
            Color playerPinColor = Color::yellow();  // 255, 235, 4
            Color rivalPinColor = Color::green();
            // Components run from 0 to 1 as red, green, blue and alpha, so this is an opaque mid
            // grey; the numbers beside playerPinColor are on the 0 to 255 scale.
            Color extraPinColor{0.5f, 0.5f, 0.5f, 1.0f};

            KH_FIELDS(MiniMap, playerPinColor, rivalPinColor, extraPinColor)
        };

        // Only a time value; the rank formula's numbers are in the other Rank, under the top-level
        // Formula.
        struct Rank {
            float updateTime = 0.5f;

            KH_FIELDS(Rank, updateTime)
        };

        struct RacingCar {
            struct EngineSfx {
                float pitchMultiplier = 0.5f;
                float masterVolume = 0.5f;
                // Empty by default like the acceleration curve, so its shape comes from the asset.
                AnimationCurve startRpmCurve;
                float startRpmDecTime = 3.0f;
                // The default sits between idleRpm 900 and maxRpm 8000 below; keep it in that span
                // when changing any of the three.
                float finishRpm = 1000.0f;
                float finishRpmChangeSpeed = 3000.0f;

                KH_FIELDS(EngineSfx, pitchMultiplier, masterVolume, startRpmCurve, startRpmDecTime, finishRpm,
                          finishRpmChangeSpeed)
            };

            struct Kart {
                float wallFriction = 0.0f;
                float slopeFriction = 0.0f;
                float wallBounceTurnAmount = 0.01f;
                bool oneWheelCastPerFrame = true;

                KH_FIELDS(Kart, wallFriction, slopeFriction, wallBounceTurnAmount, oneWheelCastPerFrame)
            };

            struct SpinOut {
                int32_t maxSpinCount = 3;
                float effTimePerSpinCount = 0.6f;

                KH_FIELDS(SpinOut, maxSpinCount, effTimePerSpinCount)
            };

            float maxRpm = 8000.0f;
            float idleRpm = 900.0f;
            float airDownForceIgnoreTime = 2.0f;
            // Half the width, so the default stands for a car 4.0 wide.
            float halfWidth = 2.0f;
            EngineSfx engineSfx;
            Kart kart;
            SpinOut spinOut;

            KH_FIELDS(RacingCar, maxRpm, idleRpm, airDownForceIgnoreTime, halfWidth, engineSfx, kart, spinOut)
        };

        // One entry per number of cars on the grid (entry n − 1 for n cars), its lane
        // positions in grid order.
        struct StartPosition {
            struct LanePosition {
                // With a half width of 8, a ratio of −0.5 places the car 4 to one side of the
                // centre, and 0 places it in the middle.
                float laneRatioX = 0.0f;  // a signed fraction of the start node's half width
                float offsetY = 0.0f;     // behind the start node, along the road

                KH_FIELDS(LanePosition, laneRatioX, offsetY)
            };

            // The capital initial differs from the other members, and KH_FIELDS below has to spell
            // it the same way.
            std::vector<LanePosition> LanePositions;

            KH_FIELDS(StartPosition, LanePositions)
        };

        struct RoadTrigger {
            int32_t minLastNodeCountCanBeActive = 20;

            KH_FIELDS(RoadTrigger, minLastNodeCountCanBeActive)
        };

        Intro intro;
        Finish finish;
        Boost boost;
        Formula formula;
        KartCamera kartCamera;
        Reset reset;
        Effect effect;
        CornerChecker cornerChecker;
        Road road;
        NormalBot normalBot;
        MiniMap miniMap;
        Rank rank;
        RacingCar racingCar;
        // Four cars use entry 3, which then needs four lane positions. No helper guards this
        // lookup, so the reader has to check both sizes.
        std::vector<StartPosition> startPositions;
        RoadTrigger roadTrigger;
        float notKartCollisionTimeAfterStart = 5.0f;
        float changeLaneWaitTime = 1.0f;

        KH_FIELDS(Race, intro, finish, boost, formula, kartCamera, reset, effect, cornerChecker, road, normalBot, miniMap,
                  rank, racingCar, startPositions, roadTrigger, notKartCollisionTimeAfterStart, changeLaneWaitTime)
    };

    // Reached as formula(), while the driving parameters are under race().formula. The two types
    // share a name but no fields.
    struct Formula {
        struct Rank {
            // An input for trying the formula out while tuning; the game does not read it.
            struct TestStat {
                float accel = 0.0f;
                float cornering = 0.0f;
                float nitro = 0.0f;
                float maxSpeed = 0.0f;

                KH_FIELDS(TestStat, accel, cornering, nitro, maxSpeed)
            };

            // These numbers work together as the constants of one formula, so changing a single
            // one shifts the ranks it produces; compare results over several cars after an edit.
            float rankValue01 = 34.2f;
            float rankValue02 = 34180.824f;
            float accelStatValue = 85.0f;
            float handleStatValue = 100.0f;
            float nitroStatValue = 115.0f;
            float rankValue03 = 1038.173f;
            float rankValue04 = 700.0f;
            float speedMultiValue = 5.2f;
            // Still listed in KH_FIELDS, so it remains part of the record even though it has no
            // effect on play.
            TestStat testStat;

            KH_FIELDS(Rank, rankValue01, rankValue02, accelStatValue, handleStatValue, nitroStatValue, rankValue03,
                      rankValue04, speedMultiValue, testStat)
        };

        Rank rank;

        KH_FIELDS(Formula, rank)
    };

    // Splits the driving AI in two: active says which goals a car receives, and goal holds the
    // numbers those goals work with. Tuning a goal has no effect on a car whose flag for it is
    // off.
    struct CarAI {
        struct Active {
            // Which goals the car AI gives a car: the start-rpm goal at the countdown, the
            // others when racing begins.
            struct Data {
                // All flags start false, so a fresh record gives no goals to the player's car or
                // to the others until the asset switches them on.
                bool isStartRpm = false;
                bool isSteer = false;
                bool isChangeLane = false;
                // Independent of isChangeLane; nothing here stops both from being set at once.
                bool isChangeLaneTest = false;
                bool isControlSpeed = false;
                bool isBooster = false;

                KH_FIELDS(Data, isStartRpm, isSteer, isChangeLane, isChangeLaneTest, isControlSpeed, isBooster)
            };

            Data player;
            Data enemy;

            KH_FIELDS(Active, player, enemy)
        };

        struct Goal {
            struct Steer {
                struct NextNodeOffset {
                    // A range over the fraction of top speed, so useful bounds lie between 0 and
                    // 1. The default 0 to 0 matches only a kart that stands still.
                    fMinMax speedRate{0.0f, 0.0f};
                    int32_t offset = 0;

                    KH_FIELDS(NextNodeOffset, speedRate, offset)
                };

                float maxDriftAngle = 1.5f;
                // The defaults are ordered early 0.8, perfect 1.0, late 1.2, although the perfect
                // value is declared first. Keep that order when tuning them.
                float driftStartPerfectThreshold = 1.0f;
                float driftStartEarlyThreshold = 0.8f;
                float driftStartLateThreshold = 1.2f;
                float driftEndThreshold = 0.2f;
                float driftSpeedMultiplier = 0.02f;
                float driftSpeedMultiplierCap = 2.0f;
                float distanceAdvanceFactor = 0.05f;
                int32_t next2LinkedCount = 3;
                float maxAutoBrake = 0.5f;
                float steerForce = 4.0f;
                // A gap in the ranges gives 1: with 0 to 0.5 and 0.8 to 1, a rate of 0.7 finds no
                // entry. Some range must include 1, or karts at or above top speed also drop to
                // that fallback.
                std::vector<NextNodeOffset> nextNodeOffsets;

                // With r = min(kart speed ÷ kart top speed, 1): scanning nextNodeOffsets from
                // the last entry to the first, the offset of the first whose speedRate holds r
                // (ends included); 1 when none does. A kart without a positive top speed counts
                // as at full speed (r = 1).
                int32_t getNextNodeOffset(const IKart& kart) const;

                KH_FIELDS(Steer, maxDriftAngle, driftStartPerfectThreshold, driftStartEarlyThreshold,
                          driftStartLateThreshold, driftEndThreshold, driftSpeedMultiplier, driftSpeedMultiplierCap,
                          distanceAdvanceFactor, next2LinkedCount, maxAutoBrake, steerForce, nextNodeOffsets)
            };

            struct ChangeLane {
                struct SmoothChange {
                    // Factors and not distances: on a half width of 2.0 the defaults amount to 10
                    // and 6. The maximum is declared before the minimum.
                    float maxCarHalfWidthMultiplier = 5.0f;
                    float minCarHalfWidthMultiplier = 3.0f;

                    KH_FIELDS(SmoothChange, maxCarHalfWidthMultiplier, minCarHalfWidthMultiplier)
                };

                float notChangeTimeAfterStart = 3.0f;
                float changedCoolTime = 3.0f;
                int32_t diffFrontCarNodeCountBoundary = 5;
                // Both bounds are whole node counts, unlike the single boundary in the field
                // above, which has no lower end.
                iMinMax diffRaceObjectNodeCountBoundary{3, 16};
                float normalWaitTime = 1.0f;
                float raceObjectBoundarySpeedMultiplier = 0.02f;
                float raceObjectBoundarySpeedMultiplierCap = 32.0f;
                SmoothChange smoothChange;

                KH_FIELDS(ChangeLane, notChangeTimeAfterStart, changedCoolTime, diffFrontCarNodeCountBoundary,
                          diffRaceObjectNodeCountBoundary, normalWaitTime, raceObjectBoundarySpeedMultiplier,
                          raceObjectBoundarySpeedMultiplierCap, smoothChange)
            };

            struct ControlSpeed {
                float updateTime = 1.0f;

                KH_FIELDS(ControlSpeed, updateTime)
            };

            struct Booster {
                float updateTime = 1.0f;

                KH_FIELDS(Booster, updateTime)
            };

            // Uses one fixed node offset where Steer looks one up by speed. Its steerForce has the
            // same default as Steer's but is set separately.
            struct NormalBot {
                float steerForce = 4.0f;
                int32_t nextNodeOffset = 1;
                // A range from 5 to 10, whereas ChangeLane has the single value changedCoolTime.
                fMinMax changeLaneCoolTime{5.0f, 10.0f};

                KH_FIELDS(NormalBot, steerForce, nextNodeOffset, changeLaneCoolTime)
            };

            Steer steer;
            ChangeLane changeLane;
            ControlSpeed controlSpeed;
            Booster booster;
            NormalBot normalBot;

            KH_FIELDS(Goal, steer, changeLane, controlSpeed, booster, normalBot)
        };

        Active active;
        Goal goal;

        // active.player for the player's car, active.enemy for the others.
        const Active::Data& getActive(bool isPlayer) const { return isPlayer ? active.player : active.enemy; }

        KH_FIELDS(CarAI, active, goal)
    };

    struct Sound {
        float playRaceScratchMinSpeed = 10.0f;
        float playRaceCrashSmallBigSpeedBoundaryP = 0.5f;
        float raceTurboDelay = 0.3f;
        float wallHitDuration = 1.0f;

        KH_FIELDS(Sound, playRaceScratchMinSpeed, playRaceCrashSmallBigSpeedBoundaryP, raceTurboDelay, wallHitDuration)
    };

    // One member per section, public so that the field list and the loader can reach them; game
    // code should read through the getters below, which give const references.
    Game m_game;
    Graphic m_graphic;
    Notification m_notification;
    RadialGainItemEvent m_radialGainItemEvent;
    BezierGainItemEvent m_bezierGainItemEvent;
    PartsGradeColor m_partsGradeColor;
    Item m_item;
    Upgrade m_upgrade;
    Shop m_shop;
    Lobby m_lobby;
    Race m_race;
    Formula m_formula;
    CarAI m_carAI;
    Sound m_sound;

    // The getters return references into the record and copy nothing, so a reference must not
    // outlive the record.
    const Game& game() const { return m_game; }
    const Graphic& graphic() const { return m_graphic; }
    const Notification& notification() const { return m_notification; }
    const RadialGainItemEvent& radialGainItemEvent() const { return m_radialGainItemEvent; }
    const BezierGainItemEvent& bezierGainItemEvent() const { return m_bezierGainItemEvent; }
    // The one getter whose name does not follow its member: it returns m_partsGradeColor.
    const PartsGradeColor& materialGradeColor() const { return m_partsGradeColor; }
    const Item& item() const { return m_item; }
    const Upgrade& upgrade() const { return m_upgrade; }
    const Shop& shop() const { return m_shop; }
    const Lobby& lobby() const { return m_lobby; }
    const Race& race() const { return m_race; }
    const Formula& formula() const { return m_formula; }
    const CarAI& carAI() const { return m_carAI; }
    const Sound& sound() const { return m_sound; }

    // Lists the sections on top of the fields of the base. A new section needs its struct, its
    // member, its getter and an entry here.
    KH_FIELDS_WITH_BASE(GameSettings, KorvaneHelper::BaseGameSettings, m_game, m_graphic, m_notification,
                        m_radialGainItemEvent, m_bezierGainItemEvent, m_partsGradeColor, m_item, m_upgrade, m_shop,
                        m_lobby, m_race, m_formula, m_carAI, m_sound)
};
