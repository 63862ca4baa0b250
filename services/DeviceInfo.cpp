/*
 * Keeps one replaceable source of device facts and, by default, fills it with a desktop one that
 * combines the operating system, render driver and start-up platform.
 */
#include "services/DeviceInfo.h"

#include "game/StartUpPlatform.h"

#include "engine/render/RenderSystem.h"

namespace {

std::unique_ptr<DeviceInfo>& installed() {
    static std::unique_ptr<DeviceInfo> info;
    return info;
}

}  // namespace

DeviceInfo& DeviceInfo::instance() {
    std::unique_ptr<DeviceInfo>& info = installed();
    if (!info) info = std::make_unique<DesktopDeviceInfo>();
    return *info;
}

// The previous object is destroyed here, so a reference taken earlier from instance() must not be
// used afterwards.
void DeviceInfo::set(std::unique_ptr<DeviceInfo> info) { installed() = std::move(info); }

void DeviceInfo::reset() { installed().reset(); }

DeviceFacts DesktopDeviceInfo::facts() const {
    static const engine::SystemFacts system = engine::SystemFacts::read();
    DeviceFacts facts;
    facts.system = system;
    facts.graphics = engine::RenderSystem::instance().driver().deviceFacts();
    facts.apiLevel = StartUpPlatform::instance().apiLevel().value_or(0);
    return facts;
}
