#pragma once
// The car's reset watchdogs (stuck, off the road, upside down) and the reset that puts a car
// back on the road. One per car, living as long as the car. The watchdogs come with their own
// work; until then the reset keeps only its racing flag.
class Car;

class CarReset {
public:
    void beginRacing(Car& car) { (void)car; m_isRacing = true; }
    void endRacing() { m_isRacing = false; }
    void stopAllCoroutines() {}
    void reset(Car& car) { (void)car; }
    void onEnable() {}
    void onDisable() {}
    bool isRacing() const { return m_isRacing; }

private:
    bool m_isRacing = false;
};
