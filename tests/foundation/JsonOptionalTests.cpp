// Optional values in JSON: written as the value or null, read back to the same; a value of the
// wrong type is still a failure.
#include "foundation/JsonHelper.h"

#include "tests/foundation/FoundationTest.h"

#include <optional>
#include <string>

namespace foundation_tests {
namespace {

using KorvaneHelper::JsonHelper;

struct OptionalHolder {
    std::optional<std::string> m_name;
    // The default differs from both none and zero, so the tests can tell an absent key from a null
    // and from a stored 0.
    std::optional<int32_t> m_count = 3;
    KH_FIELDS(OptionalHolder, m_name, m_count)
};

class JsonOptionalTest : public FoundationTest {};

TEST_F(JsonOptionalTest, NoneIsNullAndAValueIsItselfBothWays) {
    OptionalHolder holder;
    // Without this the count would be written as 3.
    holder.m_count.reset();
    EXPECT_EQ(JsonHelper::toJson(holder), "{\"m_name\":null,\"m_count\":null}");
    EXPECT_EQ(JsonHelper::dump(JsonHelper::toNode(holder)), JsonHelper::toJson(holder)) << "document and text agree";

    // An empty text and a zero count as values, not as none.
    holder.m_name = "";
    holder.m_count = 0;
    const std::string json = JsonHelper::toJson(holder);
    EXPECT_EQ(json, "{\"m_name\":\"\",\"m_count\":0}");
    const auto back = JsonHelper::fromJson<OptionalHolder>(json);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->m_name.has_value()) << "the empty text is not none";
    EXPECT_EQ(*back->m_name, "");
    // An optional without a value never equals 0, so this also proves that the value is there.
    EXPECT_EQ(back->m_count, 0);

    const auto nulls = JsonHelper::fromJson<OptionalHolder>("{\"m_name\":null,\"m_count\":null}");
    ASSERT_TRUE(nulls);
    EXPECT_FALSE(nulls->m_name.has_value());
    EXPECT_FALSE(nulls->m_count.has_value()) << "null replaces the default";

    const auto absent = JsonHelper::fromJson<OptionalHolder>("{}");
    ASSERT_TRUE(absent);
    EXPECT_EQ(absent->m_count, 3) << "an absent key keeps the default";
}

TEST_F(JsonOptionalTest, AValueOfTheWrongTypeIsRefused) {
    // One field of the wrong type fails the whole record: fromJson returns nothing instead of a
    // holder with none in that field.
    EXPECT_FALSE(JsonHelper::fromJson<OptionalHolder>("{\"m_name\":5}"));
    EXPECT_FALSE(JsonHelper::fromJson<OptionalHolder>("{\"m_count\":\"x\"}"));
}

}  // namespace
}  // namespace foundation_tests
