#include "race/track/TrackGenerator.h"

#include "foundation/JsonHelper.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <utility>

using KorvaneHelper::JsonHelper;

namespace {

constexpr double kPi = std::numbers::pi;

double radians(double degrees) { return degrees * kPi / 180.0; }

// A point of a road's centre line: position in the XZ plane, unit direction of travel and
// distance along the line.
struct CentrePoint {
    glm::dvec2 position;
    glm::dvec2 direction;
    double s = 0.0;
};

// Walks a centre line of straights and circular arcs, laying a point every spacing (arcs and
// straights each divided into equal steps as near the spacing as a whole number allows).
// Angles are counter-clockwise from +x towards +z.
class Turtle {
public:
    Turtle(glm::dvec2 position, double headingDegrees) : m_position(position), m_heading(radians(headingDegrees)) {
        m_points.push_back({m_position, direction(), 0.0});
    }

    void straight(double length) {
        const int steps = stepsFor(length);
        const glm::dvec2 start = m_position;
        const glm::dvec2 d = direction();
        for (int i = 1; i <= steps; ++i) lay(start + d * (length * i / steps), d, length / steps);
        m_position = start + d * length;
    }

    // A bend of `degrees` to the left (counter-clockwise) or right.
    void arc(double radius, double degrees, bool isLeft) {
        const double turn = radians(degrees);
        const double sign = isLeft ? 1.0 : -1.0;
        const glm::dvec2 d = direction();
        const glm::dvec2 normal = glm::dvec2(-d.y, d.x) * sign;  // towards the centre
        const glm::dvec2 centre = m_position + normal * radius;
        const double startAngle = std::atan2(m_position.y - centre.y, m_position.x - centre.x);
        const double startHeading = m_heading;
        const int steps = stepsFor(radius * turn);
        for (int i = 1; i <= steps; ++i) {
            const double angle = startAngle + sign * turn * i / steps;
            const double heading = startHeading + sign * turn * i / steps;
            lay(centre + radius * glm::dvec2(std::cos(angle), std::sin(angle)), {std::cos(heading), std::sin(heading)},
                radius * turn / steps);
        }
        m_heading = startHeading + sign * turn;
        m_position = centre + radius * glm::dvec2(std::cos(startAngle + sign * turn), std::sin(startAngle + sign * turn));
    }

    double s() const { return m_s; }
    const std::vector<CentrePoint>& points() const { return m_points; }

private:
    static int stepsFor(double length) {
        return std::max(1, static_cast<int>(std::lround(length / TrackGenerator::kNodeSpacing)));
    }
    glm::dvec2 direction() const { return {std::cos(m_heading), std::sin(m_heading)}; }
    void lay(glm::dvec2 position, glm::dvec2 d, double step) {
        m_s += step;
        m_points.push_back({position, d, m_s});
    }

    glm::dvec2 m_position;
    double m_heading;
    double m_s = 0.0;
    std::vector<CentrePoint> m_points;
};

// Heights along a centre line: straight-line pieces between (s, y) points, flat beyond the ends.
class HeightProfile {
public:
    explicit HeightProfile(std::vector<std::pair<double, double>> points) : m_points(std::move(points)) {}
    double at(double s) const {
        if (s <= m_points.front().first) return m_points.front().second;
        for (size_t i = 1; i < m_points.size(); ++i) {
            const auto& [s0, y0] = m_points[i - 1];
            const auto& [s1, y1] = m_points[i];
            if (s <= s1) return s1 == s0 ? y1 : y0 + (y1 - y0) * (s - s0) / (s1 - s0);
        }
        return m_points.back().second;
    }

private:
    std::vector<std::pair<double, double>> m_points;
};

// A road under construction: its nodes (with their directions, for the cell patches) and paths.
struct Road {
    std::vector<GameRoadPathNode> nodes;
    std::vector<glm::dvec2> directions;
    std::vector<GameRoadPath> paths;

    // Appends the points as a new path of consecutive ids, linked one to the next.
    int32_t addPath(const char* name, const std::vector<CentrePoint>& points, const HeightProfile& height) {
        GameRoadPath path;
        path.m_id = static_cast<int32_t>(paths.size()) + 1;
        path.m_name = name;
        path.m_firstNodeId = static_cast<int32_t>(nodes.size()) + 1;
        for (size_t i = 0; i < points.size(); ++i) {
            GameRoadPathNode node;
            node.m_id = static_cast<int32_t>(nodes.size()) + 1;
            node.m_position = engine::Vector3(static_cast<float>(points[i].position.x),
                                              static_cast<float>(height.at(points[i].s)),
                                              static_cast<float>(points[i].position.y));
            node.m_halfWidth = TrackGenerator::kHalfWidth;
            node.m_maxLane = TrackGenerator::kMaxLane;
            node.m_pathId = path.m_id;
            if (i > 0) {
                node.m_prevIds.push_back(node.m_id - 1);
                nodes.back().m_nextIds.push_back(node.m_id);
            }
            nodes.push_back(std::move(node));
            directions.push_back(points[i].direction);
        }
        path.m_lastNodeId = static_cast<int32_t>(nodes.size());
        paths.push_back(std::move(path));
        return paths.back().m_id;
    }

    GameRoadPath& path(int32_t id) { return paths[static_cast<size_t>(id - 1)]; }
    GameRoadPathNode& node(int32_t id) { return nodes[static_cast<size_t>(id - 1)]; }

    // Links the last node of path `from` to the first node of path `to`, and the paths.
    void link(int32_t from, int32_t to) {
        node(path(from).m_lastNodeId).m_nextIds.push_back(path(to).m_firstNodeId);
        node(path(to).m_firstNodeId).m_prevIds.push_back(path(from).m_lastNodeId);
        path(from).m_nextIds.push_back(to);
        path(to).m_prevIds.push_back(from);
    }
};

// The points of `points` from index `first` up to but not including `end`.
std::vector<CentrePoint> slice(const std::vector<CentrePoint>& points, size_t first, size_t end) {
    return {points.begin() + static_cast<std::ptrdiff_t>(first), points.begin() + static_cast<std::ptrdiff_t>(end)};
}

// The index of the point nearest to distance s along the line.
size_t indexAt(const std::vector<CentrePoint>& points, double s) {
    size_t best = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        if (std::fabs(points[i].s - s) < std::fabs(points[best].s - s)) best = i;
    }
    return best;
}

// Whether the node's patch (a rectangle along its direction) touches the square cell.
bool patchTouchesCell(const glm::dvec2& centre, const glm::dvec2& along, double cellX, double cellZ, double cellSize) {
    const double halfLength = 0.5 * TrackGenerator::kNodeSpacing * TrackGenerator::kPatchScale;
    const double halfWidth = TrackGenerator::kHalfWidth * TrackGenerator::kPatchScale;
    const glm::dvec2 across(-along.y, along.x);
    const glm::dvec2 corners[4] = {
        centre + along * halfLength + across * halfWidth, centre + along * halfLength - across * halfWidth,
        centre - along * halfLength + across * halfWidth, centre - along * halfLength - across * halfWidth};
    const glm::dvec2 cell[4] = {{cellX, cellZ}, {cellX + cellSize, cellZ}, {cellX, cellZ + cellSize},
                                {cellX + cellSize, cellZ + cellSize}};
    const glm::dvec2 axes[4] = {{1, 0}, {0, 1}, along, across};
    for (const glm::dvec2& axis : axes) {
        double minA = std::numeric_limits<double>::max(), maxA = -minA, minB = minA, maxB = -minA;
        for (const glm::dvec2& p : corners) {
            minA = std::min(minA, glm::dot(p, axis));
            maxA = std::max(maxA, glm::dot(p, axis));
        }
        for (const glm::dvec2& p : cell) {
            minB = std::min(minB, glm::dot(p, axis));
            maxB = std::max(maxB, glm::dot(p, axis));
        }
        if (maxA < minB || maxB < minA) return false;
    }
    return true;
}

// Moves the road inside its grid, sizes the grid and lists the nodes of every cell.
GameRoadPathTool finish(Road road, bool isLoop) {
    float minX = std::numeric_limits<float>::max(), minZ = minX, maxX = -minX, maxZ = -minX;
    for (const GameRoadPathNode& node : road.nodes) {
        minX = std::min(minX, node.m_position.x);
        maxX = std::max(maxX, node.m_position.x);
        minZ = std::min(minZ, node.m_position.z);
        maxZ = std::max(maxZ, node.m_position.z);
    }
    const float extent = std::max(std::max(maxX - minX, maxZ - minZ) + 2.0f * TrackGenerator::kMargin,
                                  16.0f * static_cast<float>(TrackGenerator::kMinRaceObjectCell));
    const int32_t cellWidth = static_cast<int32_t>(std::ceil(extent / TrackGenerator::kCellSize));
    // Centred in the square, on whole units.
    const float size = static_cast<float>(cellWidth * TrackGenerator::kCellSize);
    const float shiftX = std::round((size - (maxX - minX)) * 0.5f) - minX;
    const float shiftZ = std::round((size - (maxZ - minZ)) * 0.5f) - minZ;
    for (GameRoadPathNode& node : road.nodes) {
        node.m_position.x += shiftX;
        node.m_position.z += shiftZ;
    }

    std::map<int64_t, std::vector<int32_t>> cells;
    const double cellSize = TrackGenerator::kCellSize;
    const double reach = TrackGenerator::kHalfWidth * TrackGenerator::kPatchScale + TrackGenerator::kNodeSpacing;
    for (size_t i = 0; i < road.nodes.size(); ++i) {
        const GameRoadPathNode& node = road.nodes[i];
        const glm::dvec2 centre(node.m_position.x, node.m_position.z);
        const int64_t firstColumn = static_cast<int64_t>(std::floor((centre.x - reach) / cellSize));
        const int64_t lastColumn = static_cast<int64_t>(std::floor((centre.x + reach) / cellSize));
        const int64_t firstRow = static_cast<int64_t>(std::floor((centre.y - reach) / cellSize));
        const int64_t lastRow = static_cast<int64_t>(std::floor((centre.y + reach) / cellSize));
        for (int64_t row = firstRow; row <= lastRow; ++row) {
            for (int64_t column = firstColumn; column <= lastColumn; ++column) {
                if (patchTouchesCell(centre, road.directions[i], column * cellSize, row * cellSize, cellSize)) {
                    cells[column + row * cellWidth].push_back(node.m_id);
                }
            }
        }
    }

    GameRoadPathTool tool;
    tool.m_isLoopPath = isLoop;
    tool.m_roadPaths.m_nodes = std::move(road.nodes);
    tool.m_roadPaths.m_gamePaths = std::move(road.paths);
    tool.m_roadPaths.m_nodeDistance = TrackGenerator::kNodeSpacing;
    tool.m_nodeSpace.m_cellWidth = cellWidth;
    tool.m_nodeSpace.m_cellSize = TrackGenerator::kCellSize;
    for (auto& [index, ids] : cells) tool.m_nodeSpace.m_cells.emplace_back(index, ids);
    return tool;
}

// A start or finish pose on a node, facing the Forward direction.
LocalTransform poseAt(const GameRoadPathNode& node, const glm::dvec2& direction, const char* name) {
    LocalTransform pose;
    pose.name = name;
    pose.position = node.m_position;
    const float yaw = static_cast<float>(std::atan2(direction.x, direction.y));
    pose.rotation = glm::angleAxis(yaw, engine::Vector3(0.0f, 1.0f, 0.0f));
    pose.localScale = engine::Vector3(20.0f, 5.0f, 1.0f);
    return pose;
}

GameRoadStartFinish startFinish(const GameRoadPathTool& road, int32_t startNodeId, int32_t finishNodeId) {
    const auto direction = [&](int32_t id) {
        const GameRoadPathNode& node = road.m_roadPaths.m_nodes[static_cast<size_t>(id - 1)];
        const GameRoadPathNode& next = road.m_roadPaths.m_nodes[static_cast<size_t>(node.m_nextIds.front() - 1)];
        return glm::normalize(glm::dvec2(next.m_position.x - node.m_position.x, next.m_position.z - node.m_position.z));
    };
    GameRoadStartFinish record;
    record.start = poseAt(road.m_roadPaths.m_nodes[static_cast<size_t>(startNodeId - 1)], direction(startNodeId), "Start");
    record.finish =
        poseAt(road.m_roadPaths.m_nodes[static_cast<size_t>(finishNodeId - 1)], direction(finishNodeId), "Finish");
    record.startNodeId = startNodeId;
    record.finishNodeId = finishNodeId;
    // The Forward race's length, as the graph counts it.
    std::vector<std::string> problems;
    std::unique_ptr<GameRoadPathTool> loaded = GameRoadPathTool::read(JsonHelper::toJson(road), problems);
    if (loaded) {
        loaded->initialize(eRoadDrivingDirection::Forward, record);
        record.length = static_cast<int32_t>(std::lround(loaded->getTotalLength(eRoadDrivingDirection::Forward)));
    }
    return record;
}

constexpr double kFlatHeight = 10.0;

}  // namespace

TrackGenerator::Track TrackGenerator::oval() {
    // A stadium: straights of 200 joined by half circles of radius 60, driven counter-clockwise
    // from the middle of the lower straight.
    constexpr double kStraight = 200.0;
    constexpr double kRadius = 60.0;
    Turtle turtle({0.0, 0.0}, 0.0);
    turtle.straight(kStraight / 2);
    turtle.arc(kRadius, 180.0, true);
    turtle.straight(kStraight);
    turtle.arc(kRadius, 180.0, true);
    turtle.straight(kStraight / 2);
    const double length = turtle.s();
    const std::vector<CentrePoint>& points = turtle.points();  // the last point is the first again

    Road road;
    const int32_t loop = road.addPath("Oval", slice(points, 0, points.size() - 1), HeightProfile({{0.0, kFlatHeight}}));
    road.link(loop, loop);

    Track track;
    track.name = "Map01";
    // The finish 25 before the middle of the lower straight, the start 25 after it.
    const int32_t startId = static_cast<int32_t>(indexAt(points, 25.0)) + 1;
    const int32_t finishId = static_cast<int32_t>(indexAt(points, length - 25.0)) + 1;
    track.road = finish(std::move(road), true);
    track.startFinish = startFinish(track.road, startId, finishId);
    return track;
}

TrackGenerator::Track TrackGenerator::figureEight() {
    // Two lobes joined by diagonals that cross at the origin at right angles. The left lobe's
    // straight (150, heading −z) carries the start and finish; the right lobe's (200, heading −z)
    // the fork: a straight branch and a side branch that swings 30 outwards and back.
    constexpr double kRadius = 60.0;
    constexpr double kLeftStraight = 150.0;
    constexpr double kRightStraight = 200.0;
    constexpr double kForkAt = 20.0;  // from each end of the right straight
    constexpr double kLobeTurn = 135.0;
    const double sin45 = std::sqrt(0.5);
    const double leftDiagonal = kLeftStraight / 2 / sin45 + kRadius;
    const double rightDiagonal = kRightStraight / 2 / sin45 + kRadius;

    // The main loop from the merge point on the right straight round to the fork point.
    Turtle main({0.0, 0.0}, -90.0);
    main.straight(kForkAt);
    main.arc(kRadius, kLobeTurn, false);
    const double upStart = main.s();
    main.straight(rightDiagonal);
    const double bridgeCrossing = main.s();
    main.straight(leftDiagonal);
    const double upEnd = main.s();
    main.arc(kRadius, kLobeTurn, true);
    const double straightStart = main.s();
    main.straight(kLeftStraight);
    main.arc(kRadius, kLobeTurn, true);
    const double downStart = main.s();
    main.straight(leftDiagonal);
    const double lowCrossing = main.s();
    main.straight(rightDiagonal);
    const double downEnd = main.s();
    main.arc(kRadius, kLobeTurn, false);
    main.straight(kForkAt);
    const std::vector<CentrePoint>& loop = main.points();

    // Lobes at 23; the first diagonal down to 10 and the second up to 36 (the bridge), each flat
    // for 50 on both sides of the crossing.
    constexpr double kLobe = 23.0;
    constexpr double kBridge = 36.0;
    constexpr double kFlat = 50.0;
    const HeightProfile height({{upStart, kLobe},
                                {bridgeCrossing - kFlat, kBridge},
                                {bridgeCrossing + kFlat, kBridge},
                                {upEnd, kLobe},
                                {downStart, kLobe},
                                {lowCrossing - kFlat, kFlatHeight},
                                {lowCrossing + kFlat, kFlatHeight},
                                {downEnd, kLobe}});
    const HeightProfile lobe({{0.0, kLobe}});

    // The two branches from the fork point (the main loop's last point) to the merge point.
    const CentrePoint forkPoint = loop.back();
    const glm::dvec2 forkPosition = forkPoint.position;
    const double branchLength = kRightStraight - 2 * kForkAt;
    Turtle straightBranch(forkPosition, -90.0);
    straightBranch.straight(branchLength);
    constexpr double kSideRadius = 45.0;
    constexpr double kSideOffset = 30.0;
    const double sideTurn = std::acos(1.0 - kSideOffset / (2.0 * kSideRadius)) * 180.0 / kPi;
    const double sideAlong = 2.0 * kSideRadius * std::sin(radians(sideTurn));
    Turtle sideBranch(forkPosition, -90.0);
    sideBranch.arc(kSideRadius, sideTurn, true);
    sideBranch.arc(kSideRadius, sideTurn, false);
    sideBranch.straight(branchLength - 2.0 * sideAlong);
    sideBranch.arc(kSideRadius, sideTurn, false);
    sideBranch.arc(kSideRadius, sideTurn, true);

    // The main loop in two paths, split between the finish (40 along the left straight) and
    // the start (100 along it).
    const size_t finishIndex = indexAt(loop, straightStart + 40.0);
    const size_t splitIndex = indexAt(loop, straightStart + 70.0);
    const size_t startIndex = indexAt(loop, straightStart + 100.0);

    Road road;
    const int32_t toSplit = road.addPath("MergeToStraight", slice(loop, 0, splitIndex + 1), height);
    const int32_t toFork = road.addPath("StraightToFork", slice(loop, splitIndex + 1, loop.size()), height);
    const std::vector<CentrePoint>& straightPoints = straightBranch.points();
    const std::vector<CentrePoint>& sidePoints = sideBranch.points();
    const int32_t straight = road.addPath("ForkStraight", slice(straightPoints, 1, straightPoints.size() - 1), lobe);
    const int32_t side = road.addPath("ForkSide", slice(sidePoints, 1, sidePoints.size() - 1), lobe);
    road.link(toSplit, toFork);
    road.link(toFork, straight);
    road.link(toFork, side);
    road.link(straight, toSplit);
    road.link(side, toSplit);

    Track track;
    track.name = "Map02";
    track.road = finish(std::move(road), true);
    track.startFinish =
        startFinish(track.road, static_cast<int32_t>(startIndex) + 1, static_cast<int32_t>(finishIndex) + 1);
    return track;
}

std::vector<TrackGenerator::File> TrackGenerator::files(const Track& track) {
    const std::string folder = "Track/" + track.name;
    const std::string road = JsonHelper::toJson(track.road, true) + "\n";
    return {
        {folder + "_RoadPath_Forward.json", road},
        {folder + "_RoadPath_Backward.json", road},
        {folder + "_StartFinish.json", JsonHelper::toJson(track.startFinish, true) + "\n"},
        {folder + "_RaceObjects.json", "{\n    \"m_objectDatas\": []\n}\n"},
        {folder + "_NormalBots.json", "{\n    \"m_entities\": []\n}\n"},
    };
}

std::vector<TrackGenerator::File> TrackGenerator::files() {
    std::vector<File> all = files(oval());
    for (File& file : files(figureEight())) all.push_back(std::move(file));
    return all;
}
