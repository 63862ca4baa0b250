#pragma once
// The developer switches, read from the settings asset "Settings/DebugSettings" (see
// SettingsRecord.h). Start-up applies the base's logger settings first of all (apply()).
//
// Every switch acts only in a debug run (m_isDebug): the properties below give the switches
// as authored while m_isDebug is set, and their release values (the defaults, which change
// nothing) otherwise, so a reader never has to test m_isDebug itself.

#include "data/SettingsRecord.h"

#include "foundation/Settings.h"

#include <cstdint>
#include <string_view>

class DebugSettings : public KorvaneHelper::BaseDebugSettings, public SettingsRecord<DebugSettings> {
public:
    static constexpr std::string_view kSettingsName = "DebugSettings";

    struct Item {
        bool isGetAllCars = false;          // a new car database holds every car
        bool isGetAllCarsMaxGrade = false;  // ... each at its maximum grade
        bool isGetAllItems = false;         // not read
        int32_t getAllItemsCount = 100;     // not read

        KH_FIELDS(Item, isGetAllCars, isGetAllCarsMaxGrade, isGetAllItems, getAllItemsCount)
    };

    struct Race {
        bool isOpenAllMaps = false;  // a new campaign record opens every map
        int32_t maxEnemyCount = -1;  // not read
        // n above 0: the race camera follows the n-th rival when the race has that many.
        int32_t enemyCarNumberToAttachCamera = -1;
        bool isIgnoreEntranceCarCondition = false;  // every car may enter every race
        bool isPauseCountDown = false;              // the race countdown does not start
        bool isLoadObjects = true;                  // false: no track objects
        bool isLoadNormalBot = true;                // false: no traffic cars

        KH_FIELDS(Race, isOpenAllMaps, maxEnemyCount, enemyCarNumberToAttachCamera, isIgnoreEntranceCarCondition,
                  isPauseCountDown, isLoadObjects, isLoadNormalBot)
    };

    struct CarAI {
        KH_FIELDS(CarAI)
    };

    bool m_isSkipTutorial = true;    // the login request marks the tutorial complete
    bool m_isLoadWorkScene = false;  // scenes load under their plain names, not "Build…"
    Item m_item;
    Race m_race;
    CarAI m_carAI;

    bool isSkipTutorial() const { return m_isDebug && m_isSkipTutorial; }
    bool isLoadWorkScene() const { return m_isDebug && m_isLoadWorkScene; }
    // m_item in a debug run, the release switches otherwise.
    const Item& item() const;
    // m_race in a debug run, the release switches otherwise.
    const Race& race() const;
    const CarAI& carAI() const { return m_carAI; }

    KH_FIELDS_WITH_BASE(DebugSettings, KorvaneHelper::BaseDebugSettings, m_isSkipTutorial, m_isLoadWorkScene, m_item,
                        m_race, m_carAI)
};
