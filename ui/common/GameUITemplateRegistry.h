#pragma once
// Registering one of the game's UI templates under the resource table's path of its id.
#include "data/eResource.h"

#include "engine/scene/Templates.h"

// Registers `builder` under the path of `resource`; false (logged) when it has none.
bool registGameUITemplate(eResource resource, engine::TemplateBuilder builder);
