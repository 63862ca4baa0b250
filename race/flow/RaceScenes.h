#pragma once

#include <cstdint>
// The race's scenes and templates. "Race" (the additive logic scene of every race) holds the
// race root with the kart input manager, the race camera rig and the race UI root; each map's
// scene ("Build" + the map scene's file name) holds the map's road and walls, drawn, with the
// light. Also registers the racing-car, view and finish-line templates and the car AI.
//
//   registerRaceFlow();      // once the tables are loaded

// Registers the templates, the car AI's classes, the finish-line loader and the scenes (in
// place of any placeholder under the same names).
void registerRaceFlow();
// Builds the map's road and walls from its forward road file; false (logged) when the file
// does not read.
bool buildMapScene(int32_t mapId);
