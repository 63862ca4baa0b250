// Shared records in JSON: written as the record itself or null, read into a new shared object.
#include "foundation/JsonHelper.h"

#include "tests/foundation/FoundationTest.h"

#include <memory>
#include <vector>

namespace foundation_tests {
namespace {

using KorvaneHelper::JsonHelper;

struct SharedPart {
    // A default other than zero shows that a record read from {} was built with its own defaults.
    int32_t m_level = 1;
    KH_FIELDS(SharedPart, m_level)
};

struct SharedHolder {
    std::shared_ptr<SharedPart> m_part;
    std::vector<std::shared_ptr<SharedPart>> m_parts;
    KH_FIELDS(SharedHolder, m_part, m_parts)
};

class JsonSharedPointerTest : public FoundationTest {};

TEST_F(JsonSharedPointerTest, ARecordAndNullRoundTrip) {
    SharedHolder holder;
    // m_part stays null, so null is covered both as a field and as a list element.
    holder.m_parts = {std::make_shared<SharedPart>(SharedPart{4}), nullptr};
    const std::string json = JsonHelper::toJson(holder);
    EXPECT_EQ(json, "{\"m_part\":null,\"m_parts\":[{\"m_level\":4},null]}");

    const auto back = JsonHelper::fromJson<SharedHolder>(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_part, nullptr);
    // Asserted before the elements are indexed, since indexing past the end would be undefined.
    ASSERT_EQ(back->m_parts.size(), 2u);
    ASSERT_NE(back->m_parts[0], nullptr);
    EXPECT_NE(back->m_parts[0], holder.m_parts[0]) << "a new object";
    EXPECT_EQ(back->m_parts[0]->m_level, 4);
    EXPECT_EQ(back->m_parts[1], nullptr);
}

TEST_F(JsonSharedPointerTest, AnAbsentKeyKeepsTheDefaultAndAMismatchIsAFailure) {
    // An object without keys still makes a new record, unlike null, which gives a null pointer.
    const auto absent = JsonHelper::fromJson<SharedHolder>("{\"m_parts\":[{}]}");
    ASSERT_TRUE(absent);
    EXPECT_EQ(absent->m_part, nullptr);
    ASSERT_NE(absent->m_parts[0], nullptr);
    EXPECT_EQ(absent->m_parts[0]->m_level, 1);

    // The failure inside the nested record reaches the outer result.
    EXPECT_FALSE(JsonHelper::fromJson<SharedHolder>("{\"m_part\":{\"m_level\":\"high\"}}"));
    // A number is neither a record nor null.
    EXPECT_FALSE(JsonHelper::fromJson<SharedHolder>("{\"m_part\":7}"));
    EXPECT_FALSE(logsOf(engine::LogType::Error).empty());
}

}  // namespace
}  // namespace foundation_tests
