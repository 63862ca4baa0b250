#pragma once
// The car effect templates (boost flames, collision burst, exhaust, wheel smoke, wind trail,
// terrain smoke, the spin-out effect), each a pooled object with particle systems whose looks
// come from "Effect/<name>.json" in the asset folder; and the kart's spin-out effect loader.
#include "data/eResource.h"

#include <cstdint>
#include <string>

void registerCarEffectTemplates();
// The template path of a car effect ("Effect/<name>", as the resource table has it); empty for
// another resource.
std::string carEffectPath(eResource id);
