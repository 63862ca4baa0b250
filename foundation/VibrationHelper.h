#pragma once
// The vibration service. A world scene that ends calls Dispose(), which releases the haptics and
// stops the repeating vibrations the service started.

namespace KorvaneHelper {

class VibrationHelper {
public:
    VibrationHelper() = delete;

    // Releases the platform haptics, then stops every repeating vibration the service started.
    // The desktop build has no haptics and starts no vibrations, so there is nothing to release
    // or stop yet.
    static void Dispose();
};

}  // namespace KorvaneHelper
