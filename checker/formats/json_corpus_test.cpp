// Every invoice of the public corpora that the front door reads, the documents inside
// CEN's unit test sets included, goes through its JSON form and back unchanged.

#include "core/invoice/round_trip_testing.hpp"
#include "formats/read.hpp"
#include "formats/xml/corpus_testing.hpp"
#include "formats/xml/test_set_testing.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace belvarn_formats {
namespace {

namespace corpus = xml::corpus;
using belvarn::invoice::testing::round_trip_fault;

TEST(JsonCorpus, EveryInvoiceReadRoundTripsToTheSameModelAndText) {
    const std::string_view test_sets = "en16931/test/";
    std::size_t invoices = 0;
    const auto round_trip = [&](std::string_view bytes) {
        const auto read_back = read(bytes);
        if (!read_back) return;
        ++invoices;
        EXPECT_EQ(round_trip_fault(read_back->invoice), "");
    };
    const bool present = corpus::read_each([&](const std::string& path, std::size_t& read) {
        ++read;
        // testfiles/ holds complete documents, not test sets
        if (path.starts_with(test_sets) && !path.starts_with(std::string(test_sets) + "testfiles/")) {
            const auto set = xml::test_set::parse_test_set(corpus::bytes(path));
            ASSERT_TRUE(set) << set.error();
            for (const auto& unit : set->tests) {
                SCOPED_TRACE(unit.label);
                round_trip(unit.document);
            }
            return;
        }
        round_trip(corpus::bytes(path));
    });
    if (!present) GTEST_SKIP() << "no ../shared corpora";
    EXPECT_GT(invoices, 1000u);
    RecordProperty("invoices", static_cast<int>(invoices));
}

}  // namespace
}  // namespace belvarn_formats
