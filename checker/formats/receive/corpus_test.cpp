// Every document of the public corpora is decided without a crash; every CII invoice
// among them is read, and its decision is consistent with its reasons.
#include "formats/receive/receive.hpp"
#include "formats/xml/corpus_testing.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_formats::receive {
namespace {

namespace corpus = xml::corpus;

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReceiveExample, TheExampleInvoiceIsAccepted) {
    const std::string bytes = file_bytes("examples/invoice-cii.xml");
    ASSERT_FALSE(bytes.empty());
    const Received r = receive(bytes, {.require = &belvarn::profiles::XRECHNUNG});
    EXPECT_EQ(r.recommendation, Recommendation::accept) << to_string(r);
    EXPECT_TRUE(r.reasons.empty());
    ASSERT_TRUE(r.declaration.has_value());
    EXPECT_EQ(belvarn::profiles::to_string(*r.declaration), "XRechnung 3.0");
    EXPECT_FALSE(r.required.has_value());  // declared exactly
    EXPECT_TRUE(report::entries(r.report).empty()) << to_string(r);
    EXPECT_EQ(r.report.identity.number, "RE-2026-0815");
}

std::string replaced(std::string s, std::string_view from, std::string_view to) {
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

TEST(ReceiveExample, ChangedDeclarations) {
    const std::string example = file_bytes("examples/invoice-cii.xml");
    ASSERT_FALSE(example.empty());
    const std::string_view xrechnung = belvarn::profiles::XRECHNUNG.specification_id;
    const std::string guideline = "<ram:ID>" + std::string(xrechnung) + "</ram:ID>";
    const std::string minimum = replaced(example, xrechnung, "urn:factur-x.eu:1p0:minimum");
    struct Case {
        std::string_view name;
        std::string bytes;
        Recommendation want;
        std::vector<std::string> reasons;
    };
    const Case cases[] = {
        // the whole parameter: an empty one is an error of its own under XRechnung
        {"BT-24 absent",
         replaced(example,
                  "<ram:GuidelineSpecifiedDocumentContextParameter>\n      " + guideline +
                      "\n    </ram:GuidelineSpecifiedDocumentContextParameter>",
                  ""),
         Recommendation::reject,
         {"BT-24 is absent, so no profile matches; the core rules ran for information",
          "under the required XRechnung 3.0: 1 fatal finding(s): BR-01"}},
        {"MINIMUM", minimum, Recommendation::undefined,
         {"ZUGFeRD MINIMUM (totals only) is not an EN 16931 invoice: only the totals rules its terms carry ran"}},
        {"MINIMUM, totals off", replaced(minimum, "1142.40</ram:Grand", "1142.41</ram:Grand"),
         Recommendation::reject,
         {"under the declared ZUGFeRD MINIMUM (totals only): 1 fatal finding(s): BR-CO-15",
          "under the required XRechnung 3.0: 2 fatal finding(s): BR-CO-15, BR-CO-16"}},
        // BR-DE-21 is a warning under XRechnung
        {"EN 16931", replaced(example, xrechnung, "urn:cen.eu:en16931:2017"), Recommendation::accept, {}},
        // CII-SR-452 is CEN's warning, KoSIT's error
        {"payment terms twice",
         replaced(example, "<ram:SpecifiedTradeSettlementHeaderMonetarySummation>",
                  "<ram:SpecifiedTradePaymentTerms><ram:Description>again</ram:Description></ram:SpecifiedTradePaymentTerms>"
                  "<ram:SpecifiedTradeSettlementHeaderMonetarySummation>"),
         Recommendation::reject,
         {"the schema layer is invalid: duplicate "
          "CrossIndustryInvoice/SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement/SpecifiedTradePaymentTerms"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Received r = receive(c.bytes, {.require = &belvarn::profiles::XRECHNUNG});
        EXPECT_EQ(r.recommendation, c.want) << to_string(r);
        EXPECT_EQ(r.reasons, c.reasons);
    }
}

// One test over all files: a process per file would double the suite's time.
TEST(ReceiveCorpus, EveryDocumentIsDecided) {
    const auto files = corpus::files();
    if (files.front().empty()) GTEST_SKIP() << corpus::root << " is absent";
    std::map<std::string, int> tally;
    int cii = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string bytes = corpus::bytes(file);
        const Received r = receive(bytes, {.require = &belvarn::profiles::XRECHNUNG});
        EXPECT_EQ(r.reasons.empty(), r.recommendation == Recommendation::accept);
        EXPECT_EQ(r.invoice.has_value(), r.declaration.has_value());
        (void)to_string(r);
        (void)belvarn::report::serialize(to_interchange(r));
        const bool is_cii = bytes.find("CrossIndustryInvoice:100") != std::string::npos &&
                            file.find("/test/") == std::string::npos;  // CEN's unit test sets wrap theirs
        if (!is_cii) continue;
        ++cii;
        ASSERT_TRUE(r.invoice.has_value()) << r.reasons.front();
        ++tally[std::string(word(r.recommendation))];
    }
    EXPECT_GT(cii, 50);
    for (const auto& [recommendation, count] : tally) std::cout << recommendation << ": " << count << '\n';
}

}  // namespace
}  // namespace belvarn_formats::receive
