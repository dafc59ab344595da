/*
 * Exercises parse_test_set from both sides: one set that is read in full, and a table of broken
 * sets that must each be refused with an exact message. All input is inline XML, so no files are
 * needed. The messages are compared whole, so rewording one in the parser means changing it here
 * too.
 */
#include "formats/xml/test_set_testing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace belvarn_formats::xml::test_set {
namespace {

// The first test has an id and the second has none, which covers both ways to a label. The XML
// comment matters as well: detail::test counts every kid outside the vefa namespace as a document,
// so the second test holds one only if kids passes over comments.
constexpr std::string_view two_tests = R"(<?xml version="1.0" encoding="UTF-8"?>
<testSet xmlns="http://difi.no/xsd/vefa/validator/1.0" configuration="tc434-ubl">
  <assert><description>about BR-CL-03</description><scope>BR-CL-03</scope></assert>
  <test id="one">
    <assert>
      <description>ok</description>
      <success>BR-CL-03</success>
      <success>BR-29</success>
    </assert>
    <Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"><ID>1</ID></Invoice>
  </test>
  <test>
    <assert><error number="17">BR-CL-03</error><warning>BR-51</warning></assert>
    <!-- a comment is no document -->
    <CreditNote xmlns="urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2"/>
  </test>
</testSet>)";

TEST(TestSet, ReadsScopeExpectationsAndTheDocumentAsWritten) {
    const auto set = parse_test_set(two_tests);
    ASSERT_TRUE(set) << set.error();
    EXPECT_EQ(set->configuration, "tc434-ubl");
    EXPECT_EQ(set->scope, std::vector<std::string>{"BR-CL-03"});
    // A wrong count must end the test here, because the elements are indexed below.
    ASSERT_EQ(set->tests.size(), 2u);

    const Unit& first = set->tests[0];
    EXPECT_EQ(first.label, "one");
    ASSERT_EQ(first.expectations.size(), 2u);
    EXPECT_EQ(first.expectations[1].rule, "BR-29");
    EXPECT_EQ(first.expectations[1].flag, Flag::success);
    // The document is cut from the source by its range, so it is compared character for character,
    // its own xmlns included.
    EXPECT_EQ(first.document, R"(<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"><ID>1</ID></Invoice>)");

    const Unit& second = set->tests[1];
    EXPECT_EQ(second.label, "2");  // its position when it has no id
    ASSERT_EQ(second.expectations.size(), 2u);
    EXPECT_EQ(second.expectations[0].flag, Flag::error);
    EXPECT_EQ(second.expectations[0].number, 17u);
    EXPECT_EQ(second.expectations[1].flag, Flag::warning);
    EXPECT_EQ(second.expectations[1].number, 1u);  // the default
    EXPECT_EQ(second.document, R"(<CreditNote xmlns="urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2"/>)");
}

TEST(TestSet, RefusesWhatItCannotReadFaithfully) {
    // Leaves testSet open, so each case that uses it appends its test and the closing tag. Those
    // tests carry no id or number, hence "test 1" in their messages.
    const std::string head = R"(<testSet xmlns="http://difi.no/xsd/vefa/validator/1.0"><assert><scope>BR-01</scope></assert>)";
    const std::string invoice = R"(<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"/>)";
    struct Case {
        std::string_view name;
        std::string text;
        std::string_view message;
    };
    // Each case reaches a different refusal. The set-wide expectation has no scope either, but
    // <error> is refused while the children are read, before the check for an empty scope. The
    // zero count parses as a number and is turned down by the separate test for 0.
    const Case cases[] = {
        {"another root", "<Invoice/>", "no vefa testSet"},
        {"no scope", R"(<testSet xmlns="http://difi.no/xsd/vefa/validator/1.0"/>)", "the testSet names no scope"},
        {"set-wide expectation",
         R"(<testSet xmlns="http://difi.no/xsd/vefa/validator/1.0"><assert><error>BR-01</error></assert></testSet>)",
         "<error> beside the scope"},
        {"no document", head + "<test><assert><error>BR-01</error></assert></test></testSet>",
         "test 1 holds 0 documents, not one"},
        {"two documents", head + "<test>" + invoice + invoice + "</test></testSet>", "test 1 holds 2 documents, not one"},
        {"zero count", head + R"(<test><assert><error number="0">BR-01</error></assert>)" + invoice + "</test></testSet>",
         R"(test 1: number "0" is not a positive count)"},
        {"unknown flag", head + "<test><assert><fatal>BR-01</fatal></assert>" + invoice + "</test></testSet>",
         "test 1: unknown expectation <fatal>"},
        {"empty rule", head + "<test><assert><success> </success></assert>" + invoice + "</test></testSet>",
         "test 1: <success> names no rule"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto set = parse_test_set(c.text);
        // error() may only be read when there is no value, so a set accepted by mistake ends the
        // whole test here; the trace names the case.
        ASSERT_FALSE(set);
        EXPECT_EQ(set.error(), c.message);
    }
}

}  // namespace
}  // namespace belvarn_formats::xml::test_set
