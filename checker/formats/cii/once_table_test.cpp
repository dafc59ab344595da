/*
 * Checks which repeated elements of a CII invoice the shared once_table() reports, and under which
 * kind, path, message and rule. Each case wraps an XML fragment with invoice(); entries_of()
 * parses the text, runs xml::duplicates over it with the table and turns the hits into report
 * entries. The test then compares these one by one with the wanted list, so their order counts
 * too. Several cases set a permitted repeat against one that is reported, and others fix which row
 * wins where two cover the same element.
 */
#include "formats/cii/once.hpp"

#include "formats/xml/xml.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace belvarn_formats::cii {
namespace {

using report::Kind;

// The three texts are compared whole with the messages of the entries, so any change of wording
// has to be made here too. In the cases below the schema and error texts go with Kind::duplicate
// and the warning text with Kind::repeated.
constexpr std::string_view schema_message =
    "a second occurrence of an element the D16B schema allows once; the first is read, this one is not";
constexpr std::string_view warning_message =
    "a further occurrence of an element CEN's syntax rule (a warning) allows once; the first is read, this one is not";
constexpr std::string_view error_message =
    "a further occurrence of an element CEN's syntax rule allows once; the first is read, this one is not";

// A CII document around the given content of the trade transaction (and of the root before it).
std::string invoice(std::string_view head, std::string_view transaction) {
    // The head lands directly under the root, before the transaction, and the second argument
    // inside the transaction; either may be empty. The root binds only rsm and ram, so a fragment
    // that uses another prefix has to declare it itself.
    return std::string(
               "<rsm:CrossIndustryInvoice xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\" "
               "xmlns:ram=\"urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100\">") +
           std::string(head) + "<rsm:SupplyChainTradeTransaction>" + std::string(transaction) +
           "</rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>";
}

// Returns one entry per hit, in the order xml::duplicates gives them. An empty result is what a
// case without repeats expects, so a parse failure must be recorded separately or it would pass
// for one.
std::vector<report::Entry> entries_of(const std::string& text) {
    const auto doc = xml::parse(text);
    if (!doc) {
        // ADD_FAILURE marks the test as failed but lets it run on. The ASSERT macros cannot be
        // used here, because they return without a value and this function returns a vector.
        ADD_FAILURE() << to_string(doc.error());
        return {};
    }
    std::vector<report::Entry> out;
    // The label names the source of a row that has no CEN rule; it is the text that appears inside
    // schema_message, so the two must agree.
    for (const auto& hit : xml::duplicates(*doc, once_table())) out.push_back(xml::duplicate_entry(hit, "the D16B schema"));
    return out;
}

// Comparing addresses shows that both calls return the same object rather than equal copies. The
// row count is fixed so that a row lost or added in the table is noticed; a deliberate change of
// the rows has to update it.
TEST(OnceTable, IsBuiltOnceFromAllRows) {
    EXPECT_EQ(&once_table(), &once_table());
    EXPECT_EQ(once_table().rows.size(), 594u);
}

TEST(OnceTable, ReportsWhatCiiAllowsOnce) {
    const std::string settlement_open = "<ram:ApplicableHeaderTradeSettlement>";
    const std::string settlement_close = "</ram:ApplicableHeaderTradeSettlement>";
    const std::string agreement_open = "<ram:ApplicableHeaderTradeAgreement>";
    const std::string agreement_close = "</ram:ApplicableHeaderTradeAgreement>";
    // Left open on purpose: each case adds its names and then the closing tag, so that one
    // attachment can hold one name or two.
    const std::string doc916 = "<ram:AdditionalReferencedDocument><ram:TypeCode>916</ram:TypeCode>";
    // What one entry must hold. The rule is absent for a repeat that the schema itself forbids,
    // and carries the CEN identifier otherwise.
    struct Want {
        Kind kind;
        std::string_view path;
        std::string_view message;
        std::optional<std::string> rule;
    };
    struct Case {
        std::string_view name;
        std::string text;
        std::vector<Want> want;
    };
    // An empty want list means that the repeat must go unreported. Where a schema row and a CEN
    // row both cover an element, a single entry is wanted: a second TypeCode gives the schema
    // message without a rule, not CII-SR-014 as well. The payment terms case likewise wants one
    // entry for the second terms and none for the description inside them, since each terms
    // element holds just one.
    const std::vector<Case> cases = {
        {"a second tax total in the header summation is accepted (BT-110 and BT-111)",
         invoice("", settlement_open +
                         "<ram:SpecifiedTradeSettlementHeaderMonetarySummation>"
                         "<ram:TaxTotalAmount currencyID=\"EUR\">19.00</ram:TaxTotalAmount>"
                         "<ram:TaxTotalAmount currencyID=\"USD\">20.00</ram:TaxTotalAmount>"
                         "</ram:SpecifiedTradeSettlementHeaderMonetarySummation>" +
                         settlement_close),
         {}},
        {"a second grand total is not",
         invoice("", settlement_open +
                         "<ram:SpecifiedTradeSettlementHeaderMonetarySummation>"
                         "<ram:GrandTotalAmount>1</ram:GrandTotalAmount><ram:GrandTotalAmount>2</ram:GrandTotalAmount>"
                         "</ram:SpecifiedTradeSettlementHeaderMonetarySummation>" +
                         settlement_close),
         {{Kind::duplicate,
           "CrossIndustryInvoice/SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement/"
           "SpecifiedTradeSettlementHeaderMonetarySummation/GrandTotalAmount",
           error_message, "CII-SR-482"}}},
        {"two header notes are accepted, two contents in one note are repeated",
         invoice("<rsm:ExchangedDocument><ram:IncludedNote><ram:Content>a</ram:Content></ram:IncludedNote>"
                 "<ram:IncludedNote><ram:Content>b</ram:Content><ram:Content>c</ram:Content></ram:IncludedNote>"
                 "</rsm:ExchangedDocument>",
                 ""),
         {{Kind::repeated, "CrossIndustryInvoice/ExchangedDocument/IncludedNote/Content", warning_message,
           "CII-SR-030"}}},
        {"two payment terms give one repeated entry, also when the second holds a description",
         invoice("", settlement_open +
                         "<ram:SpecifiedTradePaymentTerms><ram:Description>a</ram:Description></ram:SpecifiedTradePaymentTerms>"
                         "<ram:SpecifiedTradePaymentTerms><ram:Description>b</ram:Description></ram:SpecifiedTradePaymentTerms>" +
                         settlement_close),
         {{Kind::repeated, "CrossIndustryInvoice/SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement/"
                           "SpecifiedTradePaymentTerms",
           warning_message, "CII-SR-452"}}},
        {"two attachments with one name each are accepted",
         invoice("", agreement_open + doc916 + "<ram:Name>a</ram:Name></ram:AdditionalReferencedDocument>" + doc916 +
                         "<ram:Name>b</ram:Name></ram:AdditionalReferencedDocument>" + agreement_close),
         {}},
        {"one attachment with two names is not",
         invoice("", agreement_open + doc916 + "<ram:Name>a</ram:Name><ram:Name>b</ram:Name>" +
                         "</ram:AdditionalReferencedDocument>" + agreement_close),
         {{Kind::repeated,
           "CrossIndustryInvoice/SupplyChainTradeTransaction/ApplicableHeaderTradeAgreement/"
           "AdditionalReferencedDocument/Name",
           warning_message, "CII-SR-475"}}},
        {"a second exchanged document is a schema duplicate",
         invoice("<rsm:ExchangedDocument><ram:ID>1</ram:ID></rsm:ExchangedDocument>"
                 "<rsm:ExchangedDocument><ram:ID>2</ram:ID></rsm:ExchangedDocument>",
                 ""),
         {{Kind::duplicate, "CrossIndustryInvoice/ExchangedDocument", schema_message, std::nullopt}}},
        {"the schema row comes before CII-SR-014",
         invoice("<rsm:ExchangedDocument><ram:TypeCode>380</ram:TypeCode><ram:TypeCode>381</ram:TypeCode>"
                 "</rsm:ExchangedDocument>",
                 ""),
         {{Kind::duplicate, "CrossIndustryInvoice/ExchangedDocument/TypeCode", schema_message, std::nullopt}}},
        {"of the two identical rows CII-SR-439 is reported",
         invoice("", "<ram:IncludedSupplyChainTradeLineItem><ram:SpecifiedLineTradeAgreement>"
                     "<ram:NetPriceProductTradePrice><ram:ChargeAmount>1</ram:ChargeAmount>"
                     "<ram:ChargeAmount>2</ram:ChargeAmount></ram:NetPriceProductTradePrice>"
                     "</ram:SpecifiedLineTradeAgreement></ram:IncludedSupplyChainTradeLineItem>"),
         {{Kind::duplicate,
           "CrossIndustryInvoice/SupplyChainTradeTransaction/IncludedSupplyChainTradeLineItem/"
           "SpecifiedLineTradeAgreement/NetPriceProductTradePrice/ChargeAmount",
           error_message, "CII-SR-439"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = entries_of(c.text);
        // The sizes must agree before the loop indexes both lists with the same i. A mismatch ends
        // the whole test, so the cases after it do not run.
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.want[i].kind);
            EXPECT_EQ(got[i].path, c.want[i].path);
            EXPECT_EQ(got[i].message, c.want[i].message);
            EXPECT_EQ(got[i].rule, c.want[i].rule);
        }
    }
}

}  // namespace
}  // namespace belvarn_formats::cii
