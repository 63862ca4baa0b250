#pragma once
// What a render driver tells of the graphics device: its name, the API, vendor and version
// strings, video memory in MB (0 when the driver cannot tell), the shader level and the largest
// texture side. The null driver gives fixed values.

#include <cstdint>
#include <string>

namespace engine {

struct GraphicsDeviceFacts {
    std::string name;
    std::string type;     // the API ("OpenGLCore", "Null")
    std::string vendor;
    std::string version;
    int32_t memorySizeMB = 0;
    int32_t shaderLevel = 0;
    int32_t maxTextureSize = 0;

    // The null driver's: "Null Device", "Null", "None", "Null 1.0", 0 MB, `shaderLevel`, 4096.
    static GraphicsDeviceFacts null(int32_t shaderLevel);
};

}  // namespace engine
