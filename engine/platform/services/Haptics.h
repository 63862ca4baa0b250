#pragma once
// The phone's haptic feedback service: prepare, release, play one haptic of a pattern kind
// (Selection 0 ... HeavyImpact 6, None 7, passed through). The desktop has no motor:
// DesktopHaptics only counts; RecordingHaptics keeps each call with the game time it came at.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Haptics {
public:
    virtual ~Haptics() = default;

    static Haptics& instance();
    static void set(std::unique_ptr<Haptics> haptics);
    static void reset();

    virtual void prepare() = 0;
    virtual void release() = 0;
    virtual void play(int32_t hapticType) = 0;
};

class DesktopHaptics : public Haptics {
public:
    void prepare() override { m_prepared = true; }
    void release() override { m_prepared = false; }
    void play(int32_t) override { ++m_played; }
    int64_t played() const { return m_played; }

private:
    bool m_prepared = false;
    int64_t m_played = 0;
};

class RecordingHaptics : public Haptics {
public:
    struct Call {
        std::string what;  // "prepare", "release", "play"
        int32_t hapticType = -1;
        double time = 0.0;  // engine::Time::timeAsDouble() at the call
    };
    void prepare() override;
    void release() override;
    void play(int32_t hapticType) override;

    std::vector<Call> calls;
    // The times of the plays, in order.
    std::vector<double> playTimes() const;
};

}  // namespace engine
