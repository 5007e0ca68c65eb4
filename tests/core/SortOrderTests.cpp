/*
 * Tests how the preferred-key list is stored as one ';'-joined string and how it reorders header
 * rows. Listed keys come first, in list order. Each list entry takes the next unused row with that
 * key. Unlisted rows follow in their original order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/browse/PreferredOrder.h"

using namespace nebulka;

namespace {
// Takes the keys in row order, so an ordering can be compared as one vector.
std::vector<std::string> Keys(const std::vector<TFitHeaderLine>& rows) {
    std::vector<std::string> k;
    for (const auto& r : rows) k.push_back(r.Key);
    return k;
}
}  // namespace

TEST(SortOrder, StoredPreferredKeys) {
    // Empty entries between separators are kept, but one trailing separator adds no entry; an
    // empty string gives an empty list.
    EXPECT_EQ(SplitPreferredKeys("EXPTIME;;FILTER"), (std::vector<std::string>{"EXPTIME", "", "FILTER"}));
    EXPECT_EQ(SplitPreferredKeys("EXPTIME;DATE-OBS;"), (std::vector<std::string>{"EXPTIME", "DATE-OBS"}));
    EXPECT_EQ(SplitPreferredKeys(";A"), (std::vector<std::string>{"", "A"}));
    EXPECT_TRUE(SplitPreferredKeys("").empty());
    EXPECT_EQ(JoinPreferredKeys({"EXPTIME", "", "FILTER"}), "EXPTIME;;FILTER");
    EXPECT_EQ(SplitPreferredKeys(JoinPreferredKeys({"A", "B"})), (std::vector<std::string>{"A", "B"}));
}

TEST(SortOrder, ApplyPreferredOrder) {
    const std::vector<TFitHeaderLine> rows = {
        {"SIMPLE", "T"}, {"BITPIX", "16"}, {"NAXIS", "2"}, {"EXPTIME", "30"}, {"FILTER", "L"}};
    // OBJECT has no row and is skipped; SIMPLE, BITPIX and NAXIS are unlisted and keep their
    // relative order after the listed ones.
    EXPECT_EQ(Keys(ApplyPreferredOrder(rows, {"FILTER", "EXPTIME", "OBJECT"})),
              (std::vector<std::string>{"FILTER", "EXPTIME", "SIMPLE", "BITPIX", "NAXIS"}));
    EXPECT_EQ(Keys(ApplyPreferredOrder(rows, {})), Keys(rows));

    // Repeated keys: one row per entry, in the rows' order; a case-different key matches nothing.
    const std::vector<TFitHeaderLine> comments = {
        {"COMMENT", "one"}, {"NAXIS", "2"}, {"COMMENT", "two"}, {"COMMENT", "three"}};
    // "naxis" differs from "NAXIS" only in case and takes no row; the third COMMENT row is left
    // for the tail after NAXIS.
    const auto twice = ApplyPreferredOrder(comments, {"COMMENT", "COMMENT", "naxis"});
    ASSERT_EQ(twice.size(), 4u);
    EXPECT_EQ(twice[0].Value, "one");
    EXPECT_EQ(twice[1].Value, "two");
    EXPECT_EQ(twice[2].Key, "NAXIS");
    EXPECT_EQ(twice[3].Value, "three");
    // More entries than rows carrying the key place only the rows there are.
    const auto many = ApplyPreferredOrder({{"A", "1"}, {"B", "2"}}, {"B", "B", "B", ""});
    EXPECT_EQ(Keys(many), (std::vector<std::string>{"B", "A"}));
    // Keys and values are cut to 255 characters.
    const auto cut = ApplyPreferredOrder({{std::string(300, 'K'), std::string(400, 'v')}}, {"X"});
    EXPECT_EQ(cut[0].Key.size(), 255u);
    EXPECT_EQ(cut[0].Value.size(), 255u);
}
