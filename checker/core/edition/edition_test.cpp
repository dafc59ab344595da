/*
 * Checks both edition names, the padded form and the order of the editions.
 */
#include "core/edition/edition.hpp"

#include <gtest/gtest.h>

namespace belvarn::edition {
namespace {

TEST(Edition, PrintsItsName) {
    EXPECT_EQ(name(Edition::en16931_2017_a1_2019), "EN 16931-1:2017+A1:2019");
    EXPECT_EQ(name(Edition::en16931_2026), "EN 16931-1:2026");
    EXPECT_EQ(to_string(Edition::en16931_2026), "EN 16931-1:2026");
    // The name has 15 characters, so centring in 17 leaves one star on each side.
    EXPECT_EQ(to_string(Edition::en16931_2026, *fmt::parse_spec("*^17")),
              "*EN 16931-1:2026*");
    EXPECT_LT(Edition::en16931_2017_a1_2019, Edition::en16931_2026);  // current edition first
}

}  // namespace
}  // namespace belvarn::edition
