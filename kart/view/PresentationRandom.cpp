/*
 * Supplies one shared random stream, built on first use.
 */
#include "kart/view/PresentationRandom.h"

engine::RandomStream& PresentationRandom::stream() {
    static engine::RandomStream generator(0);
    return generator;
}
