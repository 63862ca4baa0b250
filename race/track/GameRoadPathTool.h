#pragma once
// The road graph of the current race: nodes and paths, the node grid, the start and finish
// record and the grid of track objects, reached through one process-wide instance.
//
//   if (GameRoadPathTool* road = GameRoadPathTool::loadRace(*raceRow)) { ... }
//   const GameRoadPathNode* node = GameRoadPathTool::instance()->findNode(carPosition, suid, false);
//   ...
//   GameRoadPathTool::clearInstance();   // the race scene's teardown
//
// A road file is checked when it is read: a cell width and a cell size above 0 whose product
// is at least 16 (the track-object grid divides it by 16), unique node, path and cell ids,
// every node and path that a node, a path or a cell names present, and each path's id range
// made of its own nodes. A file that fails is refused with one error per problem. The instance
// is published only once a load and its initialisation succeed; a load that fails leaves no
// instance (never the previous race's graph). The engine's runtime reset clears it too.

#include "race/track/GameRaceObjectSpace.h"
#include "race/track/GameRoadNodeSpace.h"
#include "race/track/GameRoadPaths.h"
#include "race/track/GameRoadStartFinish.h"

#include "data/RaceEnums.h"

#include "foundation/Fields.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class RaceRow;

class GameRoadPathTool {
public:
    GameRoadPathTool() = default;
    GameRoadPathTool(const GameRoadPathTool&) = delete;
    GameRoadPathTool& operator=(const GameRoadPathTool&) = delete;
    // Moves only before initialize (the graph links to itself from then on).
    GameRoadPathTool(GameRoadPathTool&&) = default;
    GameRoadPathTool& operator=(GameRoadPathTool&&) = default;

    // The current graph; null before the first race, after a failed load and after clearInstance.
    static GameRoadPathTool* instance();
    static void clearInstance();

    // The graph of the race: the road file of its map for its direction (through the map row
    // and the resource table), initialised with its start and finish file, made the instance.
    // Null (logged) on any failure; the previous instance is gone either way.
    static GameRoadPathTool* loadRace(const RaceRow& race);
    // The same from a road file's text and a start and finish resource id.
    static GameRoadPathTool* load(std::string_view roadText, eRoadDrivingDirection dir, int32_t startFinishResourceId);
    // The same with a start and finish record at hand.
    static GameRoadPathTool* load(std::string_view roadText, eRoadDrivingDirection dir, GameRoadStartFinish startFinish);

    // A road file read and checked, not initialised, nothing logged: null and the problems
    // (one line each) when it is not JSON, not a road file or fails a check.
    static std::unique_ptr<GameRoadPathTool> read(std::string_view roadText, std::vector<std::string>& problems);
    // The problems of a read graph, one line each; none for a sound file.
    std::vector<std::string> check() const;
    // The problems of a start and finish record against this graph: start and finish nodes
    // unknown or 0.
    std::vector<std::string> checkStartFinish(const GameRoadStartFinish& startFinish) const;

    // Builds the id maps and the node grid, reads the start and finish file of the resource
    // id and places the finish line, and creates the empty track-object grid. False (logged)
    // when the start and finish file cannot be read.
    bool initialize(eRoadDrivingDirection dir, int32_t startFinishResourceId);
    // The same with a start and finish record at hand.
    void initialize(eRoadDrivingDirection dir, GameRoadStartFinish startFinish);

    const GameRoadPathNode* findNode(int32_t nodeId) const { return m_roadPaths.findNode(nodeId); }
    const GameRoadPath* findPath(int32_t pathId) const { return m_roadPaths.findPath(pathId); }
    const GameRoadPathNode* findNode(const engine::Vector3& position, int32_t carSuid, bool isAutoSteerExceptionPathCheck) {
        return m_nodeSpace.findNode(position, carSuid, isAutoSteerExceptionPathCheck);
    }

    // Nodes left from the node to the finish node for the direction.
    int32_t getLastNodeCount(int32_t curNodeId, eRoadDrivingDirection dir) const;
    int32_t getTotalNodeCount(eRoadDrivingDirection dir) const;
    float getTotalLength(eRoadDrivingDirection dir) const;
    // True when cur is above the smaller bound and not above the larger.
    static bool isInNode(int32_t min, int32_t max, int32_t cur);

    // Reads the start and finish file of the resource id, places the finish line and sets the
    // start and finish nodes. False (logged) when the file cannot be read.
    bool loadStartFinish(eRoadDrivingDirection dir, int32_t startFinishResourceId);
    const LocalTransform& getStart(eRoadDrivingDirection dir) const { return m_startFinish.getStart(dir); }
    const LocalTransform& getFinish(eRoadDrivingDirection dir) const { return m_startFinish.getFinish(dir); }
    // The node of the direction's start or finish id; null for 0 or an unknown id.
    const GameRoadPathNode* getStartNode(eRoadDrivingDirection dir) const;
    const GameRoadPathNode* getFinishNode(eRoadDrivingDirection dir) const;
    const GameRoadStartFinish& getStartFinish() const { return m_startFinish; }
    const GameRoadPathNode* startNode() const { return m_startNode; }
    const GameRoadPathNode* finishNode() const { return m_finishNode; }

    GameRoadPaths& roadPaths() { return m_roadPaths; }
    const GameRoadPaths& roadPaths() const { return m_roadPaths; }
    GameRoadNodeSpace& nodeSpace() { return m_nodeSpace; }
    const GameRoadNodeSpace& nodeSpace() const { return m_nodeSpace; }
    void nodeSpace(GameRoadNodeSpace space) { m_nodeSpace = std::move(space); }
    GameRaceObjectSpace& raceObjectSpace() { return m_raceObjectSpace; }
    const GameRaceObjectSpace& raceObjectSpace() const { return m_raceObjectSpace; }
    int32_t nodeFaceInterval() const { return m_nodeFaceInterval; }
    int32_t defaultStartOffset() const { return m_defaultStartOffset; }
    int32_t defaultFinishOffset() const { return m_defaultFinishOffset; }
    bool isLoopPath() const { return m_isLoopPath; }

    int32_t m_nodeFaceInterval = 12;
    int32_t m_defaultStartOffset = 5;
    int32_t m_defaultFinishOffset = 10;
    bool m_isLoopPath = false;
    GameRoadPaths m_roadPaths;
    GameRoadNodeSpace m_nodeSpace;

    KH_FIELDS(GameRoadPathTool, m_nodeFaceInterval, m_defaultStartOffset, m_defaultFinishOffset, m_isLoopPath,
              m_roadPaths, m_nodeSpace)

private:
    // Publishes a graph that loaded and initialised.
    static GameRoadPathTool* publish(std::unique_ptr<GameRoadPathTool> tool);
    // read(), each problem logged as an error.
    static std::unique_ptr<GameRoadPathTool> readLogged(std::string_view roadText);
    void setStartFinish(eRoadDrivingDirection dir, GameRoadStartFinish startFinish);

    GameRoadStartFinish m_startFinish;
    const GameRoadPathNode* m_startNode = nullptr;
    const GameRoadPathNode* m_finishNode = nullptr;
    GameRaceObjectSpace m_raceObjectSpace;
};
