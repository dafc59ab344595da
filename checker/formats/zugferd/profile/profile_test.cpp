/*
 * Table-driven checks of folding, of choosing a profile from identifiers and plain names, and of
 * the two printed forms.
 */
#include "formats/zugferd/profile/profile.hpp"

#include <gtest/gtest.h>

namespace belvarn_formats::zugferd::profile {
namespace {

TEST(Fold, KeepsAlphanumericsInLowerCase) {
    struct Case {
        std::string_view text;
        std::string_view want;
    };
    // The superscript two stays because it is a number, though not a decimal digit; the hyphen and
    // the spaces go.
    const Case cases[] = {
        {"Basic WL", "basicwl"},
        {"EN 16931", "en16931"},
        {"urn:cen.eu:en16931:2017", "urnceneuen169312017"},
        {"ÄRGER-İ ²", "ärgeri̇²"},  // full lower case: İ becomes i and a combining dot
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fold(c.text), c.want);
    }
}

TEST(Profile, ParsesTheLastPartThenTheWhole) {
    struct Case {
        std::string_view text;
        Profile::Kind want;
    };
    // The first identifier carries both en16931 and basic, and its last part settles on Basic. The
    // second ends in a year, so only the search of the whole text finds its profile.
    // "EXTENDED-B2B" shows that a keyword need not fill the part.
    const Case cases[] = {
        {"urn:cen.eu:en16931:2017#compliant#urn:factur-x.eu:1p0:basic", Profile::Basic},
        {"urn:cen.eu:en16931:2017", Profile::En16931},
        {"urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0", Profile::XRechnung},
        {"EN 16931", Profile::En16931},
        {"BASIC WL", Profile::BasicWl},
        {"COMFORT", Profile::En16931},
        {"urn:factur-x.eu:1p0:minimum", Profile::Minimum},
        {"urn:cen.eu:en16931:2017#conformant#urn:factur-x.eu:1p0:extended", Profile::Extended},
        {"BASIC", Profile::Basic},
        {"EXTENDED-B2B", Profile::Extended},
        {"", Profile::Unknown},
        {"urn:example:other", Profile::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Profile::parse(c.text).kind, c.want);
    }
}

TEST(Profile, DisplaysPaddedAndDebugsByName) {
    EXPECT_EQ(to_string(Profile{Profile::BasicWl}), "BASIC WL");
    // "EN 16931" has eight characters, so right alignment to ten adds two spaces in front.
    EXPECT_EQ(to_string(Profile{Profile::En16931}, *belvarn::fmt::parse_spec(">10")), "  EN 16931");
    EXPECT_EQ(debug_name(Profile{Profile::XRechnung}), "XRechnung");
    // A default-constructed profile is Unknown.
    EXPECT_EQ(debug_name(Profile{}), "Unknown");
}

}  // namespace
}  // namespace belvarn_formats::zugferd::profile
