// tracktool: the content tool of the track files.
//
//   tracktool generate OUT             writes the track files of maps 1 and 2 under OUT
//                                      (OUT/Track/...), byte-identical on every run; prints
//                                      nothing
//   tracktool check ROAD [STARTFINISH] checks a road path file as the race's loader does;
//                                      with a start and finish file, also checks its nodes
//                                      and prints "Forward <nodes> <length>" and
//                                      "Backward <nodes> <length>"
//   tracktool --help
//
// Data goes to stdout, problems to stderr, one line each; the exit status is 0 on success and
// 1 on any failure, a usage error included.
#include "race/track/GameRoadPathTool.h"
#include "race/track/TrackGenerator.h"

#include "data/HeldReadMessages.h"

#include "foundation/JsonHelper.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using KorvaneHelper::JsonHelper;

namespace {

// Picks a command by its name and exact argument count, then either writes the generator's track
// files to disk or puts a road file through the race's own reader. The check goes in stages, road
// text, road graph, start and finish record, the record's nodes, and stops with status 1 at the
// first stage that fails, so a later stage works on input the earlier ones accepted. Problem lines
// start with the path of the file at fault. The totals for both directions come from one road
// object, set up once as Forward.
constexpr int kOk = 0;
constexpr int kFailed = 1;

constexpr const char* kUsage =
    "usage:\n"
    "  tracktool generate OUT              write the track files of maps 1 and 2 under the asset\n"
    "                                      folder OUT (OUT/Track/Map01_RoadPath_Forward.json ...)\n"
    "  tracktool check ROAD [STARTFINISH]  check a road path file as the race loads it; with a\n"
    "                                      start and finish file, print the nodes and length of\n"
    "                                      the race in each direction\n"
    "  tracktool --help                    print this help\n"
    "A map's Backward road file holds the same graph as its Forward one: the race reverses the\n"
    "reads. The exit status is 0 on success and 1 on any failure.\n";

// Gives nothing only when the file cannot be opened. An empty file gives an empty string, so it is
// left to the parsers to judge it. Binary mode keeps line ends as they are.
std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Without a precision, to_chars writes the shortest text that reads back as the same float and
// ignores the locale: 0.1f prints as 0.1, not 0.10000000149. It adds no terminator, so the string
// is cut at the returned end.
std::string number(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

// Stops at the first file that fails; the files written before it stay on disk.
int generate(const fs::path& out) {
    for (const TrackGenerator::File& file : TrackGenerator::files()) {
        const fs::path path = out / file.path;
        std::error_code error;
        // A folder that is already there is no error. A real failure is kept in the error code and
        // reported after the write, with the same message as a failed write.
        fs::create_directories(path.parent_path(), error);
        std::ofstream stream(path, std::ios::binary | std::ios::trunc);
        stream << file.text;
        // Closing before the test flushes the buffer, so a full disk shows up in the stream's
        // state instead of going unnoticed in the destructor.
        stream.close();
        if (error || !stream) {
            std::cerr << "tracktool: cannot write " << path.string() << "\n";
            return kFailed;
        }
    }
    return kOk;
}

int check(const fs::path& roadPath, const std::optional<fs::path>& startFinishPath) {
    const std::optional<std::string> roadText = readFile(roadPath);
    if (!roadText) {
        std::cerr << roadPath.string() << ": cannot be read\n";
        return kFailed;
    }
    std::vector<std::string> problems;
    std::unique_ptr<GameRoadPathTool> road = GameRoadPathTool::read(*roadText, problems);
    // Printed ahead of the null test, so the reader's problems reach stderr whether or not it gave
    // a road.
    for (const std::string& problem : problems) std::cerr << roadPath.string() << ": " << problem << "\n";
    if (!road) return kFailed;
    // Without a start and finish file there is no race to measure, so the graph's own counts are
    // printed instead of a length for each direction.
    if (!startFinishPath) {
        std::cout << "Nodes " << road->roadPaths().nodes().size() << " Paths " << road->roadPaths().pathCount()
                  << " Cells " << road->nodeSpace().cells().size() << "\n";
        return kOk;
    }

    const std::optional<std::string> startFinishText = readFile(*startFinishPath);
    if (!startFinishText) {
        std::cerr << startFinishPath->string() << ": cannot be read\n";
        return kFailed;
    }
    std::optional<GameRoadStartFinish> startFinish;
    std::vector<std::string> readErrors;
    {
        // Must be in place before the parse, since it is what collects the messages of the read.
        // They are copied out before the block ends because the holder goes with it.
        const HeldReadMessages held;
        if (const std::optional<KorvaneHelper::Json> node = JsonHelper::tryParse(*startFinishText)) {
            startFinish = JsonHelper::fromNode<GameRoadStartFinish>(*node);
        } else {
            readErrors.push_back("the file is not JSON");
        }
        for (const std::string& error : held.errors()) readErrors.push_back(error);
    }
    if (!startFinish) {
        // A record can be refused without any message, so this line keeps a failure from ending in
        // silence.
        if (readErrors.empty()) readErrors.push_back("the file is not a start and finish record");
        for (const std::string& error : readErrors) std::cerr << startFinishPath->string() << ": " << error << "\n";
        return kFailed;
    }
    // The nodes are checked before initialize, which therefore only gets a record without reported
    // problems.
    problems = road->checkStartFinish(*startFinish);
    for (const std::string& problem : problems) std::cerr << startFinishPath->string() << ": " << problem << "\n";
    if (!problems.empty()) return kFailed;

    // Initialized for one direction only; the loop below then asks the same object for the totals
    // of both.
    road->initialize(eRoadDrivingDirection::Forward, *startFinish);
    for (const eRoadDrivingDirection dir : {eRoadDrivingDirection::Forward, eRoadDrivingDirection::Backward}) {
        std::cout << (dir == eRoadDrivingDirection::Forward ? "Forward " : "Backward ") << road->getTotalNodeCount(dir)
                  << " " << number(road->getTotalLength(dir)) << "\n";
    }
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return kOk;
    }
    // The counts must match exactly: an extra or missing argument falls through to the usage text
    // on stderr and status 1, while a lone --help prints it on stdout with status 0.
    if (args.size() == 2 && args[0] == "generate") return generate(fs::path(args[1]));
    if ((args.size() == 2 || args.size() == 3) && args[0] == "check") {
        std::optional<fs::path> startFinish;
        if (args.size() == 3) startFinish = fs::path(args[2]);
        return check(fs::path(args[1]), startFinish);
    }
    std::cerr << kUsage;
    return kFailed;
}
