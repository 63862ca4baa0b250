#pragma once
// The states of the car-assemble scene and of the race, the keys of their state machines, and
// the views of the customisation camera.

#include "foundation/SystemHelper.h"

#include <cstdint>

enum class eCarAssembleState : int32_t {
    None = 0,
    Intro = 1,
    UIShow = 2,
};

enum class eRaceState : int32_t {
    None = 0,
    Intro = 1,
    Event = 2,
    CountDown = 3,
    Racing = 4,
    Finish = 5,
    FinishEvent = 6,
    ResultEvent = 7,
    Result = 8,
    Reward = 9,
};

// The race's result, the argument of its Result state.
enum class eRaceResult : int32_t {
    Success = 0,
    Fail = 1,
    Completed = 2,
};

// The customisation camera's pivots.
enum class eCustomCameraType : int32_t {
    Default = 0,
    Wheel = 1,
};

KH_ENUM_LIST(eCarAssembleState, None, Intro, UIShow);
KH_ENUM_LIST(eRaceState, None, Intro, Event, CountDown, Racing, Finish, FinishEvent, ResultEvent, Result, Reward);
KH_ENUM_LIST(eRaceResult, Success, Fail, Completed);
KH_ENUM_LIST(eCustomCameraType, Default, Wheel);
