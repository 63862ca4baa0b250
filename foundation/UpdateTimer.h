#pragma once
// A periodic timer fed with frame times: update(dt) is true once per elapsed period.
//
//   UpdateTimer timer;
//   timer.initialize(1.0f, false);
//   if (timer.update(TimeHelper::deltaTime())) refresh();   // about once a second
//
// When it fires the elapsed time starts again at 0: the excess over the period is dropped.

namespace KorvaneHelper {

class UpdateTimer {
public:
    // The period; with `immediately` the first update with a frame time of 0 or more fires.
    void initialize(float updateTime, bool immediately) {
        m_updateTime = updateTime;
        m_elapsedTime = immediately ? updateTime : 0.0f;
    }
    void clearElapsedTime() { m_elapsedTime = 0.0f; }
    bool update(float dt) {
        m_elapsedTime += dt;
        if (m_elapsedTime >= m_updateTime) {
            m_elapsedTime = 0.0f;
            return true;
        }
        return false;
    }

    float m_updateTime = 0.0f;   // the period in seconds
    float m_elapsedTime = 0.0f;  // seconds since the timer last fired
};

}  // namespace KorvaneHelper
