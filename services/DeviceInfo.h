#pragma once
// The facts of the device-information window: the OS, processor and memory from the operating
// system, the graphics device from the render driver (fixed values on the null driver), and the
// platform API level (0 where there is none, as on the desktop).
//
//   const DeviceFacts facts = DeviceInfo::instance().facts();
//
// Tests install their own with DeviceInfo::set.

#include "engine/platform/services/SystemFacts.h"
#include "engine/render/GraphicsDeviceFacts.h"

#include <cstdint>
#include <memory>

struct DeviceFacts {
    engine::SystemFacts system;
    engine::GraphicsDeviceFacts graphics;
    int32_t apiLevel = 0;
};

class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;

    // The installed one; the desktop's unless one was set.
    static DeviceInfo& instance();
    static void set(std::unique_ptr<DeviceInfo> info);
    static void reset();

    virtual DeviceFacts facts() const = 0;
};

// The OS facts (read once), the current render driver's facts and the start-up platform's API
// level.
class DesktopDeviceInfo : public DeviceInfo {
public:
    DeviceFacts facts() const override;
};
