#include "engine/core/Runtime.h"
int main() { engine::Runtime::instance().step(0.016f); return 0; }
