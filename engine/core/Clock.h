#pragma once
// The wall clock. Moments are signed 64-bit counts of 100 ns ticks since 1 January of year 1;
// the game saves local-time moments. Tests replace the source with a fake one.

#include <cstdint>
#include <memory>

namespace engine {

inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerMillisecond = 10'000;
// Ticks from 0001-01-01 to 1970-01-01.
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual int64_t utcNowTicks() = 0;
    virtual int64_t localNowTicks() = 0;
};

// The system clock, local time from the machine's time zone.
class SystemClock final : public ClockSource {
public:
    int64_t utcNowTicks() override;
    int64_t localNowTicks() override;
};

// A clock that moves only when told; local time is UTC plus a fixed offset.
class FakeClock final : public ClockSource {
public:
    explicit FakeClock(int64_t localTicks = 0, int64_t utcOffsetTicks = 0)
        : m_local(localTicks), m_offset(utcOffsetTicks) {}
    int64_t utcNowTicks() override { return m_local - m_offset; }
    int64_t localNowTicks() override { return m_local; }
    void setLocalTicks(int64_t ticks) { m_local = ticks; }
    void advanceSeconds(double seconds) { m_local += static_cast<int64_t>(seconds * kTicksPerSecond); }

private:
    int64_t m_local;
    int64_t m_offset;
};

class Clock {
public:
    static int64_t nowTicks();     // local time
    static int64_t utcNowTicks();  // UTC
    // Replaces the source; nullptr goes back to the system clock.
    static void setSource(std::shared_ptr<ClockSource> source);
    static ClockSource& source();
};

}  // namespace engine
