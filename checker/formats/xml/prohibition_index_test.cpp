#include "formats/xml/prohibition_index.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace belvarn_formats::xml {
namespace {

constexpr std::array<ProhibitionRow, 6> rows{{
    {"R-1", "/ubl:Invoice", "cac:PrepaidPayment"},
    {"R-2", "//cac:Address", "cbc:ID"},
    {"R-3", "/rsm:Root/rsm:Doc", "ram:Date/udt:DateTime"},
    {"R-4", "ram:Party", "cbc:ID"},  // no leading slash: anywhere, like "//"
    {"R-5", "/rsm:Root", "rsm:Doc/ram:Note"},
    {"R-6", "//cac:Address", "cbc:ID"},  // same as R-2: never reached
}};

TEST(ProhibitionIndex, ListsRowsUnderTheLastSegmentOfTheirPath) {
    const auto index = ProhibitionIndex::build(rows);
    EXPECT_EQ(index.by_last_segment.size(), 4u);
    EXPECT_EQ(index.by_last_segment.at("cbc:ID"), (std::vector<std::uint32_t>{1, 3, 5}));
    EXPECT_EQ(index.by_last_segment.at("udt:DateTime"), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(index.by_last_segment.count("DateTime"), 0u);  // the prefix is part of the key
}

TEST(ProhibitionIndex, MatchesAWrittenPathAsWritten) {
    const auto index = ProhibitionIndex::build(rows);
    struct Case { std::string_view path; std::optional<std::string_view> want; };
    const Case cases[] = {
        // an absolute context's first step meets the root by local name
        {"Invoice/cac:PrepaidPayment", "R-1"},
        {"ubl:Invoice/cac:PrepaidPayment", "R-1"},
        {"x:Invoice/cac:PrepaidPayment", "R-1"},
        {"CreditNote/cac:PrepaidPayment", std::nullopt},
        {"Invoice/cac:Line/cac:PrepaidPayment", std::nullopt},  // absolute: not deeper down
        {"Invoice/x:PrepaidPayment", std::nullopt},             // below the root, prefixes count
        {"rsm:Root/rsm:Doc/ram:Date/udt:DateTime", "R-3"},
        {"Root/rsm:Doc/ram:Date/udt:DateTime", "R-3"},
        {"rsm:Root/Doc/ram:Date/udt:DateTime", std::nullopt},
        {"rsm:Root/rsm:Doc/ram:Date/udt:DateTimeString", std::nullopt},
        {"rsm:Root/rsm:Doc/ram:Note", "R-5"},
        // anywhere contexts, at a segment boundary only; the first row listed wins
        {"Invoice/cac:Address/cbc:ID", "R-2"},
        {"Invoice/cac:Party/cac:Address/cbc:ID", "R-2"},
        {"cac:Address/cbc:ID", "R-2"},
        {"Invoice/xcac:Address/cbc:ID", std::nullopt},
        {"Invoice/ram:Party/cbc:ID", "R-4"},
        {"Invoice/cac:Address/cbc:ID/cbc:Other", std::nullopt},
        {"cbc:ID", std::nullopt},
        {"", std::nullopt},
        {"/", std::nullopt},
        {"Invoice", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path));
        EXPECT_EQ(index.find(rows, c.path), c.want);
    }
}

// Absolute rows are found by their whole path and anywhere rows by their last segment;
// whichever kind, the row listed first wins.
TEST(ProhibitionIndex, TheFirstRowListedWinsAcrossBothKinds) {
    constexpr std::array<ProhibitionRow, 4> ordered{{
        {"A-1", "/rsm:Root/rsm:Doc", "ram:ID"},
        {"N-1", "//rsm:Doc", "ram:ID"},
        {"N-2", "//ram:Party", "ram:Name"},
        {"A-2", "/rsm:Root", "ram:Party/ram:Name"},
    }};
    const auto index = ProhibitionIndex::build(ordered);
    EXPECT_EQ(index.find(ordered, "rsm:Root/rsm:Doc/ram:ID"), "A-1");
    EXPECT_EQ(index.find(ordered, "rsm:Root/rsm:Other/rsm:Doc/ram:ID"), "N-1");
    EXPECT_EQ(index.find(ordered, "rsm:Root/ram:Party/ram:Name"), "N-2");
    EXPECT_EQ(index.find(ordered, "Root/ram:Party/ram:Name"), "N-2");
    EXPECT_EQ(index.find(ordered, "rsm:Other/rsm:Doc/ram:ID"), "N-1");  // the root decides the absolute row
    EXPECT_EQ(index.find(ordered, "rsm:Other/rsm:Doc"), std::nullopt);
}

}  // namespace
}  // namespace belvarn_formats::xml
