#include "formats/required/required.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace belvarn_formats::required {
namespace {

TEST(Requirement, NamesTheRuleOrTheModel) {
    const std::optional<std::string> en16931 = "urn:cen.eu:en16931:2017";
    struct Case {
        std::optional<std::string> bt24;
        std::string_view term;
        std::optional<std::string_view> want;
    };
    const Case cases[] = {
        {en16931, "BG-25[0]/BT-129", "BR-22 requires it"},
        {en16931, "BT-151", "BR-CO-04 requires it"},  // the last segment is looked up
        {en16931, "BG-25[4]/BG-28[2]/BT-141", "BR-43 requires it"},
        {std::nullopt, "BG-22/BT-115", "BR-15 requires it"},  // no declaration: the whole core
        {"urn:example:nothing-we-ship", "BG-24[0]/BT-122", "BR-52 requires it"},
        {"urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0", "BG-25[0]/BT-129",
         "BR-22 requires it"},
        // the totals-only profiles run a few core rules; what they do not run is not asked for
        {"urn:factur-x.eu:1p0:minimum", "BG-25[0]/BT-129", std::nullopt},
        {"urn:factur-x.eu:1p0:minimum", "BG-22/BT-115", std::nullopt},
        {" urn:zugferd.de:2p0:basicwl ", "BG-25[0]/BT-130", std::nullopt},
        {"urn:factur-x.eu:1p0:minimum", "BG-25[0]/BT-128", "the model requires it"},
        {en16931, "BG-25[0]/BT-128", "the model requires it"},
        {en16931, "BT-1290", "the model requires it"},  // whole segments only
        {en16931, "", "the model requires it"},
        // sub invoice lines come from the UBL reader: only its schema's four
        {en16931, "BG-25[0]/BG-DEX-01[1]/BT-126", "the UBL schema requires it"},
        {en16931, "BG-DEX-01[0]/BT-131", "the UBL schema requires it"},
        {en16931, "BG-DEX-01[0]/BG-27[0]/BT-136", "the UBL schema requires it"},
        {en16931, "BG-DEX-01[0]/BG-28[0]/BT-141", "the UBL schema requires it"},
        {en16931, "BG-DEX-01[0]/BT-129", std::nullopt},
        {en16931, "BG-DEX-01[0]/BT-128", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        EXPECT_EQ(requirement(c.bt24, c.term), c.want);
    }
}

}  // namespace
}  // namespace belvarn_formats::required
