#include "engine/core/GameObject.h"
#include "tests/support/EngineTest.h"
using namespace engine;
class ObjectTest : public testing_support::EngineTest {};
TEST_F(ObjectTest, Smoke) { auto* go = GameObject::create("a"); EXPECT_EQ(go->name(), "a"); }
