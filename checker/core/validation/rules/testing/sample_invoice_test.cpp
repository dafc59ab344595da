/*
 * Checks that the sample's totals still match its single line.
 */
#include "core/validation/rules/testing/sample_invoice.hpp"

#include <gtest/gtest.h>

namespace belvarn::validation::rules::testing {
namespace {

TEST(SampleInvoice, AddsUp) {
    const auto inv = sample_invoice();
    // Stops on a wrong count, because lines[0] is read next.
    ASSERT_EQ(inv.lines.size(), 1u);
    EXPECT_EQ(inv.totals.line_total, inv.lines[0].net_amount);
    EXPECT_EQ(amount::to_string(inv.totals.gross_total), "119.00");
}

}  // namespace
}  // namespace belvarn::validation::rules::testing
