/*
 * Fills in one fixed set of facts without asking a device; the shader level alone comes from the
 * caller.
 */
#include "engine/render/GraphicsDeviceFacts.h"

namespace engine {

GraphicsDeviceFacts GraphicsDeviceFacts::null(int32_t shaderLevel) {
    GraphicsDeviceFacts facts;
    facts.name = "Null Device";
    facts.type = "Null";
    facts.vendor = "None";
    facts.version = "Null 1.0";
    facts.memorySizeMB = 0;
    facts.shaderLevel = shaderLevel;
    facts.maxTextureSize = 4096;
    return facts;
}

}  // namespace engine
