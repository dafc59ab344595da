/*
 * Runs payment means, document allowances and charges, and prepaid payments through
 * read_with_totals, so the tests see the finished invoice and its entries rather than one Reader
 * method. Much of it concerns values the model cannot hold: which one is kept, and whether the
 * other leaves an entry. The payment tests vary the number and order of PaymentMeans elements,
 * because conflicts are settled both inside one element and between several. The creditor
 * identifier depends on two parts of the document, the mandate and the seller.
 */
#include "formats/ubl/read/fixture.hpp"
#include "formats/ubl/read/read.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace belvarn_formats::ubl::read {
namespace {

using namespace belvarn::invoice;
using fixture::read_with_totals;
using fixture::texts;
using report::Kind;

constexpr std::string_view cen = "<cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID>";

// Kinds can meet in two places: inside one PaymentMeans, and between the held instructions and a
// further element. The reported path tells them apart, with Invoice/PaymentMeans standing for the
// second.
TEST(UblPayment, KindsAreJoinedOrRefused) {
    struct Case {
        std::string_view name;
        std::string body;
        // 0 is the list of credit transfers, 1 a card and 2 a direct debit.
        std::size_t means_index;            // of the variant
        std::vector<std::string> not_held;  // paths of the entries
    };
    // The first kind in document order wins, which the second and third rows show with a mandate
    // in either position. In the last row the CardAccount is empty, yet its presence is enough to
    // count as a card and be refused.
    const Case cases[] = {
        {"two accounts in two means: one instruction, code of the first",
         R"(<cac:PaymentMeans><cbc:PaymentMeansCode name="SEPA">58</cbc:PaymentMeansCode>
              <cac:PayeeFinancialAccount><cbc:ID>DE1</cbc:ID><cbc:Name>N</cbc:Name>
                <cac:FinancialInstitutionBranch><cbc:ID>BIC</cbc:ID></cac:FinancialInstitutionBranch>
              </cac:PayeeFinancialAccount></cac:PaymentMeans>
            <cac:PaymentMeans><cbc:PaymentMeansCode>58</cbc:PaymentMeansCode><cbc:PaymentID>R</cbc:PaymentID>
              <cac:PayeeFinancialAccount><cbc:ID>DE2</cbc:ID></cac:PayeeFinancialAccount></cac:PaymentMeans>)",
         0,
         {}},
        {"a card then a mandate: the card stays",
         R"(<cac:PaymentMeans><cbc:PaymentMeansCode>48</cbc:PaymentMeansCode>
              <cac:CardAccount><cbc:PrimaryAccountNumberID>1234</cbc:PrimaryAccountNumberID>
                <cbc:HolderName>H</cbc:HolderName></cac:CardAccount>
              <cac:PaymentMandate><cbc:ID>M</cbc:ID></cac:PaymentMandate></cac:PaymentMeans>)",
         1,
         {"PaymentMeans/PaymentMandate"}},
        {"a mandate then an account", R"(<cac:PaymentMeans><cac:PaymentMandate><cbc:ID>M</cbc:ID></cac:PaymentMandate>
              <cac:PayeeFinancialAccount><cbc:ID>DE1</cbc:ID></cac:PayeeFinancialAccount></cac:PaymentMeans>)",
         2,
         {"PaymentMeans/PayeeFinancialAccount"}},
        {"a further means of another kind",
         R"(<cac:PaymentMeans><cac:PaymentMandate><cbc:ID>M</cbc:ID></cac:PaymentMandate></cac:PaymentMeans>
            <cac:PaymentMeans><cac:CardAccount/></cac:PaymentMeans>)",
         2,
         {"Invoice/PaymentMeans"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = read_with_totals(c.body);
        ASSERT_TRUE(r.invoice.payment && r.invoice.payment->means);
        EXPECT_EQ(r.invoice.payment->means->index(), c.means_index);
        std::vector<std::string> paths;
        for (const Entry& e : r.entries) {
            // A refused kind is reported as unmapped, unlike the repeated codes and identifiers in
            // the next test, which are duplicates.
            EXPECT_EQ(e.kind, Kind::unmapped);
            paths.push_back(e.path);
        }
        EXPECT_EQ(paths, c.not_held);
    }

    const auto joined = read_with_totals(cases[0].body).invoice.payment.value();
    EXPECT_EQ(joined.means_code, "58");
    EXPECT_EQ(joined.means_text, "SEPA");
    EXPECT_EQ(joined.remittance_information, "R");  // filled from the second
    // Both accounts end up in one list in document order, and the fields the second lacks stay
    // empty.
    EXPECT_EQ(std::get<0>(*joined.means),
              (std::vector{CreditTransfer{.account_identifier = "DE1", .account_name = "N", .provider_identifier = "BIC"},
                           CreditTransfer{.account_identifier = "DE2"}}));
    const auto card = read_with_totals(cases[1].body).invoice.payment.value();
    EXPECT_EQ(std::get<PaymentCard>(*card.means), (PaymentCard{.primary_account_number = "1234", .holder_name = "H"}));
}

// The code, its name and the payment identifier exist once per invoice. A conflict keeps the first
// value and gives a duplicate entry with the term, the refused value and the rule.
TEST(UblPayment, ConflictingRepeatsAreReportedAndTheFirstKept) {
    // An empty id leaves PaymentID out altogether. Results joined with + give a document with
    // several means.
    const auto means = [](std::string_view code, std::string_view id) {
        std::string s = "<cac:PaymentMeans>" + std::string(code);
        if (!id.empty()) s += "<cbc:PaymentID>" + std::string(id) + "</cbc:PaymentID>";
        return s + "</cac:PaymentMeans>";
    };
    constexpr std::string_view c30 = "<cbc:PaymentMeansCode>30</cbc:PaymentMeansCode>";
    constexpr std::string_view c58 = "<cbc:PaymentMeansCode>58</cbc:PaymentMeansCode>";
    constexpr std::string_view named = R"(<cbc:PaymentMeansCode name="Transfer">30</cbc:PaymentMeansCode>)";
    // Rebuilds the message that a repeat must produce: the kept value stands in the brackets, the
    // refused one goes into with_value.
    const auto entry = [](std::string_view path, std::string_view what, std::string_view first, std::string_view term,
                          std::string_view value, std::string_view rule) {
        const std::string message = std::string(what) + "; the first (" + std::string(first) + ") is read";
        return Entry::make(Kind::duplicate, path, message)
            .with_term(term)
            .with_value(value)
            .with_rule(rule);
    };
    const Entry code_58 = entry("Invoice/PaymentMeans/PaymentMeansCode", "a further, different payment means code",
                                "30", "BT-81", "58", "UBL-SR-47");
    const Entry id_b = entry("Invoice/PaymentMeans/PaymentID", "a further, different payment identifier", "A",
                             "BT-83", "B", "UBL-SR-44");
    // Kept and refused value are both Transfer here, since this rule counts the attributes and
    // equality does not excuse the repeat.
    const Entry name_again = entry("Invoice/PaymentMeans/PaymentMeansCode/@name", "a further payment means text",
                                   "Transfer", "BT-82", "Transfer", "UBL-SR-46");
    struct Case {
        std::string_view name;
        std::string body;
        std::vector<Entry> want;
    };
    // Values are compared with the held one, not with the previous element: in 30, 58, 30, 58 the
    // third passes and both 58s are reported. An absent value is no conflict, so a name in just
    // one means raises nothing, and an identifier that first appears in the second means is simply
    // taken.
    const Case cases[] = {
        {"equal repeats", means(c30, "A") + means(c30, "A") + means(c30, ""), {}},
        {"codes 30 and 58", means(c30, "") + means(c58, ""), {code_58}},
        {"30, 58, 30: each differing one", means(c30, "") + means(c58, "") + means(c30, "") + means(c58, ""),
         {code_58, code_58}},
        {"one code, two payment identifiers", means(c30, "A") + means(c30, "B"), {id_b}},
        {"a payment identifier first in the second means", means(c30, "") + means(c30, "B"), {}},
        {"one name", means(named, "") + means(c30, ""), {}},
        {"a name twice, equal or not", means(named, "") + means(named, ""), {name_again}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = read_with_totals(c.body);
        EXPECT_EQ(texts(r.entries), texts(c.want));
        ASSERT_TRUE(r.invoice.payment);
        // Holds for each row because each begins with code 30, with or without a name.
        EXPECT_EQ(r.invoice.payment->means_code, "30");
    }
    // Code and identifier both differ in the second means; each is settled by itself, and A stays.
    const auto r = read_with_totals(means(c30, "A") + means(c58, "B"));
    EXPECT_EQ(r.invoice.payment->remittance_information, "A");
}

// With a mandate, the seller identifier of scheme SEPA becomes the creditor identifier and leaves
// the seller's list, which shrinks from two to one. Without payment means both stay, as the last
// expectation shows.
TEST(UblPayment, TheCreditorIdentifierComesFromTheSellerOnlyWithAMandate) {
    const std::string seller = R"(<cac:AccountingSupplierParty><cac:Party>
        <cac:PartyIdentification><cbc:ID schemeID="0088">A</cbc:ID></cac:PartyIdentification>
        <cac:PartyIdentification><cbc:ID schemeID="SEPA">B</cbc:ID></cac:PartyIdentification>
        </cac:Party></cac:AccountingSupplierParty>)";
    const auto debit = read_with_totals(seller + R"(<cac:PaymentMeans><cac:PaymentMandate><cbc:ID>M</cbc:ID>
        <cac:PayerFinancialAccount><cbc:ID>DE9</cbc:ID></cac:PayerFinancialAccount></cac:PaymentMandate>
        </cac:PaymentMeans>)");
    EXPECT_EQ(debit.invoice.seller.identifiers.size(), 1u);
    EXPECT_EQ(std::get<DirectDebit>(*debit.invoice.payment->means),
              (DirectDebit{.mandate_reference = "M", .creditor_identifier = "B", .debited_account = "DE9"}));
    EXPECT_EQ(read_with_totals(seller).invoice.seller.identifiers.size(), 2u);
}

// Three due dates compete, two in the first means and one in the second. The first must win, and
// the others, like InstructionNote, must pass without an entry.
TEST(UblPayment, ACreditNoteTakesItsDueDateFromThePaymentMeans) {
    constexpr std::string_view means = R"(<cac:PaymentMeans><cbc:PaymentMeansCode>30</cbc:PaymentMeansCode>
        <cbc:PaymentDueDate>2024-04-30</cbc:PaymentDueDate><cbc:PaymentDueDate>2024-05-31</cbc:PaymentDueDate>
        <cbc:InstructionNote>x</cbc:InstructionNote></cac:PaymentMeans>
        <cac:PaymentMeans><cbc:PaymentDueDate>2024-06-30</cbc:PaymentDueDate></cac:PaymentMeans>)";
    const auto credit = read_with_totals(means, "CreditNote");
    EXPECT_EQ(credit.invoice.due_date, belvarn::date::Date::parse("2024-04-30").value());
    EXPECT_TRUE(credit.entries.empty()) << testing::PrintToString(texts(credit.entries));
    // an invoice has cbc:DueDate for BT-9
    EXPECT_FALSE(read_with_totals(means).invoice.due_date);

    // An unreadable date must leave the due date empty and be reported once, under the path of the
    // element in PaymentMeans.
    const auto bad = read_with_totals("<cac:PaymentMeans><cbc:PaymentDueDate>soon</cbc:PaymentDueDate></cac:PaymentMeans>",
                                      "CreditNote");
    EXPECT_FALSE(bad.invoice.due_date);
    ASSERT_EQ(bad.entries.size(), 1u);
    EXPECT_EQ(bad.entries[0].kind, Kind::malformed);
    EXPECT_EQ(bad.entries[0].path, "PaymentMeans/PaymentDueDate");
}

// A full charge is followed by a bare allowance without indicator, currency or tax category. The
// TaxExemptionReason inside the charge's category is dropped with no entry, while PrepaidIndicator
// is reported.
TEST(UblPayment, DocumentAllowancesAndCharges) {
    const auto r = read_with_totals(std::string(cen) + R"(
        <cac:AllowanceCharge><cbc:ChargeIndicator>true</cbc:ChargeIndicator>
          <cbc:AllowanceChargeReasonCode>FC</cbc:AllowanceChargeReasonCode>
          <cbc:AllowanceChargeReason>Freight</cbc:AllowanceChargeReason>
          <cbc:MultiplierFactorNumeric>10</cbc:MultiplierFactorNumeric>
          <cbc:Amount currencyID="EUR">10.00</cbc:Amount><cbc:BaseAmount currencyID="EUR">100.00</cbc:BaseAmount>
          <cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>19</cbc:Percent>
            <cbc:TaxExemptionReason>dropped</cbc:TaxExemptionReason>
            <cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory>
          <cbc:PrepaidIndicator>false</cbc:PrepaidIndicator></cac:AllowanceCharge>
        <cac:AllowanceCharge><cbc:Amount>5.00</cbc:Amount></cac:AllowanceCharge>)");
    ASSERT_EQ(r.invoice.charges.size(), 1u);
    const auto& charge = r.invoice.charges[0];
    // InvoiceAmount counts hundredths: 10.00 is 1000 and the base of 100.00 is 10000.
    EXPECT_EQ(charge.amount, InvoiceAmount{1000});
    EXPECT_EQ(charge.base_amount, InvoiceAmount{10000});
    EXPECT_EQ(charge.percentage, belvarn::numeric::Percentage{xml::xs_decimal("10").value()});
    EXPECT_EQ(charge.vat.category, "S");
    EXPECT_EQ(charge.vat.rate, belvarn::numeric::Percentage{xml::xs_decimal("19").value()});
    EXPECT_EQ(charge.reason, "Freight");
    EXPECT_EQ(charge.reason_code, "FC");

    ASSERT_EQ(r.invoice.allowances.size(), 1u);  // no indicator: an allowance
    EXPECT_EQ(r.invoice.allowances[0].amount, InvoiceAmount{500});
    // With no TaxCategory to read, the category stays an empty string, which is the placeholder
    // the message below speaks of.
    EXPECT_EQ(r.invoice.allowances[0].vat.category, "");
    // The first two entries belong to the second element, the third to the first. The term has
    // index 0 although a charge came before, because allowances are numbered in their own list.
    const std::vector<std::string> expected{
        to_string(Entry::make(Kind::malformed, "AllowanceCharge/ChargeIndicator", "absent, and UBL requires it")
                      .with_hint("the value must be `true` or `false`")),
        to_string(Entry::make(Kind::missing, "Invoice/AllowanceCharge",
                              "the VAT category code is absent; BR-32 requires it, and the model holds a placeholder")
                      .with_term("BG-20[0]/BT-95")),
        to_string(Entry::make(Kind::unmapped, "AllowanceCharge/PrepaidIndicator", report::not_mapped_message)),
    };
    EXPECT_EQ(texts(r.entries), expected);
}

// The document currency is set to EUR, so the USD amount of the second payment does not fit. That
// payment is still added, without an amount.
TEST(UblPayment, PrepaidPayments) {
    const auto r = read_with_totals(R"(<cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>
        <cac:PrepaidPayment><cbc:ID>Voucher</cbc:ID><cbc:PaidAmount currencyID="EUR">20.00</cbc:PaidAmount>
          <cbc:InstructionID>gift</cbc:InstructionID><cbc:ReceivedDate>2024-01-01</cbc:ReceivedDate></cac:PrepaidPayment>
        <cac:PrepaidPayment><cbc:PaidAmount currencyID="USD">5.00</cbc:PaidAmount></cac:PrepaidPayment>)");
    const auto& paid = r.invoice.extensions.third_party_payments;
    ASSERT_EQ(paid.size(), 2u);
    EXPECT_EQ(paid[0], (belvarn::extensions::ThirdPartyPayment{
                           .payment_type = "Voucher", .amount = InvoiceAmount{2000}, .description = "gift"}));
    EXPECT_FALSE(paid[1].amount);
    // The USD amount is the sole cause of an entry; ReceivedDate in the first payment is passed
    // over silently.
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].term, "BG-DEX-09/BT-DEX-002");
}

}  // namespace
}  // namespace belvarn_formats::ubl::read
