#pragma once
// The tags that the scene's canvases, cameras and safe-area object carry; the UI kit finds
// them by these.

namespace KorvaneHelper {

struct Tag {
    Tag() = delete;

    static constexpr const char* MainCanvas = "MainCanvas";
    static constexpr const char* MsgBoxCanvas = "MsgBoxCanvas";
    static constexpr const char* UICamera = "UICamera";
    static constexpr const char* MainCamera = "MainCamera";
    static constexpr const char* SafeArea = "SafeArea";
};

}  // namespace KorvaneHelper
