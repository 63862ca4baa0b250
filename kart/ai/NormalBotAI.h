#pragma once
// The AI of a traffic car: its one goal is added by the traffic car itself.
#include "kart/car/CarAI.h"

class NormalBotAI : public CarAI {};
