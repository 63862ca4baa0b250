/*
 * Appends race-flow calls to one shared list, stamped with the frame number, and reads them back
 * by prefix with the stamp cut off.
 */
#include "race/flow/RaceFlowLog.h"

#include "engine/core/Time.h"

void RaceFlowLog::add(std::string_view who, std::string_view what) {
    std::string line = "frame " + std::to_string(engine::Time::frameCount()) + " ";
    line += who;
    line += ' ';
    line += what;
    s_lines.push_back(std::move(line));
}

std::vector<std::string> RaceFlowLog::calls(std::string_view prefix) {
    std::vector<std::string> out;
    for (const std::string& line : s_lines) {
        // Skip "frame N ".
        const size_t first = line.find(' ');
        const size_t second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
        if (second == std::string::npos) continue;
        std::string_view call(line);
        // In "frame 12 roster endRacing" the second space is at index 8, so the call starts at 9.
        call.remove_prefix(second + 1);
        // An empty prefix matches every call.
        if (call.substr(0, prefix.size()) == prefix) out.emplace_back(call);
    }
    return out;
}
