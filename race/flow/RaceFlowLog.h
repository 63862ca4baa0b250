#pragma once
// A record of what the race flow asks of its parts (roster, scene, camera, UI, server), one
// line per call: "frame N who what". Off unless a test or a tool turns it on; off, a call costs
// one branch.
//
//   RaceFlowLog::setEnabled(true);
//   ... run the race ...
//   for (const std::string& line : RaceFlowLog::lines()) std::cout << line << "\n";

#include <string>
#include <string_view>
#include <vector>

class RaceFlowLog {
public:
    static bool isEnabled() { return s_enabled; }
    static void setEnabled(bool enabled) { s_enabled = enabled; }
    static void clear() { s_lines.clear(); }
    static void add(std::string_view who, std::string_view what);
    static const std::vector<std::string>& lines() { return s_lines; }
    // The lines whose "who what" part starts with `prefix`, without their frame.
    static std::vector<std::string> calls(std::string_view prefix = {});

private:
    static inline bool s_enabled = false;
    static inline std::vector<std::string> s_lines;
};

#define RACE_FLOW_LOG(who, what)                                   \
    do {                                                           \
        if (RaceFlowLog::isEnabled()) RaceFlowLog::add(who, what); \
    } while (0)
