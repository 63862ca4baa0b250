/*
 * Keeps the one installed haptics object, made on first use when none was set, and the recorder,
 * which stamps each call with the game time so that playTimes() can pick out the plays.
 */
#include "engine/platform/services/Haptics.h"

#include "engine/core/Time.h"

namespace engine {

namespace {
std::unique_ptr<Haptics>& installed() {
    static std::unique_ptr<Haptics> haptics;
    return haptics;
}
}  // namespace

Haptics& Haptics::instance() {
    auto& haptics = installed();
    if (!haptics) haptics = std::make_unique<DesktopHaptics>();
    return *haptics;
}

void Haptics::set(std::unique_ptr<Haptics> haptics) { installed() = std::move(haptics); }
// The next instance() makes a new DesktopHaptics; a reference taken before this is no longer
// valid.
void Haptics::reset() { installed().reset(); }

void RecordingHaptics::prepare() { calls.push_back({"prepare", -1, Time::timeAsDouble()}); }
void RecordingHaptics::release() { calls.push_back({"release", -1, Time::timeAsDouble()}); }
void RecordingHaptics::play(int32_t hapticType) { calls.push_back({"play", hapticType, Time::timeAsDouble()}); }

std::vector<double> RecordingHaptics::playTimes() const {
    std::vector<double> out;
    for (const Call& c : calls) {
        if (c.what == "play") out.push_back(c.time);
    }
    return out;
}

}  // namespace engine
