// Every document of the public corpora is decided without a crash; every CII invoice
// among them is read, and its decision is consistent with its reasons.
#include "formats/receive/receive.hpp"
#include "formats/xml/corpus_testing.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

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
