/*
 * Passes capture and driver queries on to the render system's current driver, and writes a
 * captured frame to a PNG file.
 */
#include "engine/render/ScreenCapture.h"

#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

#include <system_error>

namespace engine {

std::shared_ptr<Texture> ScreenCapture::captureScreenshotAsTexture() {
    auto shot = RenderSystem::instance().captureFrame();
    if (!shot) Log::error("ScreenCapture: the frame could not be read back");
    return shot;
}

bool ScreenCapture::captureScreenshot(const std::filesystem::path& file) {
    auto shot = captureScreenshotAsTexture();
    if (!shot) {
        std::error_code ec;
        // Removes a picture left by an earlier capture, which could pass for this one; the error
        // code form does not throw.
        std::filesystem::remove(file, ec);
        return false;
    }
    return shot->writePng(file);
}

int32_t GraphicsInfo::shaderLevel() { return RenderSystem::instance().driver().shaderLevel(); }
const char* GraphicsInfo::driverName() { return RenderSystem::instance().driver().name(); }

}  // namespace engine
