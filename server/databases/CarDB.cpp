/*
 * Keeps the player's cars and finds them by uuid, with the tutorial car held in a separate member.
 * A next-day login resets the oil of the listed cars, and a debug setting adds the active cars
 * during initialisation.
 */
#include "server/databases/CarDB.h"

#include "server/records/RecordTables.h"

#include "data/CarExpTable.h"
#include "data/CarTable.h"
#include "data/DebugSettings.h"
#include "data/GameTableHelper.h"
#include "data/ItemTable.h"

#include "foundation/Logx.h"

using KorvaneHelper::Logx;

void CarDB::initialize(const std::string& name) {
    LocalDB::initialize(name);
    const DebugSettings& debug = DebugSettings::instance();
    if (debug.isDebug() && debug.item().isGetAllCars) getAllCars(debug.item().isGetAllCarsMaxGrade);
}

CarDB::Car CarDB::getCurrentCar() const {
    if (m_currentCarUuid.empty()) return nullptr;
    return m_cars.find(m_currentCarUuid);
}

CarDB::Car CarDB::findCar(const std::string& carUuid) const {
    // The empty test keeps a blank uuid from matching a tutorial car that has none.
    if (m_tutorialCar && !carUuid.empty() && m_tutorialCar->uuid() == carUuid) return m_tutorialCar;
    return m_cars.find(carUuid);
}

void CarDB::checkLogin(bool isNextDayLogin) {
    if (!isNextDayLogin) return;
    for (const Car& car : m_cars) car->resetOil();
}

void CarDB::getAllCars(bool isMaxGrade) {
    const CarTable* cars = record_tables::table<CarTable>(eTable::Car);
    if (!cars) return;
    for (const CarRow* carRow : cars->toList()) {
        if (!carRow->isActive()) continue;
        // The item row is looked up under the car's own id; a car without one is logged and
        // skipped while the rest go on.
        const ItemRow* itemRow = record_tables::rowIfAny<ItemTable>(eTable::Item, carRow->id());
        if (!itemRow) {
            Logx::error("Failed getAllCars(), no item row of car {0}", carRow->id());
            continue;
        }
        Car car = LocalCar::create(*carRow, itemRow->m_nameId);
        if (isMaxGrade) {
            // The row is chosen anew by the current grade, so the loop relies on upgrade raising
            // it. If a row is missing, the car is still added at the grade reached.
            while (car->grade() < car->maxGrade()) {
                const CarExpRow* expRow =
                    GameTableHelper::instance()->findCarExpRow(carRow->carExpGroupId(), car->grade());
                if (!expRow) {
                    Logx::error("Failed find car exp row, group {0}, grade {1}", carRow->carExpGroupId(), car->grade());
                    break;
                }
                car->upgrade(expRow->m_upgradeStatsType, expRow->m_upgradeStatsValue);
            }
        }
        m_cars.add(car, itemRow->m_isStack);
        // A current car already chosen is kept. Otherwise the lookup confirms that the list holds
        // this uuid before it becomes current.
        if (m_currentCarUuid.empty() && m_cars.find(car->uuid())) m_currentCarUuid = car->uuid();
    }
}
