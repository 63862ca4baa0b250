/*
 * Turns road text into a checked, initialised road and holds one published instance of it. A load
 * clears the held tool, parses and checks the text, builds the graph and grid, sets the start and
 * finish, sizes the race object space and publishes last, so a failed load leaves nothing held.
 * The load forms differ in whether the start and finish come from a resource, which can fail, or
 * from a record passed in. The counting methods then follow the paths from a node to the finish,
 * and the total length is derived from that count.
 */
#include "race/track/GameRoadPathTool.h"

#include "data/GameTableHelper.h"
#include "data/HeldReadMessages.h"
#include "data/MapTable.h"
#include "data/RaceTable.h"

#include "foundation/JsonHelper.h"
#include "foundation/Logx.h"

#include "engine/core/Runtime.h"
#include "engine/scene/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <unordered_set>
#include <utility>

using KorvaneHelper::JsonHelper;
using KorvaneHelper::Logx;

namespace {

// Returns a reference to the pointer itself, so that publish can replace the held tool and
// clearInstance can drop it. The static inside the function is built on first use.
std::unique_ptr<GameRoadPathTool>& heldInstance() {
    static std::unique_ptr<GameRoadPathTool> instance;
    return instance;
}

const char* directionName(eRoadDrivingDirection dir) {
    return dir == eRoadDrivingDirection::Backward ? "Backward" : "Forward";
}

std::string text(int64_t value) { return std::to_string(value); }

// The text asset of a resource id; none (logged) when the id has no path or nothing is there.
std::optional<std::string> loadResourceText(int32_t resourceId, const char* what) {
    const std::string path = GameTableHelper::instance()->getResourcePath(resourceId);
    if (path.empty()) {
        Logx::error("Failed to load the {0} file: resource {1} has no path", what, resourceId);
        return std::nullopt;
    }
    const std::shared_ptr<engine::TextAsset> asset = engine::Resources::load<engine::TextAsset>(path);
    if (!asset) {
        Logx::error("Failed to load the {0} file: {1} is not found", what, path);
        return std::nullopt;
    }
    return asset->text();
}

}  // namespace

GameRoadPathTool* GameRoadPathTool::instance() { return heldInstance().get(); }

void GameRoadPathTool::clearInstance() { heldInstance().reset(); }

GameRoadPathTool* GameRoadPathTool::publish(std::unique_ptr<GameRoadPathTool> tool) {
    // A static initialiser runs once, so publishing again adds no second reset hook.
    static const bool isHooked = [] {
        engine::Runtime::instance().addResetHook([] { clearInstance(); });
        return true;
    }();
    (void)isHooked;
    // Destroys the tool held before, so pointers obtained from it must not outlive this call. Just
    // the unique_ptr moves: the tool keeps its address, which the grid requires once it is
    // initialised.
    heldInstance() = std::move(tool);
    return heldInstance().get();
}

std::unique_ptr<GameRoadPathTool> GameRoadPathTool::readLogged(std::string_view roadText) {
    std::vector<std::string> problems;
    std::unique_ptr<GameRoadPathTool> tool = read(roadText, problems);
    for (const std::string& problem : problems) Logx::error("Failed to load the road path file: {0}", problem);
    return tool;
}

GameRoadPathTool* GameRoadPathTool::loadRace(const RaceRow& race) {
    // Cleared ahead of the lookups, so an unknown map or a missing text also leaves no earlier
    // race's road in place.
    clearInstance();
    const auto* map = GameTableHelper::instance()->getRow<MapRow>(eTable::Map, race.mapId());
    if (!map) {
        Logx::error("Failed to load the road of race {0}: map {1} is not found", race.id(), race.mapId());
        return nullptr;
    }
    // One direction picks the map's road file and is passed on to pick the start and finish, so
    // the two stay matched.
    const eRoadDrivingDirection dir = race.roadDrivingDirection();
    const std::optional<std::string> roadText = loadResourceText(map->getRoadPathId(dir), "road path");
    if (!roadText) return nullptr;
    return load(*roadText, dir, race.roadStartFinishId());
}

GameRoadPathTool* GameRoadPathTool::load(std::string_view roadText, eRoadDrivingDirection dir,
                                         int32_t startFinishResourceId) {
    clearInstance();
    std::unique_ptr<GameRoadPathTool> tool = readLogged(roadText);
    if (!tool) return nullptr;
    // On failure the half-initialised tool is destroyed here without having been published.
    if (!tool->initialize(dir, startFinishResourceId)) return nullptr;
    return publish(std::move(tool));
}

GameRoadPathTool* GameRoadPathTool::load(std::string_view roadText, eRoadDrivingDirection dir,
                                         GameRoadStartFinish startFinish) {
    clearInstance();
    std::unique_ptr<GameRoadPathTool> tool = readLogged(roadText);
    if (!tool) return nullptr;
    tool->initialize(dir, std::move(startFinish));
    return publish(std::move(tool));
}

std::unique_ptr<GameRoadPathTool> GameRoadPathTool::read(std::string_view roadText, std::vector<std::string>& problems) {
    // The list is emptied first, so afterwards it describes this read alone. A null result comes
    // with at least one problem, and a returned tool with none.
    problems.clear();
    const std::optional<KorvaneHelper::Json> node = JsonHelper::tryParse(roadText);
    if (!node) {
        problems.push_back(roadText.empty() ? "the file is empty" : "the file is not JSON");
        return nullptr;
    }
    std::optional<GameRoadPathTool> record;
    std::vector<std::string> readErrors;
    {
        const HeldReadMessages held;
        record = JsonHelper::fromNode<GameRoadPathTool>(*node);
        // Copied out because `held` is gone after this block, while the messages are needed below.
        readErrors = held.errors();
    }
    if (!record) {
        if (readErrors.empty()) readErrors.push_back("the file is not a road path file");
        problems = std::move(readErrors);
        return nullptr;
    }
    // The record moves to its final address before anyone calls initialize. Moving it later would
    // break pointers that the graph's nodes and the grid keep into the tool.
    auto tool = std::make_unique<GameRoadPathTool>(std::move(*record));
    problems = tool->check();
    if (!problems.empty()) return nullptr;
    return tool;
}

// Gathers problems across the record instead of stopping at the first. The id sets are filled
// before any link is checked, so a link may name a node or path that comes later in the file. It
// reads the plain record and runs before initialize.
std::vector<std::string> GameRoadPathTool::check() const {
    std::vector<std::string> problems;
    const int32_t cellWidth = m_nodeSpace.m_cellWidth;
    const int32_t cellSize = m_nodeSpace.m_cellSize;
    if (cellWidth <= 0) problems.push_back("m_cellWidth is " + text(cellWidth) + ": it must be above 0");
    if (cellSize <= 0) problems.push_back("m_cellSize is " + text(cellSize) + ": it must be above 0");
    // Multiplied in 64 bits, as two large int32 values could overflow. A width of 3 with a size of
    // 5 gives 15 and is reported; 4 by 4 gives 16 and passes.
    if (cellWidth > 0 && cellSize > 0 && static_cast<int64_t>(cellWidth) * cellSize < 16) {
        problems.push_back("m_cellWidth x m_cellSize is " + text(static_cast<int64_t>(cellWidth) * cellSize) +
                           ": it must be at least 16");
    }

    const std::vector<GameRoadPathNode>& nodes = m_roadPaths.m_nodes;
    const std::vector<GameRoadPath>& paths = m_roadPaths.m_gamePaths;
    std::unordered_set<int32_t> nodeIds;
    std::unordered_set<int32_t> pathIds;
    std::unordered_map<int32_t, int32_t> pathOfNode;
    for (const GameRoadPathNode& node : nodes) {
        // Id 0 is ruled out because the start, finish and counting code reads it as no node.
        if (node.m_id <= 0) problems.push_back("node id " + text(node.m_id) + ": node ids must be above 0");
        if (!nodeIds.insert(node.m_id).second) problems.push_back("node id " + text(node.m_id) + " appears more than once");
        // For a repeated id, emplace keeps the path of the first node; the repeat itself is
        // already reported.
        pathOfNode.emplace(node.m_id, node.m_pathId);
    }
    for (const GameRoadPath& path : paths) {
        if (path.m_id <= 0) problems.push_back("path id " + text(path.m_id) + ": path ids must be above 0");
        if (!pathIds.insert(path.m_id).second) problems.push_back("path id " + text(path.m_id) + " appears more than once");
    }

    for (const GameRoadPathNode& node : nodes) {
        const std::string where = "node " + text(node.m_id);
        for (const int32_t id : node.m_nextIds) {
            if (!nodeIds.contains(id)) problems.push_back(where + ": next node id " + text(id) + " names no node");
        }
        for (const int32_t id : node.m_prevIds) {
            if (!nodeIds.contains(id)) problems.push_back(where + ": previous node id " + text(id) + " names no node");
        }
        if (!pathIds.contains(node.m_pathId)) problems.push_back(where + ": path id " + text(node.m_pathId) + " names no path");
    }

    for (const GameRoadPath& path : paths) {
        const std::string where = "path " + text(path.m_id);
        for (const int32_t id : path.m_nextIds) {
            if (!pathIds.contains(id)) problems.push_back(where + ": next path id " + text(id) + " names no path");
        }
        for (const int32_t id : path.m_prevIds) {
            if (!pathIds.contains(id)) problems.push_back(where + ": previous path id " + text(id) + " names no path");
        }
        if (path.m_firstNodeId > path.m_lastNodeId) {
            problems.push_back(where + ": its first node id " + text(path.m_firstNodeId) + " is above its last node id " +
                               text(path.m_lastNodeId));
            // The range scan below counts upwards, so it has no use for a reversed range.
            continue;
        }
        // A range longer than the node list cannot be filled by distinct nodes. Rejecting it here
        // also keeps the scan short: a range of 1 to 2000000000 in a file of 500 nodes is reported
        // without being walked.
        const int64_t span = static_cast<int64_t>(path.m_lastNodeId) - path.m_firstNodeId + 1;
        if (span > static_cast<int64_t>(nodes.size())) {
            problems.push_back(where + ": its node ids " + text(path.m_firstNodeId) + " to " + text(path.m_lastNodeId) +
                               " are more than the file's nodes");
            continue;
        }
        // The first id of the range that is missing or of another path is enough to name.
        for (int32_t id = path.m_firstNodeId; id <= path.m_lastNodeId; ++id) {
            const auto it = pathOfNode.find(id);
            if (it == pathOfNode.end()) {
                problems.push_back(where + ": node id " + text(id) + " of its range names no node");
                break;
            }
            if (it->second != path.m_id) {
                problems.push_back(where + ": node " + text(id) + " of its range belongs to path " + text(it->second));
                break;
            }
        }
    }
    std::unordered_map<int32_t, const GameRoadPath*> pathById;
    for (const GameRoadPath& path : paths) pathById.emplace(path.m_id, &path);
    // The reverse of the range scan above, which proves that the ids of a path's range belong to
    // it. If path 3 spans 10 to 20 and node 25 also claims path 3, that scan finds nothing wrong
    // and this loop reports node 25.
    for (const GameRoadPathNode& node : nodes) {
        const auto found = pathById.find(node.m_pathId);
        // A node whose path id names no path was reported earlier, so it is passed over here.
        const GameRoadPath* path = found == pathById.end() ? nullptr : found->second;
        if (path && (node.m_id < path->m_firstNodeId || node.m_id > path->m_lastNodeId)) {
            problems.push_back("node " + text(node.m_id) + ": it lies outside the node ids " + text(path->m_firstNodeId) +
                               " to " + text(path->m_lastNodeId) + " of its path " + text(path->m_id));
        }
    }

    std::unordered_set<int64_t> cellIndexes;
    for (const GameRoadNodeSpaceCell& cell : m_nodeSpace.m_cells) {
        // Cells are looked up by index, so an index may stand for one cell only.
        if (!cellIndexes.insert(cell.m_index).second) {
            problems.push_back("cell index " + text(cell.m_index) + " appears more than once");
        }
        for (const int32_t id : cell.m_nodeIds) {
            if (!nodeIds.contains(id)) problems.push_back("cell " + text(cell.m_index) + ": node id " + text(id) + " names no node");
        }
    }
    return problems;
}

std::vector<std::string> GameRoadPathTool::checkStartFinish(const GameRoadStartFinish& startFinish) const {
    std::vector<std::string> problems;
    // Searches the node list directly, so the check does not depend on initialize having run. Id 0
    // gets its own message because it means that no node was set.
    const auto checkId = [&](const char* name, int32_t id) {
        if (id == 0) {
            problems.push_back(std::string(name) + " is 0: it names no node");
        } else if (std::none_of(m_roadPaths.m_nodes.begin(), m_roadPaths.m_nodes.end(),
                                [id](const GameRoadPathNode& node) { return node.m_id == id; })) {
            problems.push_back(std::string(name) + " " + text(id) + " names no node");
        }
    };
    checkId("startNodeId", startFinish.startNodeId);
    checkId("finishNodeId", startFinish.finishNodeId);
    return problems;
}

bool GameRoadPathTool::initialize(eRoadDrivingDirection dir, int32_t startFinishResourceId) {
    m_roadPaths.initialize();
    // The grid is built over the graph, so the graph comes first.
    m_nodeSpace.initialize(m_roadPaths);
    // A failure returns before the race object space is sized, so a tool that answered false must
    // not be used.
    if (!loadStartFinish(dir, startFinishResourceId)) return false;
    // The object space covers the same square as the node grid: 50 cells of size 20 give an edge
    // of 1000.
    m_raceObjectSpace.initialize(m_nodeSpace.totalSize(), GameRaceObjectSpace::kCellWidth);
    return true;
}

void GameRoadPathTool::initialize(eRoadDrivingDirection dir, GameRoadStartFinish startFinish) {
    m_roadPaths.initialize();
    m_nodeSpace.initialize(m_roadPaths);
    setStartFinish(dir, std::move(startFinish));
    m_raceObjectSpace.initialize(m_nodeSpace.totalSize(), GameRaceObjectSpace::kCellWidth);
}

bool GameRoadPathTool::loadStartFinish(eRoadDrivingDirection dir, int32_t startFinishResourceId) {
    const std::optional<std::string> startFinishText = loadResourceText(startFinishResourceId, "start and finish");
    if (!startFinishText) return false;
    std::optional<GameRoadStartFinish> record = JsonHelper::fromJson<GameRoadStartFinish>(*startFinishText);
    if (!record) {
        Logx::error("Failed to load the start and finish file of resource {0}: it is not a start and finish record",
                    startFinishResourceId);
        return false;
    }
    // The stored start and finish change only here, after both the text and the record have been
    // obtained; the failures above leave them as they were.
    setStartFinish(dir, std::move(*record));
    return true;
}

void GameRoadPathTool::setStartFinish(eRoadDrivingDirection dir, GameRoadStartFinish startFinish) {
    m_startFinish = std::move(startFinish);
    // Comes before the two lookups, so that they read the ids as this call leaves them.
    m_startFinish.loadRaceFinish(dir);
    m_startNode = getStartNode(dir);
    m_finishNode = getFinishNode(dir);
}

const GameRoadPathNode* GameRoadPathTool::getStartNode(eRoadDrivingDirection dir) const {
    const int32_t id = m_startFinish.getStartNodeId(dir);
    // An id of 0 does not make loading fail, so the start node can be null on a published tool and
    // callers have to test for it. The same holds for the finish node.
    return id == 0 ? nullptr : m_roadPaths.findNode(id);
}

const GameRoadPathNode* GameRoadPathTool::getFinishNode(eRoadDrivingDirection dir) const {
    const int32_t id = m_startFinish.getFinishNodeId(dir);
    return id == 0 ? nullptr : m_roadPaths.findNode(id);
}

bool GameRoadPathTool::isInNode(int32_t min, int32_t max, int32_t cur) {
    // The ends may come in either order and the smaller one is excluded: for 10 and 20, a cur of
    // 10 fails while 11 and 20 pass.
    return cur > std::min(min, max) && cur <= std::max(min, max);
}

int32_t GameRoadPathTool::getLastNodeCount(int32_t curNodeId, eRoadDrivingDirection dir) const {
    // A result of 0 has two meanings: the car is at the finish, or the node, the finish or one of
    // their paths could not be resolved.
    if (curNodeId == 0) return 0;
    const GameRoadPathNode* node = m_roadPaths.findNode(curNodeId);
    const GameRoadPathNode* finish = getFinishNode(dir);
    if (!node || !finish) return 0;
    const GameRoadPath* curPath = m_roadPaths.findPath(node->pathId());
    const GameRoadPath* finishPath = m_roadPaths.findPath(finish->pathId());
    if (!curPath || !finishPath) return 0;
    const int32_t finishId = finish->id();
    const int32_t pathEnd = curPath->getLastNodeId(dir);
    if (curPath == finishPath) {
        if (finishId == curNodeId) return 0;
        // Applies when the finish lies ahead on the car's own path. Forward from node 10 on a path
        // ending at 20, a finish at 15 gives 5. A finish already passed, say 5, falls through: the
        // count then runs to the path's end and on through the following paths until this one
        // comes round again.
        if (isInNode(curNodeId, pathEnd, finishId)) return std::abs(finishId - curNodeId);
    }
    int32_t count = std::abs(pathEnd - curNodeId);
    const GameRoadPath* path = curPath;
    // Bounds the walk, since first-next links may form a loop that does not contain the finish
    // path. One more than the number of paths leaves room to return to the starting path.
    const int32_t limit = m_roadPaths.pathCount() + 1;
    for (int32_t visited = 0; visited < limit; ++visited) {
        // Only the first listed next path is followed, so at a fork the count is that of this
        // branch, whichever one the car takes.
        const int32_t nextId = path->getNextId(0, dir);
        // Where the road ends without a finish, the nodes counted up to that end are returned, not
        // 0.
        if (nextId == 0) return count;
        const GameRoadPath* next = m_roadPaths.findPath(nextId);
        if (!next) return count;
        if (next == finishPath) return count + std::abs(finishId - next->getFirstNodeId(dir));
        // A path crossed in full adds its node count: ids 21 to 40 add 20, being one step onto the
        // path and 19 along it.
        count += next->nodeCount();
        path = next;
    }
    if (Logx::isActive()) Logx::warn("Too many getLastNodeCount, curNodeId {0}, road direction {1}", curNodeId, directionName(dir));
    return count;
}

int32_t GameRoadPathTool::getTotalNodeCount(eRoadDrivingDirection dir) const {
    const int32_t startId = m_startFinish.getStartNodeId(dir);
    // A start id of 0 gives a total of 0 through the first test of getLastNodeCount.
    return getLastNodeCount(startId, dir);
}

float GameRoadPathTool::getTotalLength(eRoadDrivingDirection dir) const {
    // Uses one common distance per node, not the measured gaps between positions: 300 nodes at a
    // distance of 2 give 600.
    return m_roadPaths.nodeDistance() * static_cast<float>(getTotalNodeCount(dir));
}
