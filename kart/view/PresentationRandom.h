#pragma once
// The presentation generator lives with the kart physics (the effects below the view use it).
#include "kart/physics/PresentationRandom.h"
