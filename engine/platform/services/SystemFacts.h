#pragma once
// What the operating system tells of the machine: its description, the device's model, name
// and kind, the processor count and type, and the memory in MB.
//
//   const engine::SystemFacts facts = engine::SystemFacts::read();

#include <cstdint>
#include <string>

namespace engine {

struct SystemFacts {
    std::string operatingSystem;  // "Linux 6.1.0 x86_64"
    std::string deviceModel;      // the board's product name, else "PC"
    std::string deviceName;       // the host name
    std::string deviceType;       // "Desktop"
    int32_t processorCount = 0;
    std::string processorType;    // the first "model name" of /proc/cpuinfo, else the machine
    int32_t systemMemoryMB = 0;

    // Read once from the OS; a fact it does not give stays empty or 0.
    static SystemFacts read();
};

}  // namespace engine
