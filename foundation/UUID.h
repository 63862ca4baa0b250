#pragma once
// Instance-id counters: UUID, one per owner (each object pool, the window service), and
// StaticInstanceID, one for the whole process.
//
//   UUID ids;
//   ids.make();   // 1
//   ids.make();   // 2

#include <cstdint>
#include <string>

namespace KorvaneHelper {

class UUID {
public:
    int64_t m_id = 0;

    // Starts the count again: the next make() gives 1.
    void initialize() { m_id = 0; }
    // The next id: 1, 2, 3 …
    int64_t make() { return ++m_id; }

    // 12 characters of A–Z, a–z and 0–9, none repeated: the first 12 of a uniformly random
    // arrangement of the 62 (each character given a fresh random 128-bit key from the
    // operating system's generator, then ordered by key).
    static std::string generateString();
};

// One counter for the whole process, never reset.
class StaticInstanceID {
public:
    StaticInstanceID() = delete;

    static inline int32_t ID = 0;

    // The next id: the first call gives 1.
    static int32_t get() { return ++ID; }
};

}  // namespace KorvaneHelper
