#pragma once
// The process-wide debug flag, read by debug-only behaviour (such as checks for duplicate
// table rows). Only BaseDebugSettings::apply sets it, at start-up.

namespace KorvaneHelper {

struct Debugx {
    Debugx() = delete;

    static inline bool isActive = false;
};

}  // namespace KorvaneHelper
