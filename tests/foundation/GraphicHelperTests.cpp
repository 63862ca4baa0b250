// Moving an object tree to a layer and back.
#include "foundation/GraphicHelper.h"

#include "tests/foundation/FoundationTest.h"

#include "engine/core/Builder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace foundation_tests {

using engine::LogType;
using KorvaneHelper::GraphicHelper;

namespace {

class GraphicHelperTest : public FoundationTest {
protected:
    // Card (1) > Frame (2) > Icon (3), Card > Label (4); depth-first order Card, Frame, Icon, Label.
    void SetUp() override {
        FoundationTest::SetUp();
        card = engine::Builder("Card")
                   .layer(1)
                   .child(engine::Builder("Frame").layer(2).child(engine::Builder("Icon").layer(3)))
                   .child(engine::Builder("Label").layer(4))
                   .build();
        tree = {card, find("Frame"), find("Frame/Icon"), find("Label")};
    }
    engine::GameObject* find(const char* path) const { return card->transform()->find(path)->gameObject(); }
    std::vector<int32_t> layers() const {
        std::vector<int32_t> out;
        for (auto* go : tree) out.push_back(go->layer());
        return out;
    }

    engine::GameObject* card = nullptr;
    std::vector<engine::GameObject*> tree;
};

TEST_F(GraphicHelperTest, ARecordedMoveOfATreeIsUndoneObjectByObject) {
    GraphicHelper::LayerRecord old;
    GraphicHelper::setLayer(card, 8, &old);
    EXPECT_EQ(layers(), (std::vector<int32_t>{8, 8, 8, 8}));
    EXPECT_EQ(old.size(), 4u);

    // A second move into the same record keeps the first layers it saw.
    GraphicHelper::setLayer(card, 9, &old);
    GraphicHelper::setLayer(card, old);
    EXPECT_EQ(layers(), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(GraphicHelperTest, ObjectsOutsideTheRecordKeepTheirLayer) {
    GraphicHelper::LayerRecord old;
    GraphicHelper::setLayer(find("Frame"), 8, &old);  // only the Frame subtree is recorded
    EXPECT_EQ(layers(), (std::vector<int32_t>{1, 8, 8, 4}));
    GraphicHelper::setLayer(card, 10);
    GraphicHelper::setLayer(card, old);
    EXPECT_EQ(layers(), (std::vector<int32_t>{10, 2, 3, 10}));
}

TEST_F(GraphicHelperTest, AMissingObjectIsReported) {
    GraphicHelper::LayerRecord old;
    GraphicHelper::setLayer(nullptr, 8, &old);
    GraphicHelper::setLayer(nullptr, old);
    EXPECT_EQ(logsOf(LogType::Error), (std::vector<std::string>{"gameObject is null", "gameObject is null"}));
    EXPECT_TRUE(old.empty());
}

}  // namespace
}  // namespace foundation_tests
