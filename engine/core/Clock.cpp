/*
 * Answers time queries through one replaceable, process-wide source, which is the system clock
 * until setSource() installs another. A reference from source() is only good while that source
 * stays alive.
 */
#include "engine/core/Clock.h"

#include <chrono>
#include <ctime>

namespace engine {

namespace {
// A function-local static is built on first use, so code running during static initialisation can
// already ask for the time.
std::shared_ptr<ClockSource>& current() {
    static std::shared_ptr<ClockSource> s = std::make_shared<SystemClock>();
    return s;
}
}  // namespace

int64_t SystemClock::utcNowTicks() {
    using namespace std::chrono;
    const auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return kUnixEpochTicks + ns / 100;
}

int64_t SystemClock::localNowTicks() {
    const int64_t utc = utcNowTicks();
    const std::time_t t = static_cast<std::time_t>((utc - kUnixEpochTicks) / kTicksPerSecond);
    std::tm local{};
    ::localtime_r(&t, &local);
    // Only the offset lookup uses whole seconds; adding to utc keeps the fraction. At UTC+1, 3600
    // s adds 36,000,000,000 ticks.
    return utc + static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

int64_t Clock::nowTicks() { return current()->localNowTicks(); }
int64_t Clock::utcNowTicks() { return current()->utcNowTicks(); }

void Clock::setSource(std::shared_ptr<ClockSource> source) {
    current() = source ? std::move(source) : std::make_shared<SystemClock>();
}

ClockSource& Clock::source() { return *current(); }

}  // namespace engine
