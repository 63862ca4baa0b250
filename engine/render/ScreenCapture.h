#pragma once
// The last frame drawn, as a texture or a PNG file, and the graphics card's level.
//
//   auto shot = engine::ScreenCapture::captureScreenshotAsTexture();   // RGB24
//   engine::ScreenCapture::captureScreenshot("/data/shot.png");
//
// A PNG is written to a temporary file beside its path and renamed into place; on any
// failure no file is left at the path. Rows run top to bottom in the file.

#include "engine/render/Texture.h"

#include <filesystem>
#include <memory>

namespace engine {

class ScreenCapture {
public:
    ScreenCapture() = delete;
    // None (with an error) when the driver cannot read the frame back.
    static std::shared_ptr<Texture> captureScreenshotAsTexture();
    static bool captureScreenshot(const std::filesystem::path& file);
};

class GraphicsInfo {
public:
    GraphicsInfo() = delete;
    // GL 3.3: 35; GL 4.x: 45 to 50; the null driver: 50 unless set.
    static int32_t shaderLevel();
    static const char* driverName();
};

}  // namespace engine
