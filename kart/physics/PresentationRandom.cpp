/*
 * Holds the shared presentation generator, created with seed 0 on first use.
 */
#include "kart/physics/PresentationRandom.h"

engine::RandomStream& PresentationRandom::stream() {
    static engine::RandomStream generator(0);
    return generator;
}
