#pragma once
// The UI's frame work: in the layout phase the root canvases are placed for the screen, the
// safe-area fitters fit, and the dirty layouts are rebuilt in one pass; `forceRebuild` does it
// now.

#include <cstdint>

namespace engine {

class UiSystem {
public:
    static UiSystem& instance();
    // Places the canvases and runs the layout now, dirty or not.
    void forceRebuild();
    // The layout phase's work: only what changed.
    void layoutPass();
    int64_t layoutRuns() const { return m_layoutRuns; }

private:
    UiSystem();
    void registerHooks();
    int64_t m_layoutRuns = 0;
};

}  // namespace engine
