/*
 * Checks the printed form of paths, groups and terms, with and without padding. The path table
 * mixes present and absent group, index and term, and includes the largest index and term number
 * their types can hold.
 */
#include "core/bt/bt.hpp"

#include <gtest/gtest.h>

namespace belvarn::bt {
namespace {

TEST(Path, PrintsGroupIndexAndTerm) {
    struct Case {
        Path path;
        std::string_view spec;
        std::string_view want;
    };
    // With a width of 20, "BG-25[2]/BT-131" has 15 characters and gains five spaces, while
    // "Invoice" has 7 and gains thirteen.
    const Case cases[] = {
        {{}, "", "Invoice"},
        {{.group = std::nullopt, .index = 5, .term = BtId{1}}, "", "BT-1"},  // no index without a group
        {{.group = std::nullopt, .index = 5, .term = std::nullopt}, "", "Invoice"},
        {{.group = Group::BG_25, .index = 2, .term = BtId{131}}, "", "BG-25[2]/BT-131"},
        {{.group = Group::BG_23, .index = 0, .term = std::nullopt}, "", "BG-23[0]"},
        {{.group = Group::BG_4, .index = std::nullopt, .term = BtId{27}}, "", "BG-4/BT-27"},
        {{.group = Group::BG_22, .index = std::nullopt, .term = BtId{115}}, "", "BG-22/BT-115"},
        {{.group = Group::BG_13, .index = std::nullopt, .term = std::nullopt}, "", "BG-13"},
        {{.group = Group::BG_20, .index = UINT64_MAX, .term = BtId{65535}}, "",
         "BG-20[18446744073709551615]/BT-65535"},
        {{.group = Group::BG_25, .index = 2, .term = BtId{131}}, "20", "BG-25[2]/BT-131     "},
        {{}, "20", "Invoice             "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        // The parsed spec is dereferenced without a test, so a spec added to the table must be one
        // that parse_spec accepts.
        EXPECT_EQ(to_string(c.path, *fmt::parse_spec(c.spec)), c.want);
    }
}

// Covers all twelve groups, so a number at the wrong position in the lookup table shows up here.
TEST(Group, NumbersInOrder) {
    const std::pair<Group, std::uint16_t> cases[] = {
        {Group::BG_4, 4},   {Group::BG_7, 7},   {Group::BG_10, 10}, {Group::BG_11, 11},
        {Group::BG_13, 13}, {Group::BG_16, 16}, {Group::BG_20, 20}, {Group::BG_21, 21},
        {Group::BG_22, 22}, {Group::BG_23, 23}, {Group::BG_24, 24}, {Group::BG_25, 25},
    };
    for (const auto& [group, number] : cases) {
        SCOPED_TRACE(number);
        EXPECT_EQ(number_of(group), number);
    }
}

TEST(BtId, PrintsItsNumber) {
    EXPECT_EQ(to_string(BtId{24}), "BT-24");
    EXPECT_EQ(to_string(BtId{0}), "BT-0");
    EXPECT_EQ(to_string(BtId{24}, *fmt::parse_spec(">7")), "  BT-24");
}

}  // namespace
}  // namespace belvarn::bt
