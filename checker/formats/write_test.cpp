/*
 * Exercises writing an invoice model as CII or UBL text and converting one syntax into the other.
 * Tests that need an invoice start from a fresh sample_invoice(), change a few fields and compare
 * the text and report entries with literal expectations. sample_bytes() turns the writer's own
 * output into the source text of the conversion tests, and read() takes output back in to show
 * what survived. Because expected messages and entry lists are spelled out in full, a change of
 * wording, entry order or sample data shows up here.
 */
#include "formats/write.hpp"

#include "core/profiles/profiles.hpp"
#include "core/validation/rules/testing/sample_invoice.hpp"
#include "formats/read.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <string_view>
#include <vector>

namespace belvarn_formats {
namespace {

using belvarn::invoice::Invoice;
using belvarn::validation::rules::testing::sample_invoice;

// The optional refusal picks the branch of each case: absent, the write must give text; present,
// the error must print exactly that sentence. The cases without BT-1 expect the same sentence for
// CII and UBL, so the wording does not depend on the syntax.
TEST(WriteUnchecked, RefusesWhatTheSchemaHasNoFormForAndNamesIt) {
    struct Case {
        std::string_view name;
        // A plain function pointer, so the lambdas in the table can capture nothing.
        void (*change)(Invoice&);
        Syntax syntax;
        std::optional<std::string_view> refusal;  // absent: written
    };
    const Case cases[] = {
        {"the sample", [](Invoice&) {}, Syntax::cii, std::nullopt},
        {"no BT-1", [](Invoice& i) { i.number.reset(); }, Syntax::cii,
         "not written: the target schema has no form for this model (BT-1)"},
        {"no BT-1 and no BT-2",
         [](Invoice& i) {
             // With two terms missing the message must name both in one pair of parentheses, BT-1
             // before BT-2.
             i.number.reset();
             i.issue_date.reset();
         },
         Syntax::cii, "not written: the target schema has no form for this model (BT-1, BT-2)"},
        // dropped entries do not refuse: convert decides about losses
        {"a second preceding invoice",
         [](Invoice& i) { i.preceding_invoices = {{.reference = "A"}, {.reference = "B"}}; }, Syntax::cii,
         std::nullopt},
        {"an unknown BT-24 writes under EN 16931", [](Invoice& i) { i.specification_id = "urn:example"; }, Syntax::cii,
         std::nullopt},
        {"the sample as UBL", [](Invoice&) {}, Syntax::ubl, std::nullopt},
        {"no BT-1 as UBL", [](Invoice& i) { i.number.reset(); }, Syntax::ubl,
         "not written: the target schema has no form for this model (BT-1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sample for each case keeps one case's change from reaching the next.
        Invoice invoice = sample_invoice();
        c.change(invoice);
        const auto got = write_unchecked(invoice, c.syntax);
        // An ASSERT because the else branch dereferences c.refusal, which is empty when a write
        // fails that should have succeeded.
        ASSERT_EQ(got.has_value(), !c.refusal.has_value());
        if (got) {
            // Only the XML declaration and the start of the root element are compared. The CII
            // root carries the rsm prefix, the UBL root has none.
            EXPECT_TRUE(got->text.starts_with(c.syntax == Syntax::cii
                                                  ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rsm:CrossIndustryInvoice"
                                                  : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice"));
        } else {
            EXPECT_EQ(to_string(got.error()), *c.refusal);
            // every entry of the write, not only the schema ones
            EXPECT_FALSE(got.error().entries.empty());
        }
    }
}

TEST(WriteUnchecked, NamesASchemaEntryWithoutATermByItsPath) {
    // The schema entry is given no term, so its path "Invoice" stands in the parentheses. The
    // dropped entry must leave no trace in the sentence, which speaks of schema entries alone.
    const Unwritable refused{{report::Entry::make(report::Kind::schema, "Invoice", "not written"),
                              report::Entry::make(report::Kind::dropped, "cac:Delivery", "dropped")}};
    EXPECT_EQ(to_string(refused), "not written: the target schema has no form for this model (Invoice)");
}

// Two changes produce two kinds of entry: the missing BT-1 a schema one, the default-constructed
// period a dropped one. The error must hold both, schema first, while its printed sentence still
// names only BT-1.
TEST(WriteUnchecked, KeepsEveryEntryOfARefusedWrite) {
    Invoice invoice = sample_invoice();
    invoice.number.reset();
    invoice.invoicing_period = belvarn::invoice::Period{};
    const auto got = write_unchecked(invoice, Syntax::cii);
    ASSERT_FALSE(got.has_value());
    // Stops the test before entries[0] and entries[1] are read from a shorter list.
    ASSERT_EQ(got.error().entries.size(), 2u);
    EXPECT_EQ(got.error().entries[0].kind, report::Kind::schema);
    EXPECT_EQ(got.error().entries[1].kind, report::Kind::dropped);
    EXPECT_EQ(to_string(got.error()), "not written: the target schema has no form for this model (BT-1)");
}

// BT-24 must be present (BR-01), and one XRechnung accepts (BR-DE-21): the copy holds another
// such profile's, or its own.
template <class P>
void expect_own_specification_identifier(std::string_view profile_id, std::string_view other_id) {
    // The first round holds the other profile's identifier, the second the profile's own. The
    // list's temporary array lives until the loop ends, so the reference stays valid throughout
    // the body.
    for (const std::optional<std::string>& held :
         {std::optional<std::string>{std::string(other_id)}, std::optional<std::string>{std::string(profile_id)}}) {
        SCOPED_TRACE(*held);
        Invoice invoice = sample_invoice();
        invoice.specification_id = held;
        invoice.business_process = "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0";  // XRechnung requires it
        auto validated = belvarn::validation::profile::Validated<P>::make(invoice);
        // A failed validation would otherwise show only as a missing value. Each fatal rule is
        // recorded as a failure of its own first, and the ASSERT after this block then ends the
        // helper.
        if (!validated) {
            for (const auto* f : belvarn::validation::fatal_findings(validated.error().held->report)) {
                ADD_FAILURE() << f->rule;
            }
        }
        // ASSERT returns from this helper only; the calling test goes on with its next profile.
        ASSERT_TRUE(validated.has_value());
        const Written written = write(*validated, Syntax::cii);
        // Replacing the identifier is not reported: the list stays empty even in the first round,
        // where the text differs from what the invoice holds.
        EXPECT_TRUE(written.entries.empty());
        const auto back = read(written.text);
        ASSERT_TRUE(back.has_value());
        // In the first round this value differs from held, which shows that the identifier comes
        // from P and not from the invoice.
        EXPECT_EQ(back->invoice.specification_id, std::optional<std::string>(profile_id));
        // the validated invoice itself keeps what it held
        EXPECT_EQ(validated->invoice().specification_id, held);
    }
}

// The braces end each SCOPED_TRACE before the next profile begins. The second identifier passed
// must be one that validation under P accepts, or the helper stops before it writes anything.
TEST(Write, SetsTheProfilesOwnSpecificationIdentifier) {
    {
        SCOPED_TRACE("XRechnung");
        expect_own_specification_identifier<belvarn::profiles::XRechnung>(
            belvarn::profiles::XRECHNUNG.specification_id, belvarn::profiles::XRECHNUNG_EXTENSION.specification_id);
    }
    {
        SCOPED_TRACE("EN 16931");
        expect_own_specification_identifier<belvarn::profiles::En16931>(
            belvarn::profiles::EN16931.specification_id, belvarn::profiles::XRECHNUNG.specification_id);
    }
}

// The comparison is sensitive to order: UBL-CR-646 has to come before UBL-CR-470. A profile that
// waives nothing gives an empty list.
TEST(WaivedRules, FollowTheAdmittedExtensionGroups) {
    EXPECT_EQ(waived_rules(belvarn::profiles::XRECHNUNG_EXTENSION),
              (std::vector<std::string_view>{"UBL-CR-646", "UBL-CR-470"}));
    EXPECT_EQ(waived_rules(belvarn::profiles::XRECHNUNG), std::vector<std::string_view>{});
    EXPECT_EQ(waived_rules(belvarn::profiles::EN16931), std::vector<std::string_view>{});
}

// UBL lets through what the profile's extension groups admit, and leaves the rest to the
// prohibitions; CII is written the same under every profile.
TEST(WriteModel, UblWaivesWhatTheProfileAdmits) {
    // One invoice with both extensions filled serves all the cases, so a difference in the output
    // can only come from the profile passed to write_model.
    Invoice invoice = sample_invoice();
    invoice.extensions.sub_invoice_lines = {{0, {belvarn::extensions::SubInvoiceLine{.id = "1.1"}}}};
    invoice.extensions.third_party_payments = {belvarn::extensions::ThirdPartyPayment{.payment_type = "X"}};
    struct Case {
        std::string_view name;
        const belvarn::validation::profile::Profile& profile;
        bool admitted;
    };
    const Case cases[] = {
        {"XRechnung Extension", belvarn::profiles::XRECHNUNG_EXTENSION, true},
        {"XRechnung", belvarn::profiles::XRECHNUNG, false},
        {"EN 16931", belvarn::profiles::EN16931, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Written written = write_model(invoice, Syntax::ubl, c.profile);
        // Comparing with admitted checks both directions: the element must be there under the
        // Extension and absent under the other two profiles.
        EXPECT_EQ(written.text.find("<cac:SubInvoiceLine>") != std::string::npos, c.admitted);
        EXPECT_EQ(written.text.find("<cac:PrepaidPayment>") != std::string::npos, c.admitted);
        std::vector<std::string> rules;
        // An entry without a rule becomes an empty string instead of being skipped, so an
        // unexpected entry still makes the comparison fail.
        for (const auto& e : written.entries) rules.push_back(e.rule.value_or(""));
        // The writer's entries are expected in this order, the reverse of the one waived_rules
        // gives above.
        const std::vector<std::string> prohibited{"UBL-CR-470", "UBL-CR-646"};
        EXPECT_EQ(rules, c.admitted ? std::vector<std::string>{} : prohibited);
    }
}

// ---- converting

// The sample written in a syntax, with a change to its text: the bytes a sender sends.
std::string sample_bytes(Syntax syntax, std::string_view from = {}, std::string_view to = {}) {
    const auto written = write_unchecked(sample_invoice(), syntax);
    EXPECT_TRUE(written.has_value());
    // A function that returns a value cannot use ASSERT, so a failed write is recorded by the
    // EXPECT above and the helper goes on with an empty string.
    std::string text = written ? written->text : std::string{};
    if (!from.empty()) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // Replaces the first match only. A replacement that repeats the searched text and adds to
        // it works as an insertion: "<ram:GrandTotalAmount>" with a 9 appended puts that 9 before
        // the first digit of the amount.
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
}

// "{kind} {rule, else term, else path}" per entry
std::vector<std::string> where(const std::vector<report::Entry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(std::string(report::word(e.kind)) + " " + e.rule.value_or(e.term.value_or(e.path)));
    return out;
}

// A schema entry does not count as a loss: it stops the write itself, as the BT-2 case further
// down shows with loss allowed. A kind without a row in this table goes untested, so a new one
// needs a row.
TEST(IsLoss, CountsWhatTheTargetWillNotCarry) {
    using enum report::Kind;
    const std::pair<report::Kind, bool> kinds[] = {
        {unmapped, true},    {malformed, true},  {missing, true},    {duplicate, true},
        {repeated, true},    {schema, false},    {unreadable, false}, {container, false},
        {ambiguous, false},  {dropped, true},    {prohibited, true},  {derived, false},
    };
    for (const auto& [kind, lost] : kinds) {
        SCOPED_TRACE(report::word(kind));
        EXPECT_EQ(is_loss(report::Entry::make(kind, "X", "m")), lost);
    }
}

// What the reader and the writer could not carry refuses the conversion, listed in that
// order; allowed, the same list comes with the written document.
TEST(Convert, RefusesALossUnlessAllowedAndListsIt) {
    const std::string cii_note = "<ram:Content>";
    struct Case {
        std::string_view name;
        std::string bytes;
        Syntax target;
        std::vector<std::string> lost;  // "{kind} {rule, term or path}"
    };
    // In both lossy cases the extra element is inserted right after the type code, which leaves
    // the XML well formed and the sample's own elements as they were.
    const Case cases[] = {
        {"nothing lost", sample_bytes(Syntax::cii), Syntax::ubl, {}},
        {"nothing lost, UBL to CII", sample_bytes(Syntax::ubl), Syntax::cii, {}},
        {"into the same syntax", sample_bytes(Syntax::ubl), Syntax::ubl, {}},
        {"an element the model does not hold",
         sample_bytes(Syntax::cii, "<ram:TypeCode>380</ram:TypeCode>",
                      "<ram:TypeCode>380</ram:TypeCode><ram:Name>Rechnung</ram:Name>"),
         Syntax::ubl, {"unmapped ExchangedDocument/Name"}},
        {"a second BT-1",
         sample_bytes(Syntax::cii, "<ram:TypeCode>380</ram:TypeCode>",
                      "<ram:TypeCode>380</ram:TypeCode><ram:ID>again</ram:ID>"),
         Syntax::ubl, {"duplicate CrossIndustryInvoice/ExchangedDocument/ID"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both runs get the same bytes and target, so any difference between them comes from the
        // flag.
        const auto refused = convert(c.bytes, c.target, false);
        const auto allowed = convert(c.bytes, c.target, true);
        ASSERT_TRUE(allowed.has_value()) << to_string(allowed.error());
        EXPECT_EQ(where(allowed->lost), c.lost);
        EXPECT_EQ(read(allowed->written.text)->syntax, c.target);
        // With nothing lost the flag must not matter: both runs succeed and give the same text.
        if (c.lost.empty()) {
            ASSERT_TRUE(refused.has_value()) << to_string(refused.error());
            EXPECT_EQ(refused->written.text, allowed->written.text);
            continue;
        }
        ASSERT_FALSE(refused.has_value());
        // get_if gives null for any other alternative, so the ASSERT below tells a refusal over
        // loss from a read error or an unwritable model.
        const auto* lost = std::get_if<ConvertError::Lost>(&refused.error().value);
        ASSERT_NE(lost, nullptr);
        EXPECT_EQ(where(lost->entries), c.lost);
        // The count is that of the expected list; with one entry the sentence begins "not
        // converted — 1 item(s) would be lost".
        EXPECT_EQ(to_string(refused.error()), "not converted — " + std::to_string(c.lost.size()) +
                                                  " item(s) would be lost; --allow-loss converts and lists them");
    }
}

// The source's report is the receive decision's under the default policy: a source
// invalid as it declares itself is converted all the same.
TEST(Convert, CarriesTheSourcesReport) {
    const auto valid = convert(sample_bytes(Syntax::cii), Syntax::ubl, false);
    ASSERT_TRUE(valid.has_value());
    EXPECT_TRUE(report::is_valid(valid->report));
    // The rule set is optional and has to be there before its name is read.
    ASSERT_TRUE(valid->report.rule_set);
    EXPECT_EQ(valid->report.rule_set->name, belvarn::profiles::EN16931.name);
    EXPECT_EQ(valid->report.identity.number, "INV-2024-001");

    // BR-CO-15 fails: the totals no longer add up
    const auto invalid = convert(sample_bytes(Syntax::cii, "<ram:GrandTotalAmount>", "<ram:GrandTotalAmount>9"),
                                 Syntax::ubl, false);
    // Validity and loss are separate questions. The altered total breaks a rule, yet it is carried
    // over as it stands, so the conversion succeeds even with loss refused and the lost list stays
    // empty.
    ASSERT_TRUE(invalid.has_value());
    EXPECT_FALSE(report::is_valid(invalid->report));
    EXPECT_TRUE(invalid->lost.empty());
}

TEST(Convert, RefusesWhatCannotBeReadOrWritten) {
    // Loss is allowed here, so the refusal can only come from reading the source.
    const auto unreadable = convert("<Order/>", Syntax::ubl, true);
    ASSERT_FALSE(unreadable.has_value());
    ASSERT_TRUE(std::holds_alternative<ConvertError::Read>(unreadable.error().value));
    EXPECT_EQ(to_string(unreadable.error()), "expected a UBL <Invoice> or <CreditNote>, a CII <CrossIndustryInvoice>, "
                                             "or a PDF; found <Order>");
    // a malformed BT-2 is left out, and both schemas require it: unwritable, loss allowed or not
    const std::string no_date = sample_bytes(Syntax::ubl, "<cbc:IssueDate>2024-01-15", "<cbc:IssueDate>15.01.2024");
    for (const bool allow_loss : {false, true}) {
        SCOPED_TRACE(allow_loss);
        const auto got = convert(no_date, Syntax::cii, allow_loss);
        ASSERT_FALSE(got.has_value());
        // The refusal holds the write's entries alone. The reader's finding about the malformed
        // date is not among them, which is why a single entry is expected below.
        const auto* refusal = std::get_if<Unwritable>(&got.error().value);
        ASSERT_NE(refusal, nullptr);
        EXPECT_EQ(to_string(got.error()), "not written: the target schema has no form for this model (BT-2)");
        // every entry of the write
        EXPECT_EQ(refusal->entries.size(), 1u);
    }
}

// Sub invoice lines reach UBL where the declared profile admits them (XRechnung Extension);
// declared as plain XRechnung, the prohibition leaves them out and that is a loss. CII
// has no form for them under any profile.
TEST(Convert, SubInvoiceLinesGoWhereTheDeclaredProfileAdmitsThem) {
    struct Case {
        const belvarn::validation::profile::Profile& declared;
        Syntax target;
        std::vector<std::string> lost;  // "{kind} {rule, term or path}"
    };
    // The same sub line ends in three ways. Towards UBL the declared profile decides, and plain
    // XRechnung reports UBL-CR-646 as prohibited; towards CII the line is dropped under BR-DEX-15
    // although the declared profile admits it.
    const Case cases[] = {
        {belvarn::profiles::XRECHNUNG_EXTENSION, Syntax::ubl, {}},
        {belvarn::profiles::XRECHNUNG, Syntax::ubl, {"prohibited UBL-CR-646"}},
        {belvarn::profiles::XRECHNUNG_EXTENSION, Syntax::cii, {"dropped BR-DEX-15"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.declared.name) + " to " + std::string(name(c.target)));
        Invoice invoice = sample_invoice();
        invoice.extensions.sub_invoice_lines = {{0, {belvarn::extensions::SubInvoiceLine{.id = "1.1"}}}};
        // convert receives only the text, the target and the flag, so the declared profile has to
        // travel inside the document as its specification identifier.
        invoice.specification_id = std::string(c.declared.specification_id);
        // written as a sender under the Extension would: with the sub lines
        const Written source = write_model(invoice, Syntax::ubl, belvarn::profiles::XRECHNUNG_EXTENSION);
        // A source without the sub line would make the checks below fail for the wrong reason, so
        // it is caught here.
        ASSERT_NE(source.text.find("<cac:SubInvoiceLine>"), std::string::npos);

        const auto refused = convert(source.text, c.target, false);
        const auto allowed = convert(source.text, c.target, true);
        ASSERT_TRUE(allowed.has_value());
        EXPECT_EQ(where(allowed->lost), c.lost);
        EXPECT_EQ(refused.has_value(), c.lost.empty());
        const auto back = read(allowed->written.text);
        ASSERT_TRUE(back.has_value());
        // The sub lines come back exactly when the lost list is empty, so the report and the
        // written document must agree.
        EXPECT_EQ(back->invoice.extensions.sub_invoice_lines.empty(), !c.lost.empty());
    }
}

}  // namespace
}  // namespace belvarn_formats
