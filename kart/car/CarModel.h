#pragma once
// The pooled visual model of a car.
#include "kart/entity/Entity.h"

class CarModel : public EntityModel {};
