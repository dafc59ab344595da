/*
 * Checks the decision that assess and receive reach, and the text and JSON written from it. Most
 * tests skip parsing: read_of wraps an invoice and chosen entries as a Read, assess sorts the
 * entries into layers, validates and decides, and the reasons are compared word for word. The
 * steps schema_under and fatal_findings are also called on their own, so a failure there can be
 * told from one in the decision. Tests on input that can't be read start from raw bytes through
 * receive. Nearly all of them build on one sample invoice, so a sample that gained or lost a
 * finding would shift many expectations at once.
 */
#include "formats/receive/receive.hpp"

#include "core/validation/rules/testing/sample_invoice.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace belvarn_formats::receive {
namespace {

namespace profiles = belvarn::profiles;
using belvarn::invoice::Invoice;
using belvarn::validation::Severity;
using belvarn::validation::rules::testing::amt;
using belvarn::validation::rules::testing::sample_invoice;
using report::Entry;
using report::Kind;
using report::Validity;

// The Read a parser would hand over, without parsing anything. No PDF extraction is attached;
// ContainerDivergences fills read.extracted in afterwards.
Read read_of(Invoice invoice, std::vector<Entry> entries = {}) {
    return Read{std::move(invoice), std::move(entries), std::nullopt, Syntax::cii};
}

// The sample, with the business process XRechnung asks for (PEPPOL-EN16931-R001).
Invoice sample() {
    // The XRechnung cases list their fatal findings exactly, so the sample must add none of its
    // own. Tests that need a failure break one field on a copy.
    Invoice inv = sample_invoice();
    inv.business_process = "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0";
    return inv;
}

// Passing nullopt removes the identifier, which makes the case of an absent BT-24. Blank or padded
// strings are stored as given, so that trimming is left to the code under test.
Invoice declaring(std::optional<std::string> specification_id) {
    Invoice inv = sample();
    inv.specification_id = std::move(specification_id);
    return inv;
}

// An owning copy, since declaring takes a std::string.
const std::string xrechnung_id{profiles::XRECHNUNG.specification_id};

// One row per route to a recommendation. The reasons are compared as a whole list, so an extra
// reason, a missing one or a changed order fails as surely as a wrong word. The invoice is a
// function, so each row builds a fresh one when its turn comes.
TEST(Receive, DecisionAndReasons) {
    struct Case {
        std::string_view name;
        std::function<Invoice()> invoice;
        Policy policy;
        Recommendation want;
        std::vector<std::string> reasons;
    };
    // The gross total and the amount due move together. Changing only the gross total would also
    // break the rule that derives the amount due from it, and the cases expect BR-CO-15 (gross is
    // net plus VAT) as the single fatal finding.
    const auto gross_off = [](std::string id) {
        Invoice inv = declaring(std::move(id));
        inv.totals.gross_total = amt("120.00");
        inv.totals.due = amt("120.00");
        return inv;
    };
    // EN 16931 leaves the buyer reference optional while XRechnung demands it (BR-DE-15). The
    // invoice therefore passes as declared and fails only under the required profile.
    const auto no_buyer_reference = [] {
        Invoice inv = sample();
        inv.buyer_reference.reset();
        return inv;
    };
    // The unknown identifier is written with outer blanks and a quote: the reason shows it
    // trimmed, with the quote escaped. MINIMUM can't reach accept, since its passing case is
    // undefined, but a fatal finding still turns it into a reject. The relevel and without rows
    // use lower-case rule ids to show that case doesn't matter there. When both profiles fail, the
    // declared one's reason comes first.
    const Case cases[] = {
        {"EN 16931 sample", [] { return sample(); }, {}, Recommendation::accept, {}},
        {"BT-24 absent", [] { return declaring(std::nullopt); }, {}, Recommendation::reject,
         {"BT-24 is absent, so no profile matches; the core rules ran for information"}},
        {"BT-24 blank", [] { return declaring(" \t"); }, {}, Recommendation::reject,
         {"BT-24 is absent, so no profile matches; the core rules ran for information"}},
        {"BT-24 unknown", [] { return declaring(" urn:x\"y "); }, {}, Recommendation::reject,
         {"BT-24 \"urn:x\\\"y\" names no profile this build ships; the core rules ran for information"}},
        {"BT-24 of another process",
         [] { return declaring("urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:selfbilling:3.0"); },
         {}, Recommendation::reject,
         {"BT-24 \"urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:selfbilling:3.0\" is the "
          "identifier of another business process; the core rules ran for information"}},
        {"MINIMUM passing", [] { return declaring("urn:factur-x.eu:1p0:minimum"); }, {}, Recommendation::undefined,
         {"ZUGFeRD MINIMUM (totals only) is not an EN 16931 invoice: only the totals rules its terms carry ran"}},
        {"MINIMUM with a fatal finding", [&] { return gross_off("urn:factur-x.eu:1p0:minimum"); }, {},
         Recommendation::reject, {"under the declared ZUGFeRD MINIMUM (totals only): 1 fatal finding(s): BR-CO-15"}},
        {"EN 16931 with fatal findings", [&] { return gross_off("urn:cen.eu:en16931:2017"); }, {},
         Recommendation::reject, {"under the declared EN 16931: 1 fatal finding(s): BR-CO-15"}},
        {"fatal findings relevelled", [&] { return gross_off("urn:cen.eu:en16931:2017"); },
         {.relevel = {{"br-co-15", Severity::warning}, {"BR-CO-15", Severity::information}}},
         Recommendation::accept, {}},
        {"fatal findings left out", [&] { return gross_off("urn:cen.eu:en16931:2017"); },
         {.without = {"br-co-15"}}, Recommendation::accept, {}},
        {"XRechnung required of EN 16931", no_buyer_reference, {.require = &profiles::XRECHNUNG},
         Recommendation::reject, {"under the required XRechnung 3.0: 1 fatal finding(s): BR-DE-15"}},
        {"declared fails and required fails", [&] { return gross_off("urn:cen.eu:en16931:2017"); },
         {.require = &profiles::XRECHNUNG}, Recommendation::reject,
         {"under the declared EN 16931: 1 fatal finding(s): BR-CO-15",
          "under the required XRechnung 3.0: 1 fatal finding(s): BR-CO-15"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The policy is passed as the row gives it; an empty one means no required profile and no
        // changed severities.
        const Received r = assess(read_of(c.invoice()), c.policy);
        EXPECT_EQ(r.recommendation, c.want);
        EXPECT_EQ(r.reasons, c.reasons);
        // Holds for rejected rows too: once a document was read, the invoice, the declaration and
        // a rule set are present, even when BT-24 is absent or unknown and the core rules ran only
        // for information.
        ASSERT_TRUE(r.invoice.has_value());
        ASSERT_TRUE(r.declaration.has_value());
        ASSERT_TRUE(r.report.rule_set.has_value());
        // This equality works because no row declares the profile it requires. Where the two are
        // the same there is no second report, as RequiredProfileDeclaredMakesNoSecondReport shows.
        EXPECT_EQ(r.required.has_value(), c.policy.require != nullptr);
    }
}

// Without BT-24 the declaration is Missing rather than absent: an absent declaration means that
// nothing was read. The core rules still run, so the report has findings to show beside the
// reject.
TEST(Receive, UndeclaredDocumentsRunTheCoreRules) {
    const Received r = assess(read_of(declaring(std::nullopt)), {});
    EXPECT_TRUE(std::holds_alternative<profiles::Missing>(*r.declaration));
    EXPECT_EQ(r.report.rule_set->name, "EN 16931");
    // The count pins the whole core set, so this number has to follow when a core rule is added or
    // removed.
    EXPECT_EQ(r.report.semantic.report->rules_checked, 227u);
}

// The declared report already answers for the required profile when both are the same, so required
// stays empty. A reader of Received must not take an empty required for a missing check.
TEST(Receive, RequiredProfileDeclaredMakesNoSecondReport) {
    Invoice inv = declaring(xrechnung_id);
    const Received r = assess(read_of(std::move(inv)), {.require = &profiles::XRECHNUNG});
    EXPECT_FALSE(r.required.has_value());
    EXPECT_EQ(r.report.rule_set->name, "XRechnung 3.0");

    // another XRechnung profile is not the required one
    const Received cvd = assess(read_of(declaring(std::string(profiles::XRECHNUNG_CVD.specification_id))),
                                {.require = &profiles::XRECHNUNG});
    // The match is on the exact profile, not on the family: an invoice declaring the CVD variant
    // is still checked a second time under plain XRechnung.
    EXPECT_TRUE(cvd.required.has_value());
}

// An occurrence that CEN's rule only warns about, as read before any profile has judged it. The
// wording matters, because KositConfigurationMakesCenWarningsErrors compares the message it turns
// into, where "(a warning)" is gone and KoSIT's configuration is named instead.
Entry repeated_452() {
    return Entry::make(Kind::repeated, "CrossIndustryInvoice/SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement/SpecifiedTradePaymentTerms",
                       "a further occurrence of an element CEN's syntax rule (a warning) allows once; the first is "
                       "read, this one is not")
        .with_rule("CII-SR-452");
}

// The entries go in as duplicate, malformed, missing, unmapped. The duplicate lands in the schema
// layer and the other three in the syntax layer, where they keep their order. The container layer
// gets nothing and stays valid.
TEST(Receive, LayersOfTheEntries) {
    const std::vector<Entry> entries = {
        Entry::make(Kind::duplicate, "CrossIndustryInvoice/ExchangedDocument/ID", "a second occurrence"),
        Entry::make(Kind::malformed, "CrossIndustryInvoice/ExchangedDocument/IssueDateTime", "bad date")
            .with_value("2024-13-01"),
        Entry::make(Kind::missing, "CrossIndustryInvoice/SupplyChainTradeTransaction", "no seller")
            .with_term("BG-4/BT-27"),
        Entry::make(Kind::unmapped, "ExchangedDocument/Foo", "not mapped"),
    };
    const Received r = assess(read_of(sample(), entries), {});
    EXPECT_EQ(r.report.container.validity.state, Validity::State::valid);
    ASSERT_EQ(r.report.syntax.entries.size(), 3u);
    EXPECT_EQ(r.report.syntax.entries[0].kind, Kind::malformed);
    // The unmapped entry sits in the syntax layer but is missing from the reason below, because
    // reasons name only entries of fatal level.
    EXPECT_EQ(r.report.syntax.entries[2].kind, Kind::unmapped);
    ASSERT_EQ(r.report.schema.entries.size(), 1u);
    // Reasons follow the order of the layers, not of the entries: syntax comes before schema
    // although the duplicate was first in the input. A term is added in brackets only where the
    // entry has one, as the missing seller does.
    const std::vector<std::string> want = {
        "the syntax layer is invalid: malformed CrossIndustryInvoice/ExchangedDocument/IssueDateTime; missing "
        "CrossIndustryInvoice/SupplyChainTradeTransaction (BG-4/BT-27)",
        "the schema layer is invalid: duplicate CrossIndustryInvoice/ExchangedDocument/ID",
    };
    EXPECT_EQ(r.reasons, want);
    EXPECT_EQ(r.recommendation, Recommendation::reject);
}

// The same entry is judged three ways: under EN 16931 alone, under a declared XRechnung, and under
// an XRechnung that only the receiver asks for.
TEST(Receive, KositConfigurationMakesCenWarningsErrors) {
    // a warning under EN 16931
    const Received en = assess(read_of(sample(), {repeated_452()}), {});
    EXPECT_EQ(en.recommendation, Recommendation::accept);
    EXPECT_EQ(en.report.schema.entries.at(0).kind, Kind::repeated);

    // an error under XRechnung, declared
    const Received xr = assess(read_of(declaring(xrechnung_id), {repeated_452()}), {});
    ASSERT_EQ(xr.report.schema.entries.size(), 1u);
    const Entry& e = xr.report.schema.entries[0];
    // The change of kind is what decides here. A repeated entry leaves the schema layer valid,
    // while a duplicate makes it invalid and so gives a reason to reject.
    EXPECT_EQ(e.kind, Kind::duplicate);
    EXPECT_EQ(e.message,
              "a further occurrence of an element CEN's syntax rule allows once, which KoSIT's configuration reports "
              "as an error under XRechnung 3.0; the first is read, this one is not");
    EXPECT_EQ(xr.reasons, std::vector<std::string>{
                              "the schema layer is invalid: duplicate "
                              "CrossIndustryInvoice/SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement/"
                              "SpecifiedTradePaymentTerms"});

    // and required: the declared schema layer stays valid, the required one is not
    const Received req = assess(read_of(sample(), {repeated_452()}), {.require = &profiles::XRECHNUNG});
    // The sample declares EN 16931, so its own schema layer gives no reason. The text names the
    // required profile, so that the sender can see which of the two turned the document away.
    EXPECT_EQ(req.reasons,
              std::vector<std::string>{"the schema layer is invalid under the required XRechnung 3.0: duplicate "
                                       "CrossIndustryInvoice/SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement/SpecifiedTradePaymentTerms"});

    // other rules and other entries are left alone
    Entry other = repeated_452();
    // Same kind and path, different rule: the entry comes back equal, message included, so the
    // promotion hangs on the rule id and not on the kind alone.
    other.rule = "CII-SR-455";
    EXPECT_EQ(schema_under(std::vector{other}, profiles::XRECHNUNG).at(0), other);
    // Peppol BIS 3 doesn't list CII-SR-452, so the entry that XRechnung turns into an error is
    // left as it was.
    EXPECT_EQ(schema_under(std::vector{repeated_452()}, profiles::PEPPOL_BIS_3).at(0), repeated_452());
}

// Covers both promotions schema_under makes: repeated becomes duplicate, and prohibited becomes
// schema. It also covers the entries that must keep their kind because the profile doesn't name
// the rule, or names it for another root.
TEST(Receive, PeppolWarningsAreErrorsUnderProfilesCarryingThePeppolRules) {
    struct Case {
        std::string_view name;
        Entry entry;
        const Profile* profile;
        Kind want;
    };
    // The message "as read" is a marker: the loop below uses it to see whether schema_under
    // rewrote the entry.
    const auto entry = [](Kind kind, std::string_view path, std::string_view rule) {
        return Entry::make(kind, std::string(path), "as read").with_rule(rule);
    };
    const std::string cii_project = "CrossIndustryInvoice/SupplyChainTradeTransaction/ApplicableHeaderTradeAgreement/"
                                    "AdditionalReferencedDocument";
    // PEPPOL-EN16931-R008 shows the limit by root. Peppol promotes it below Invoice but not below
    // CrossIndustryInvoice, while the XRechnung extension does promote it there. InvoiceX/Note
    // makes sure the root is compared as a whole name, since a plain prefix test would take it for
    // Invoice. AllowanceCharge/ChargeIndicator starts with no document root and is still promoted,
    // so a root must not be demanded where the profile names none.
    const Case cases[] = {
        {"CEN warning, Peppol", entry(Kind::repeated, cii_project, "CII-SR-457"), &profiles::PEPPOL_BIS_3,
         Kind::duplicate},
        {"CEN warning, XRechnung", entry(Kind::repeated, cii_project, "CII-SR-474"), &profiles::XRECHNUNG,
         Kind::duplicate},
        {"CEN warning, EN 16931", entry(Kind::repeated, cii_project, "CII-SR-458"), &profiles::EN16931,
         Kind::repeated},
        {"UBL empty element, Peppol", entry(Kind::prohibited, "Invoice/Note", "PEPPOL-EN16931-R008"),
         &profiles::PEPPOL_BIS_3, Kind::schema},
        {"UBL empty element, EN 16931", entry(Kind::prohibited, "CreditNote/Note", "PEPPOL-EN16931-R008"),
         &profiles::EN16931, Kind::prohibited},
        {"CII empty element, Peppol", entry(Kind::prohibited, "CrossIndustryInvoice/X", "PEPPOL-EN16931-R008"),
         &profiles::PEPPOL_BIS_3, Kind::prohibited},
        {"CII empty element, XRechnung", entry(Kind::prohibited, "CrossIndustryInvoice/X", "PEPPOL-EN16931-R008"),
         &profiles::XRECHNUNG_EXTENSION, Kind::schema},
        {"root named like a prefix", entry(Kind::prohibited, "InvoiceX/Note", "PEPPOL-EN16931-R008"),
         &profiles::PEPPOL_BIS_3, Kind::prohibited},
        {"digit indicator, XRechnung", entry(Kind::prohibited, "AllowanceCharge/ChargeIndicator", "PEPPOL-EN16931-R043"),
         &profiles::XRECHNUNG_CVD, Kind::schema},
        {"tax total count, EN 16931", entry(Kind::prohibited, "Invoice", "PEPPOL-EN16931-R053"), &profiles::EN16931,
         Kind::prohibited},
        {"second project reference, Peppol", entry(Kind::repeated, "CreditNote/AdditionalDocumentReference",
                                                   "PEPPOL-EN16931-R080"),
         &profiles::PEPPOL_BIS_3, Kind::duplicate},
        {"a malformed entry keeps its kind", entry(Kind::malformed, "AllowanceCharge/ChargeIndicator",
                                                   "PEPPOL-EN16931-R043"),
         &profiles::EN16931, Kind::malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Entry> got = schema_under(std::vector{c.entry}, *c.profile);
        // One entry in, one entry out: judging may change an entry but must not drop or add one.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, c.want);
        // The message has to change exactly when the kind does. A promoted entry with its old text
        // would still describe a warning, and an untouched one must not claim an error.
        EXPECT_EQ(got[0].message == "as read", c.want == c.entry.kind);
    }
}

// Divergences between a PDF and its payload become entries of the container layer, but not all
// weigh the same. A missing relationship is noted and the invoice accepted; profiles that
// contradict each other make the layer invalid.
TEST(Receive, ContainerDivergences) {
    using zugferd::extract::Divergence;
    Read read = read_of(sample());
    read.extracted = zugferd::extract::Extracted{};
    read.extracted->divergences = {Divergence{Divergence::NoRelationship{}}};
    // assess takes its argument by value, so passing read by name copies it. The same read can
    // then be extended and assessed again below.
    Received r = assess(read, {});
    ASSERT_EQ(r.report.container.entries.size(), 1u);
    EXPECT_EQ(r.report.container.entries[0].kind, Kind::container);
    EXPECT_EQ(r.report.container.entries[0].path, "PDF");
    EXPECT_EQ(r.recommendation, Recommendation::accept);

    // Added to the first divergence, not in place of it, so the second run also shows that entries
    // keep the order of the divergences.
    read.extracted->divergences.push_back(Divergence{Divergence::Profile{"EN 16931", "<absent>"}});
    r = assess(read, {});
    ASSERT_EQ(r.report.container.entries.size(), 2u);
    EXPECT_EQ(r.report.container.entries[1].kind, Kind::ambiguous);
    EXPECT_EQ(r.report.container.entries[1].message,
              "the PDF's XMP declares profile \"EN 16931\" and the payload's BT-24 says \"<absent>\" — a receiver "
              "routing on the metadata and one routing on the invoice will disagree");
    // Only the ambiguous entry is named. The relationship entry is in the same, now invalid, layer
    // but isn't of fatal level.
    EXPECT_EQ(r.reasons, std::vector<std::string>{"the container layer is invalid: ambiguous PDF"});
    EXPECT_EQ(r.recommendation, Recommendation::reject);
}

// Each finding counts, not each rule. BR-01 fails twice and BR-02 is only a warning, so the text
// says 2 and lists BR-01 twice.
TEST(Receive, FatalFindingsCountRepeats) {
    report::Report r;
    // No validation report and a report without findings give the same answer: no text, hence no
    // reason.
    EXPECT_FALSE(fatal_findings(r).has_value());
    r.semantic.report = belvarn::validation::ValidationReport{};
    EXPECT_FALSE(fatal_findings(r).has_value());
    auto finding = [](std::string rule, Severity s) {
        belvarn::validation::Finding f;
        f.rule = std::move(rule);
        f.severity = s;
        return f;
    };
    r.semantic.report->findings = {finding("BR-01", Severity::fatal), finding("BR-02", Severity::warning),
                                   finding("BR-01", Severity::fatal)};
    EXPECT_EQ(fatal_findings(r), "2 fatal finding(s): BR-01, BR-01");
}

// Pins the whole text for input that fails to parse. The closing tag doesn't match the open b, and
// column 9, counted from 1, is the name inside it. The same message appears in the reason and in
// the syntax entry. The schema and semantic layers are skipped rather than valid, so that nobody
// reads them as passed. The text ends without a line feed.
TEST(Receive, UnreadableXmlGoldenText) {
    const Received r = receive("<a><b></a>", {});
    EXPECT_EQ(r.recommendation, Recommendation::reject);
    EXPECT_FALSE(r.invoice.has_value());
    EXPECT_FALSE(r.declaration.has_value());
    EXPECT_FALSE(r.required.has_value());
    EXPECT_EQ(to_string(r),
              "recommendation: REJECT\n"
              "  because unreadable: not well-formed XML at line 1, column 9: mismatched tag\n"
              "declared: nothing was read\n"
              "document: (absent) — invoice (absent) of (absent)\n"
              "rule set: none ran\n"
              "most severe: fatal\n"
              "container  valid\n"
              "syntax     INVALID\n"
              "  unreadable   XML — not well-formed XML at line 1, column 9: mismatched tag\n"
              "schema     skipped (nothing was read)\n"
              "semantic   skipped (nothing was read)");
}

// The depth limit is inclusive. The document nests a, b, c and d, four levels: a limit of 4 lets
// it through and a limit of 3 refuses it.
TEST(Receive, XmlLimitsComeFromThePolicy) {
    const std::string nested = "<a><b><c><d>x</d></c></b></a>";  // an empty-element tag adds no level
    struct Case {
        std::size_t depth;
        std::string_view reason;  // empty: read
    };
    const Case cases[] = {
        {4, ""},
        {3, "unreadable: nested 4 elements deep, and the limit is 3. A document this deep is not an invoice; it "
            "is a denial of service, and the XML parser would abort the process rather than fail."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        Policy policy;
        policy.xml_limits.depth = c.depth;
        const Received r = receive(nested, policy);
        ASSERT_FALSE(r.reasons.empty());
        // Getting past the depth check doesn't make this an invoice. Its root is then turned away,
        // so even the row within the limit has a reason, and that reason shows which check stopped
        // it.
        if (c.reason.empty()) EXPECT_NE(r.reasons.front().find("expected a UBL <Invoice>"), std::string::npos);
        else EXPECT_EQ(r.reasons.front(), c.reason);
    }
}

// Bytes with a PDF header are judged as a container, so the failure belongs to the container layer
// and the syntax layer is skipped with a reason of its own. The policy asks for XRechnung, yet
// there is no required report, because there is no invoice to check.
TEST(Receive, UnreadablePdfLayers) {
    const Received r = receive("%PDF-1.7", {.require = &profiles::XRECHNUNG});
    EXPECT_EQ(r.report.container.validity.state, Validity::State::invalid);
    ASSERT_EQ(r.report.container.entries.size(), 1u);
    EXPECT_EQ(r.report.container.entries[0].path, "PDF");
    EXPECT_EQ(r.report.container.entries[0].kind, Kind::unreadable);
    EXPECT_EQ(r.report.syntax.validity, Validity::skipped("the container could not be read"));
    EXPECT_EQ(r.report.schema.validity, Validity::skipped("nothing was read"));
    EXPECT_EQ(r.report.semantic.validity, Validity::skipped("nothing was read"));
    EXPECT_FALSE(r.required.has_value());
    ASSERT_EQ(r.reasons.size(), 1u);
    // The reason repeats the entry's message after a fixed prefix, so the two can't drift apart.
    EXPECT_EQ(r.reasons[0], "unreadable: " + r.report.container.entries[0].message);
}

// Well-formed XML with a foreign root. The golden text fixes the order of the keys and the use of
// null and empty lists: a consumer finds every key even when nothing was read. A change to the
// interchange form has to be made here as well.
TEST(Receive, UnreadableGoldenJson) {
    const Received r = receive("<Order/>", {});
    EXPECT_EQ(belvarn::report::serialize(to_interchange(r)),
              R"({
  "schema": "belvarn-report/4",
  "valid": false,
  "profile": null,
  "edition": "EN 16931-1:2017+A1:2019",
  "rulesChecked": 0,
  "attribution": "implementation of the EN 16931-1 semantic data model; © CEN, used under the 2018 CEN–EC licence agreement",
  "artefacts": [],
  "suppressed": [],
  "relevelled": [],
  "leftOut": [],
  "source": null,
  "identity": {
    "seller": null,
    "number": null,
    "issueDate": null
  },
  "declaration": null,
  "recommendation": "reject",
  "reasons": [
    "unreadable: expected a UBL <Invoice> or <CreditNote>, a CII <CrossIndustryInvoice>, or a PDF; found <Order>"
  ],
  "layers": [
    {
      "name": "container",
      "validity": "valid",
      "reason": null,
      "entries": []
    },
    {
      "name": "syntax",
      "validity": "invalid",
      "reason": null,
      "entries": [
        {
          "kind": "unreadable",
          "level": "fatal",
          "path": "XML",
          "term": null,
          "value": null,
          "rule": null,
          "message": "expected a UBL <Invoice> or <CreditNote>, a CII <CrossIndustryInvoice>, or a PDF; found <Order>",
          "hint": null
        }
      ]
    },
    {
      "name": "schema",
      "validity": "skipped",
      "reason": "nothing was read",
      "entries": []
    },
    {
      "name": "semantic",
      "validity": "skipped",
      "reason": "nothing was read",
      "entries": []
    }
  ],
  "required": null,
  "findings": []
})");
}

// The declared profile passes and the required one fails, so both outputs must keep the two
// reports apart.
TEST(Receive, TextAndInterchangeWithRequiredReport) {
    Invoice inv = sample();
    inv.buyer_reference.reset();
    const Received r = assess(read_of(std::move(inv)), {.require = &profiles::XRECHNUNG});
    const std::string text = to_string(r);
    EXPECT_TRUE(text.starts_with("recommendation: REJECT\n"
                                 "  because under the required XRechnung 3.0: 1 fatal finding(s): BR-DE-15\n"
                                 "declared: EN 16931\n"
                                 "document: Lieferant GmbH — invoice INV-2024-001 of 2024-01-15\n"
                                 "rule set: EN 16931 (CEN validation-1.3.17)\n"))
        << text;
    // A blank line and a heading set off the second report; the heading is the only place that
    // says under which profile it was made.
    EXPECT_NE(text.find("\n\nas required (XRechnung 3.0):\ndocument: Lieferant GmbH"), std::string::npos) << text;
    EXPECT_FALSE(text.ends_with("\n"));

    const belvarn::report::Report out = to_interchange(r);
    EXPECT_EQ(out.declaration, "EN 16931");
    EXPECT_EQ(out.recommendation, "reject");
    EXPECT_EQ(out.reasons, r.reasons);
    // valid speaks for the declared report alone, so it is true beside a reject. A consumer
    // deciding whether to book must look at recommendation.
    EXPECT_TRUE(out.valid);
    ASSERT_NE(out.required, nullptr);
    EXPECT_EQ(out.required->profile, "XRechnung 3.0");
    EXPECT_FALSE(out.required->valid);
    // The nested report carries neither a required report nor a declaration; those belong to the
    // outer one.
    EXPECT_EQ(out.required->required, nullptr);
    EXPECT_FALSE(out.required->declaration.has_value());
}

// Read::report shows a document without judging it. No profile is applied, so the repeated entry
// keeps its kind, and the semantic layer says "not validated", which differs from the "nothing was
// read" of a failed read.
TEST(Receive, InspectingAReadValidatesNothing) {
    const Read read = read_of(sample(), {repeated_452()});
    const report::Report r = read.report();
    EXPECT_FALSE(r.rule_set.has_value());
    EXPECT_FALSE(r.semantic.report.has_value());
    EXPECT_EQ(r.semantic.validity, Validity::skipped("not validated"));
    ASSERT_EQ(r.schema.entries.size(), 1u);
    EXPECT_EQ(r.schema.entries[0].kind, Kind::repeated);  // taken as it is
    EXPECT_EQ(r.identity.number, "INV-2024-001");
}

// to_string shouts REJECT for people, while word gives the lower-case form that the interchange
// report carries.
TEST(Receive, RecommendationTexts) {
    EXPECT_EQ(to_string(Recommendation::accept), "accept");
    EXPECT_EQ(to_string(Recommendation::reject), "REJECT");
    EXPECT_EQ(to_string(Recommendation::undefined), "undefined");
    EXPECT_EQ(word(Recommendation::reject), "reject");
}

}  // namespace
}  // namespace belvarn_formats::receive
