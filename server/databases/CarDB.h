#pragma once
// The garage: the owned cars and the selected one, and the car lent for the tutorial race
// (never saved).

#include "server/framework/LocalDB.h"
#include "server/framework/LocalItems.h"
#include "server/records/LocalCar.h"

#include "foundation/Fields.h"

#include <memory>
#include <string>

class CarDB : public KorvaneHelper::LocalDB {
public:
    using Cars = KorvaneHelper::LocalItems<LocalCar>;
    using Car = std::shared_ptr<LocalCar>;

    const Cars& cars() const { return m_cars; }
    Cars& cars() { return m_cars; }
    const std::string& currentCarUuid() const { return m_currentCarUuid; }
    void currentCarUuid(const std::string& value) { m_currentCarUuid = value; }
    bool isEmptyCurrentCar() const { return m_currentCarUuid.empty(); }
    const Car& tutorialCar() const { return m_tutorialCar; }
    void tutorialCar(Car value) { m_tutorialCar = std::move(value); }

    // No car; a debug run with the all-cars switch owns every active car of the car table.
    void initialize(const std::string& name) override;

    // The owned car of the current uuid; none when the uuid is empty or not owned.
    Car getCurrentCar() const;
    // The tutorial car when its uuid matches, else the owned car of that uuid, else none.
    Car findCar(const std::string& carUuid) const;
    // A next-day login refills every owned car's oil.
    void checkLogin(bool isNextDayLogin);
    // Every active car of the car table, at its maximum grade when isMaxGrade; the first
    // becomes the current car when there is none.
    void getAllCars(bool isMaxGrade);

    KH_FIELDS_WITH_BASE(CarDB, KorvaneHelper::LocalDB, m_currentCarUuid, m_cars)

private:
    std::string m_currentCarUuid;
    Cars m_cars;
    Car m_tutorialCar;  // not saved
};
