#pragma once
// The generator of the two shipped tracks. Map 1 is an oval; map 2 a figure-eight whose second
// diagonal crosses the first on a bridge, with a fork on its right-hand straight into a
// straight and a side branch that merge again. Both give byte-identical files on every run:
//
//   for (const TrackGenerator::File& file : TrackGenerator::files()) write(out / file.path, file.text);
//
// Rules the tracks keep: every node and road edge at least 50 inside the grid's square on each
// side, on a square of at least 16 × kMinRaceObjectCell; every road point at y 10 or above; the bridge 26 above the road under it, no slope
// above 15%; bends of radius 40 or more; 2 lanes, half width 8, node spacing 5 (within a tenth
// on bends, each piece divided evenly), cell size 10; each cell lists the nodes whose patch of road (half width × 1.2 across,
// half a spacing × 1.2 along) touches it; start and finish on a flat straight, 50 or more apart,
// with the finish behind the start, so that no grid place of either direction (up to 18 behind
// its start) lies on or past its finish.
//
// A map's Backward road file holds the same graph as its Forward one: the race reverses the
// reads. The main loop of the figure-eight is split into two paths between the finish and the
// start, so that a car's branch memory, which at a merge also takes in the path before the
// fork, never holds a path the car still has to drive before its finish.

#include "race/track/GameRoadPathTool.h"
#include "race/track/GameRoadStartFinish.h"

#include <cstdint>
#include <string>
#include <vector>

class TrackGenerator {
public:
    static constexpr float kNodeSpacing = 5.0f;
    static constexpr float kHalfWidth = 8.0f;
    static constexpr int32_t kMaxLane = 2;
    static constexpr int32_t kCellSize = 10;
    // Node positions keep this far from the grid's sides (their road edges 52).
    static constexpr float kMargin = 60.0f;
    // The track-object grid has 16 cells per row over the node grid's square; its cells are at
    // least this wide, so that the search of the 3 × 3 cells around a car reaches a whole cell
    // beyond the car's own in every direction: as far as the computer cars look ahead for
    // objects (34 nodes of 5 at most).
    static constexpr int32_t kMinRaceObjectCell = 170;
    // The patch of road a node stands for, as multiples of half the spacing and the half width.
    static constexpr float kPatchScale = 1.2f;

    struct Track {
        std::string name;  // "Map01"
        GameRoadPathTool road;
        GameRoadStartFinish startFinish;
    };
    struct File {
        std::string path;  // relative to the asset folder: "Track/Map01_RoadPath_Forward.json"
        std::string text;
    };

    TrackGenerator() = delete;

    static Track oval();
    static Track figureEight();
    // The road files of both directions, the start and finish file and the empty race-objects
    // and traffic files of both maps, in a fixed order.
    static std::vector<File> files();
    // The file texts of one track.
    static std::vector<File> files(const Track& track);
};
