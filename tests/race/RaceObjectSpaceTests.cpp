// The track-object grid: add, remove and the 3 × 3 search into the caller's buffer, which
// gives what the plain search gives (columns outer, rows inner, each cell in insertion order),
// the neighbour keys wrapping by index arithmetic at the edge columns.
#include "race/track/GameRaceObjectSpace.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

struct Placed final : GameRaceObjectBase {
    engine::Vector3 at{0.0f};
    engine::Vector3 raceObjectPosition() const override { return at; }
};

// The search as the game specifies it, over a copy of the cells.
std::vector<GameRaceObjectBase*> plainSearch(const GameRaceObjectSpace& space, const engine::Vector3& position) {
    std::vector<GameRaceObjectBase*> out;
    const auto cx = static_cast<int64_t>(position.x / static_cast<float>(space.cellSize()));
    const auto cz = static_cast<int64_t>(position.z / static_cast<float>(space.cellSize()));
    for (int64_t x = cx - 1; x <= cx + 1; ++x) {
        for (int64_t z = cz - 1; z <= cz + 1; ++z) {
            const auto cell = space.cells().find(x + z * space.cellWidth());
            if (cell == space.cells().end()) continue;
            for (GameRaceObjectBase* o : cell->second.m_raceObjects) out.push_back(o);
        }
    }
    return out;
}

class RaceObjectSpaceTest : public ::testing::Test {
protected:
    void SetUp() override { space.initialize(160, 16); }  // cells of 10
    Placed* place(float x, float z) {
        auto o = std::make_unique<Placed>();
        o->at = {x, 0.0f, z};
        EXPECT_TRUE(space.addRaceObject(o.get()));
        objects.push_back(std::move(o));
        return objects.back().get();
    }
    GameRaceObjectSpace space;
    std::vector<std::unique_ptr<Placed>> objects;
};

TEST_F(RaceObjectSpaceTest, TheBufferSearchGivesThePlainSearchEdgeColumnsIncluded) {
    // Objects in every cell of rows 0 to 4, two in some cells, in a scattered order.
    for (int round = 0; round < 2; ++round) {
        for (int z = 4; z >= 0; --z) {
            for (int x = 0; x < 16; ++x) {
                if (round == 1 && (x + z) % 3 != 0) continue;
                place(static_cast<float>(x) * 10.0f + 2.0f + static_cast<float>(round), static_cast<float>(z) * 10.0f + 5.0f);
            }
        }
    }
    std::vector<GameRaceObjectBase*> buffer;
    const engine::Vector3 probes[] = {
        {55, 0, 25}, {3, 0, 25}, {155, 0, 25}, {0, 0, 0}, {159, 0, 45}, {3, 0, 5}, {85, 0, 49.9f},
    };
    for (const engine::Vector3& at : probes) {
        space.findRaceObjects(at, buffer);
        EXPECT_EQ(buffer, plainSearch(space, at)) << at.x << " " << at.z;
        EXPECT_EQ(space.findRaceObjects(at), buffer);
    }
    // From column 0 of row 2 the search reads column 15 of rows 0 to 2 (keys 15, 31, 47).
    space.findRaceObjects({3, 0, 25}, buffer);
    int fromColumn15 = 0;
    for (GameRaceObjectBase* o : buffer) {
        if (o->raceObjectPosition().x > 150.0f) ++fromColumn15;
    }
    EXPECT_GT(fromColumn15, 0);
    // From column 15 of row 2 it reads column 0 of rows 2 to 4 (keys 32, 48, 64), not of row 1.
    space.findRaceObjects({155, 0, 25}, buffer);
    int fromColumn0 = 0;
    for (GameRaceObjectBase* o : buffer) {
        if (o->raceObjectPosition().x >= 10.0f) continue;
        ++fromColumn0;
        EXPECT_GE(o->raceObjectPosition().z, 20.0f);
    }
    EXPECT_GT(fromColumn0, 0);
}

TEST_F(RaceObjectSpaceTest, AddAndRemoveByTheCellOfTheCurrentPosition) {
    Placed* a = place(12, 12);
    Placed* b = place(14, 14);
    place(15, 15);
    std::vector<GameRaceObjectBase*> buffer{a};  // cleared by the search
    space.findRaceObjects({12, 0, 12}, buffer);
    EXPECT_EQ(buffer.size(), 3u);
    EXPECT_EQ(buffer[0], a) << "insertion order";
    EXPECT_TRUE(space.removeRaceObject(b));
    EXPECT_FALSE(space.removeRaceObject(b)) << "only once";
    space.findRaceObjects({12, 0, 12}, buffer);
    EXPECT_EQ(buffer.size(), 2u);
    a->at = {100, 0, 100};  // moved: looked up where it is now
    EXPECT_FALSE(space.removeRaceObject(a));
    EXPECT_FALSE(space.addRaceObject(nullptr));
    Placed off;
    off.at = {-15, 0, 12};  // column −1 (−5 would still be column 0: x is truncated toward zero)
    EXPECT_FALSE(space.addRaceObject(&off)) << "off the grid";
    space.findRaceObjects({-15, 0, 12}, buffer);
    EXPECT_TRUE(buffer.empty()) << "no search from off the grid";
}

TEST_F(RaceObjectSpaceTest, AGrownBufferIsReusedWithoutAllocating) {
    for (int i = 0; i < 20; ++i) place(50.0f + static_cast<float>(i) * 0.1f, 50.0f);
    std::vector<GameRaceObjectBase*> buffer;
    space.findRaceObjects({50, 0, 50}, buffer);
    const auto* data = buffer.data();
    const size_t capacity = buffer.capacity();
    for (int i = 0; i < 10; ++i) space.findRaceObjects({51, 0, 52}, buffer);
    EXPECT_EQ(buffer.data(), data);
    EXPECT_EQ(buffer.capacity(), capacity);
}

}  // namespace
