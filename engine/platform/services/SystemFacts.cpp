/*
 * Collects machine facts from uname, sysconf and two Linux text files in a single pass. Each
 * source is checked on its own, so one that fails leaves its fields at a fallback without stopping
 * the others. Nothing is cached: each read() asks again.
 */
#include "engine/platform/services/SystemFacts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

namespace engine {

namespace {

// The early return matters because substr() throws when it starts at npos. For " a b\n", first is
// 1 and last is 3, giving the 3 characters "a b".
std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string firstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    return trimmed(line);
}

// The file repeats its block for each processor, so the first match is enough. "model name\t: X
// 100" gives "X 100".
std::string cpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (in && std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            if (colon != std::string::npos) return trimmed(line.substr(colon + 1));
        }
    }
    return {};
}

}  // namespace

SystemFacts SystemFacts::read() {
    SystemFacts facts;
    struct utsname name {};
    if (uname(&name) == 0) {
        facts.operatingSystem = std::string(name.sysname) + " " + name.release + " " + name.machine;
        facts.deviceName = name.nodename;
        facts.processorType = name.machine;
    }
    facts.deviceModel = firstLine("/sys/class/dmi/id/product_name");
    if (facts.deviceModel.empty()) facts.deviceModel = "PC";
    facts.deviceType = "Desktop";
    facts.processorCount = static_cast<int32_t>(std::thread::hardware_concurrency());
    // Must come after the uname step, whose machine name stays as the fallback when no model is
    // found.
    if (std::string model = cpuModel(); !model.empty()) facts.processorType = std::move(model);
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // Widened before multiplying, as the byte count can exceed a 32-bit long. 4194304 pages of
    // 4096 bytes give 16384 MB.
    if (pages > 0 && pageSize > 0) facts.systemMemoryMB = static_cast<int32_t>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
    return facts;
}

}  // namespace engine
