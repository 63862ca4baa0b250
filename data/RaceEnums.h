#pragma once
// The kinds of races, track objects and start results that the race tables, the AI tables and
// the race records share, and the entrance rule on a car's max grade.

#include <cstdint>
#include <string>
#include <vector>

// The kind of a race; MultiBeginner and MultiPro are the league races.
enum class eRaceType : int32_t {
    None = 0,
    Campaign = 1,
    Gold = 2,
    Material = 3,
    CarCard = 4,
    MultiBeginner = 5,
    MultiPro = 6,
    Tutorial = 999,
};

// The league modes; the league mode table's row ids.
enum class eRaceMultiType : int32_t { None = 0, Beginner = 1, Pro = 2 };

// The direction of travel on a map's road.
enum class eRoadDrivingDirection : int32_t { Forward = 1, Backward = 2 };

// The kinds of track objects and what taking one does to a car.
enum class eRaceObjectType : int32_t { None = 0, Obstacle = 1, Item = 2, Assist = 3 };
enum class eRaceObjectEffect : int32_t { NitroCharge = 1, AddTime = 2, Booster = 3 };

// The result of the start timing at the countdown.
enum class eStartRpmResult : int32_t { Miss = 0, Good = 1, Perfect = 2 };

// The name of a race type for messages ("Campaign"); the number for a value without a name.
std::string raceTypeName(eRaceType raceType);

namespace race_entrance {

// The max-grade entrance rule of races and league modes: one listed grade admits exactly that
// max grade; two or more admit the max grades from the first to the second, both included
// (later entries are ignored, and a first above the second admits none). An empty list
// admits none.
inline bool isEnableMaxGrade(const std::vector<int32_t>& grades, int32_t maxGrade) {
    if (grades.empty()) return false;
    if (grades.size() == 1) return grades[0] == maxGrade;
    return grades[0] <= maxGrade && maxGrade <= grades[1];
}

}  // namespace race_entrance
