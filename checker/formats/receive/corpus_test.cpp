// Every document of the public corpora is decided without a crash; every CII invoice
// among them is read, and its decision is consistent with its reasons.
#include "formats/receive/receive.hpp"
#include "formats/xml/corpus_testing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace belvarn_formats::receive {
namespace {

namespace corpus = xml::corpus;

// The whole file, byte for byte. A file that cannot be opened gives an empty string rather than an
// error, so callers assert that the result is not empty before they use it. The path is relative
// to the working directory of the test run.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReceiveExample, TheExampleInvoiceIsAccepted) {
    const std::string bytes = file_bytes("examples/invoice-cii.xml");
    ASSERT_FALSE(bytes.empty());
    // Requiring the very profile the document declares leaves `required` empty, so everything
    // found stands in the main report.
    const Received r = receive(bytes, {.require = &belvarn::profiles::XRECHNUNG});
    EXPECT_EQ(r.recommendation, Recommendation::accept) << to_string(r);
    EXPECT_TRUE(r.reasons.empty());
    ASSERT_TRUE(r.declaration.has_value());
    EXPECT_EQ(belvarn::profiles::to_string(*r.declaration), "XRechnung 3.0");
    EXPECT_FALSE(r.required.has_value());  // declared exactly
    EXPECT_TRUE(report::entries(r.report).empty()) << to_string(r);
    EXPECT_EQ(r.report.identity.number, "RE-2026-0815");
}

// Replaces the first occurrence only. A text that is not found fails the test but lets it run on
// with the string unchanged, so the failure names the missing text and the expectations that
// follow may fail as well.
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
    // The id with its tags as they stand in the example, used below to cut out the whole context
    // parameter. That match includes line breaks and indentation, so reformatting the example
    // breaks it.
    const std::string guideline = "<ram:ID>" + std::string(xrechnung) + "</ram:ID>";
    const std::string minimum = replaced(example, xrechnung, "urn:factur-x.eu:1p0:minimum");
    // One changed example and its outcome. The reasons are compared whole and in order, so
    // rewording a message or swapping the declared and the required profile's reasons fails here.
    struct Case {
        std::string_view name;
        std::string bytes;
        Recommendation want;
        std::vector<std::string> reasons;
    };
    // With MINIMUM declared, clean totals give undefined, but a fatal totals finding turns that
    // into reject. Raising the grand total from 1142.40 to 1142.41 breaks BR-CO-15 under both
    // profiles, while BR-CO-16 is reported only under XRechnung. The closing tag in the searched
    // text ties the change to the grand total, whichever other element holds the same amount.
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
        // The required profile stays XRechnung while the declared one varies, which is how one
        // document can collect reasons from both.
        const Received r = receive(c.bytes, {.require = &belvarn::profiles::XRECHNUNG});
        EXPECT_EQ(r.recommendation, c.want) << to_string(r);
        EXPECT_EQ(r.reasons, c.reasons);
    }
}

// One test over all files: a process per file would double the suite's time.
TEST(ReceiveCorpus, EveryDocumentIsDecided) {
    // An empty first name marks the corpora as absent, so the list must hold at least one element
    // even then.
    const auto files = corpus::files();
    if (files.front().empty()) GTEST_SKIP() << corpus::root << " is absent";
    std::map<std::string, int> tally;
    int cii = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string bytes = corpus::bytes(file);
        const Received r = receive(bytes, {.require = &belvarn::profiles::XRECHNUNG});
        // Accept and an empty list of reasons go together in both directions: a document that is
        // not accepted has to say why, and an accepted one gives no reasons.
        EXPECT_EQ(r.reasons.empty(), r.recommendation == Recommendation::accept);
        // An invoice that was read comes with a declaration, and a document that was not read has
        // neither.
        EXPECT_EQ(r.invoice.has_value(), r.declaration.has_value());
        (void)to_string(r);
        (void)belvarn::report::serialize(to_interchange(r));
        // CII is recognised by its namespace text anywhere in the bytes, independently of the
        // reader under test. Asking the reader instead would hide the very invoices it fails to
        // read.
        const bool is_cii = bytes.find("CrossIndustryInvoice:100") != std::string::npos &&
                            file.find("/test/") == std::string::npos;  // CEN's unit test sets wrap theirs
        // Documents of other kinds have already passed the consistency checks and the two
        // serialisations above; only the demand that they be read is dropped for them.
        if (!is_cii) continue;
        ++cii;
        // A fatal assertion, so the first CII invoice that is not read ends the run over all
        // files. The first reason is looked up only when the assertion fails.
        ASSERT_TRUE(r.invoice.has_value()) << r.reasons.front();
        ++tally[std::string(word(r.recommendation))];
    }
    // Guards against an empty success: if the corpora shrink or the namespace filter stops
    // matching, the loop would otherwise pass without having read anything.
    EXPECT_GT(cii, 50);
    for (const auto& [recommendation, count] : tally) std::cout << recommendation << ": " << count << '\n';
}

// The fatal findings under the declared profile, by rule id.
std::vector<std::string> fatal_rules(const Received& r) {
    // Keeps the order of the findings and their duplicates, so a caller that compares the list
    // directly also checks how often and in which order the rules report.
    std::vector<std::string> out;
    // Without a semantic report the list is empty, which looks the same as a clean one; callers
    // therefore check the recommendation or the validity as well.
    if (!r.report.semantic.report) return out;
    for (const auto& f : r.report.semantic.report->findings)
        if (f.severity == belvarn::validation::Severity::fatal) out.push_back(f.rule);
    return out;
}

// Replaces from the first `open` through the next `close`, both included, so `to` has to bring its
// own tags.
std::string replaced_between(std::string s, std::string_view open, std::string_view close, std::string_view to) {
    const auto from = s.find(open);
    // When `open` is missing, `from` is npos and this search starts past the end and finds nothing
    // either, so the one check on `end` covers both texts.
    const auto end = s.find(close, from);
    EXPECT_NE(end, std::string::npos) << open;
    if (end != std::string::npos) s.replace(from, end + close.size() - from, to);
    return s;
}

// The payment means of a valid test-suite invoice, one per syntax, replaced by mixes
// XRechnung forbids: each gives its rule and only that; the pure kinds give nothing.
TEST(ReceiveSuite, MixedPaymentMeansGiveTheirRule) {
    // One invoice in both syntaxes, so each mix can be compared across them. The rest of the
    // document stays as it is, and any fatal finding has to come from the payment means.
    const std::string ubl = corpus::bytes("xrechnung-testsuite/business-cases/standard/01.01a-INVOICE_ubl.xml");
    const std::string cii = corpus::bytes("xrechnung-testsuite/business-cases/standard/01.01a-INVOICE_uncefact.xml");
    if (ubl.empty() || cii.empty()) GTEST_SKIP() << corpus::root << " is absent";
    // The model holds the first kind met; where schema order puts another kind before
    // the coded one, the rules on the coded kind's terms report too (BR-61 wants BT-84,
    // R061 BT-89), each in the syntax whose order puts it so.
    const std::vector<std::string> br61{"BR-DE-23-b", "BR-61"};
    const std::vector<std::string> r061{"BR-DE-25-b", "PEPPOL-EN16931-R061"};
    // The flags say which kinds of payment means are written beside the code. The expected rules
    // are kept per syntax because the schema order of the kinds differs.
    struct Case {
        std::string_view name;
        std::string_view code;
        bool card, account, mandate, bank;  // in schema order; a bank alone is CII's
        std::vector<std::string> ubl_want;
        std::vector<std::string> cii_want;
    };
    // Take 59 with an account and a mandate. UBL puts the payee account before the mandate, so the
    // model holds the account, and R061 misses BT-89 on top of BR-DE-25-b. CII puts the debtor
    // account first, the model holds the mandate, and only BR-DE-25-b is left. With 48 and an
    // account the card comes first in both and matches the code, so only the mix itself is
    // reported.
    const Case cases[] = {
        {"58, an account", "58", false, true, false, false, {}, {}},
        {"58, a card and an account", "58", true, true, false, false, br61, br61},
        {"58, an account and a mandate", "58", false, true, true, false, {"BR-DE-23-b"}, {"BR-DE-23-b"}},
        {"30, a card, an account and a mandate", "30", true, true, true, false, br61, br61},
        {"48, a card", "48", true, false, false, false, {}, {}},
        {"48, a card and an account", "48", true, true, false, false, {"BR-DE-24-b"}, {"BR-DE-24-b"}},
        {"54, a card and a mandate", "54", true, false, true, false, {"BR-DE-24-b"}, {"BR-DE-24-b"}},
        {"59, a mandate", "59", false, false, true, false, {}, {}},
        {"59, an account and a mandate", "59", false, true, true, false, r061, {"BR-DE-25-b"}},
        {"59, a card and a mandate", "59", true, false, true, false, r061, r061},
        {"59, a mandate and a bank", "59", false, false, true, true, {}, {"BR-DE-25-b"}},
    };
    const std::string creditor = "DE98ZZZ09999999999";
    const std::string debtor = "DE02120300000000202051";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The kinds are appended in UBL's schema order: card, payee account, mandate. Another
        // order would make the document invalid and change which kind the model meets first.
        std::string means = "<cbc:PaymentMeansCode>" + std::string(c.code) + "</cbc:PaymentMeansCode>";
        if (c.card) means += "<cac:CardAccount><cbc:PrimaryAccountNumberID>123456</cbc:PrimaryAccountNumberID>"
                             "<cbc:NetworkID>VISA</cbc:NetworkID></cac:CardAccount>";
        if (c.account) means += "<cac:PayeeFinancialAccount><cbc:ID>DE79000000001234567890</cbc:ID></cac:PayeeFinancialAccount>";
        if (c.mandate) means += "<cac:PaymentMandate><cbc:ID>M1</cbc:ID><cac:PayerFinancialAccount><cbc:ID>" + debtor +
                                "</cbc:ID></cac:PayerFinancialAccount></cac:PaymentMandate>";
        // Only the first payment means element is exchanged. The seller's party precedes the
        // buyer's in UBL, so the first party found below is the seller's, where the creditor
        // identifier belongs.
        std::string ubl_mixed =
            replaced_between(ubl, "<cac:PaymentMeans>", "</cac:PaymentMeans>", "<cac:PaymentMeans>" + means + "</cac:PaymentMeans>");
        // BT-90 in UBL: the seller's identifier in the SEPA scheme
        if (c.mandate) ubl_mixed = replaced(ubl_mixed, "<cac:Party>", "<cac:Party><cac:PartyIdentification><cbc:ID schemeID=\"SEPA\">" + creditor + "</cbc:ID></cac:PartyIdentification>");

        // The same string is started afresh for CII, whose order is card, debtor account, payee
        // account, bank.
        means = "<ram:TypeCode>" + std::string(c.code) + "</ram:TypeCode>";
        if (c.card) means += "<ram:ApplicableTradeSettlementFinancialCard><ram:ID>123456</ram:ID>"
                             "</ram:ApplicableTradeSettlementFinancialCard>";
        // The debtor account is written only for code 59. Under another code it would stand before
        // the payee account that the code calls for, and the model would meet it first. There the
        // mandate shows only through the mandate id and the creditor reference added below.
        if (c.mandate && c.code == "59") means += "<ram:PayerPartyDebtorFinancialAccount><ram:IBANID>" + debtor +
                                                  "</ram:IBANID></ram:PayerPartyDebtorFinancialAccount>";
        if (c.account) means += "<ram:PayeePartyCreditorFinancialAccount><ram:IBANID>DE79000000001234567890</ram:IBANID>"
                                "</ram:PayeePartyCreditorFinancialAccount>";
        // A bank without an account is enough to count as a credit transfer beside the mandate:
        // the row that sets it expects BR-DE-25-b.
        if (c.bank) means += "<ram:PayeeSpecifiedCreditorFinancialInstitution><ram:BICID>COBADEFFXXX</ram:BICID>"
                             "</ram:PayeeSpecifiedCreditorFinancialInstitution>";
        std::string cii_mixed = replaced_between(cii, "<ram:SpecifiedTradeSettlementPaymentMeans>",
                                                 "</ram:SpecifiedTradeSettlementPaymentMeans>",
                                                 "<ram:SpecifiedTradeSettlementPaymentMeans>" + means +
                                                     "</ram:SpecifiedTradeSettlementPaymentMeans>");
        // BT-89 and BT-90 in CII: in the payment terms and the settlement
        if (c.mandate) {
            // The creditor reference has to precede the currency code in the settlement's
            // sequence, so the opening tag of the currency serves as the anchor.
            cii_mixed = replaced(cii_mixed, "<ram:InvoiceCurrencyCode>",
                                 "<ram:CreditorReferenceID>" + creditor + "</ram:CreditorReferenceID><ram:InvoiceCurrencyCode>");
            // The mandate id goes in at the end of the first payment terms, just before their
            // closing tag.
            cii_mixed = replaced(cii_mixed, "</ram:SpecifiedTradePaymentTerms>",
                                 "<ram:DirectDebitMandateID>M1</ram:DirectDebitMandateID></ram:SpecifiedTradePaymentTerms>");
        }

        // Both members are references to strings of this iteration and to the current case, so the
        // array must not outlive the loop body.
        const struct {
            std::string_view syntax;
            const std::string& bytes;
            const std::vector<std::string>& want;
        } runs[] = {{"UBL", ubl_mixed, c.ubl_want}, {"CII", cii_mixed, c.cii_want}};
        for (const auto& run : runs) {
            SCOPED_TRACE(run.syntax);
            // The row's UBL expectation is therefore never compared; it is empty only to fill the
            // field.
            if (c.bank && run.syntax == "UBL") continue;  // UBL names a bank only with its account
            // No profile is required here, so only the one the invoice declares decides.
            const Received r = receive(run.bytes, {});
            // The lists are compared in order, so the mix rule has to come before the rule on the
            // missing term, as in `br61` and `r061`.
            EXPECT_EQ(fatal_rules(r), run.want) << to_string(r);
            EXPECT_EQ(r.recommendation, run.want.empty() ? Recommendation::accept : Recommendation::reject);
        }
    }
}

// A header referenced document without a type code and a line one that is not the
// invoiced object: EN 16931 holds neither and accepts both; Peppol's R101 forbids the
// line one.
TEST(ReceiveSuite, ReferencedDocumentsEn16931DoesNotHold) {
    const std::string cii = corpus::bytes("xrechnung-testsuite/business-cases/standard/01.01a-INVOICE_uncefact.xml");
    const std::string ubl = corpus::bytes("xrechnung-testsuite/business-cases/standard/01.01a-INVOICE_ubl.xml");
    if (ubl.empty() || cii.empty()) GTEST_SKIP() << corpus::root << " is absent";
    const std::string_view xrechnung = belvarn::profiles::XRECHNUNG.specification_id;
    const std::string_view en16931 = "urn:cen.eu:en16931:2017";
    const std::string_view peppol = belvarn::profiles::PEPPOL_BIS_3.specification_id;
    // The reference has an id but no type code. It is put right after the buyer, in the header
    // agreement.
    const std::string untyped = replaced(cii, "</ram:BuyerTradeParty>",
                                         "</ram:BuyerTradeParty><ram:AdditionalReferencedDocument><ram:IssuerAssignedID>"
                                         "X</ram:IssuerAssignedID></ram:AdditionalReferencedDocument>");
    // The reference goes in at the end of the first line's settlement, after the line total, where
    // the CII sequence has it.
    const std::string cii_line = replaced(cii, "</ram:SpecifiedLineTradeSettlement>",
                                          "<ram:AdditionalReferencedDocument><ram:IssuerAssignedID>X</ram:IssuerAssignedID>"
                                          "<ram:TypeCode>916</ram:TypeCode></ram:AdditionalReferencedDocument>"
                                          "</ram:SpecifiedLineTradeSettlement>");
    // UBL places the document reference of a line before its item, so the first item tag is the
    // anchor and only the first line changes.
    const std::string ubl_line = replaced(ubl, "<cac:Item>",
                                          "<cac:DocumentReference><cbc:ID>X</cbc:ID><cbc:DocumentTypeCode>916"
                                          "</cbc:DocumentTypeCode></cac:DocumentReference><cac:Item>");
    // `original` refers to one of the strings above, while `changed` is a copy of its own. Both
    // are given the same specification id before they are read.
    struct Case {
        std::string_view name;
        const std::string& original;
        std::string changed;
        std::string_view specification;
        std::vector<std::string> more;  // fatal findings beside those of the original
    };
    const Case cases[] = {
        {"CII, an untyped header document, EN 16931", cii, untyped, en16931, {}},
        {"CII, an untyped header document, XRechnung", cii, untyped, xrechnung, {}},
        {"CII, a line document 916, EN 16931", cii, cii_line, en16931, {}},
        {"CII, a line document 916, XRechnung", cii, cii_line, xrechnung, {"PEPPOL-EN16931-R101"}},
        {"UBL, a line document 916, EN 16931", ubl, ubl_line, en16931, {}},
        {"UBL, a line document 916, Peppol", ubl, ubl_line, peppol, {"PEPPOL-EN16931-R101"}},
        {"UBL, a line document 916, XRechnung", ubl, ubl_line, xrechnung, {"PEPPOL-EN16931-R101"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The baseline is the unchanged invoice under the same specification. Findings that the
        // switch of profile brings by itself appear on both sides and do not count against the
        // added reference.
        const Received before = receive(replaced(c.original, xrechnung, c.specification), {});
        const Received r = receive(replaced(c.changed, xrechnung, c.specification), {});
        // The added element must fit the schema; otherwise a misplaced insertion could be mistaken
        // for the rule under test.
        EXPECT_EQ(r.report.syntax.validity.state, report::Validity::State::valid) << to_string(r);
        const auto entries = report::entries(r.report);
        // Matching the end of the path covers both CII's TypeCode and UBL's DocumentTypeCode.
        const auto unread = std::ranges::find_if(entries, [](const report::Entry& e) {
            return e.path.ends_with("TypeCode") && e.kind == report::Kind::unmapped;
        });
        EXPECT_NE(unread, entries.end()) << to_string(r);  // reported for information
        std::vector<std::string> want = fatal_rules(before);
        want.insert(want.end(), c.more.begin(), c.more.end());
        // The added finding can fall anywhere among the others, so both lists are sorted.
        // Duplicates stay, so a rule that reports once more than before still fails.
        std::ranges::sort(want);
        std::vector<std::string> got = fatal_rules(r);
        std::ranges::sort(got);
        EXPECT_EQ(got, want) << to_string(r);
        // Under Peppol only the rule lists are compared. For the other profiles an expected accept
        // also shows that the original has no fatal finding of its own.
        if (c.specification != peppol) {
            EXPECT_EQ(r.recommendation, c.more.empty() ? Recommendation::accept : Recommendation::reject);
        }
    }
}

}  // namespace
}  // namespace belvarn_formats::receive
