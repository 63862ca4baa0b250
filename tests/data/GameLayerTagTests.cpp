/*
 * Checks that nameGameLayers() puts the game's layer names at their numbers in engine::Layers and
 * that SystemHelper turns eTag values into their enumerator names.
 */
#include "data/eLayer.h"
#include "data/eTag.h"

#include "foundation/SystemHelper.h"

#include "engine/core/Layers.h"

#include <gtest/gtest.h>

// The names the game's objects and casts look layers and tags up by.
TEST(GameLayerTagTest, LayersAreNamedAtTheirNumbersAndTagsReadAsTheirNames) {
    // Layer names are shared by the whole process, so the test clears them before naming and again
    // at the end.
    engine::Layers::resetNames();
    nameGameLayers();
    EXPECT_EQ(engine::Layers::nameToLayer("KartBoxCollider"), 11);
    EXPECT_EQ(engine::Layers::nameToLayer("Terrain"), 12);
    EXPECT_EQ(engine::Layers::nameToLayer("RaceObject"), 15);
    EXPECT_EQ(engine::Layers::nameToLayer("Hud3D"), 16);
    EXPECT_EQ(engine::Layers::nameToLayer("Car3DTexture"), 17);
    EXPECT_EQ(engine::Layers::name(0), "Default");
    engine::Layers::resetNames();

    EXPECT_EQ(KorvaneHelper::SystemHelper::getEnumName(eTag::MiniMapCamera), "MiniMapCamera");
    EXPECT_EQ(KorvaneHelper::SystemHelper::getEnumName(eTag::RaceObject), "RaceObject");
}
