/*
 * Checks the reading frame with small XML fragments, a leaf table over PostalAddress and made-up
 * element names, so that no real syntax's names are involved. A test parses a fragment into
 * Parsed, which must outlive the nodes taken from it, passes those nodes or plain texts to the
 * functions under test with a fresh Record where one is needed, and then compares both the model
 * values and the entries left behind. Entries are mostly compared through their text form, as
 * ordered lists, so the order of reporting is checked as well. One test goes the other way,
 * writing from the table and reading the result back.
 */
#include "formats/record/record.hpp"
#include "formats/record/testing.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace belvarn_formats::record {
namespace {

using belvarn::invoice::PostalAddress;
using report::Kind;

using testing::Parsed;
using testing::texts;

// Row order is also the writing order, so Country comes out before City whatever the order of the
// model's members. The two Zone rows share one element name: a single Zone element feeds both
// post_code and subdivision, each through its own inner path.
constexpr Leaf<PostalAddress> address_leaves[] = {
    {.element = "Street", .member = &PostalAddress::line1},
    {.element = "Raw", .member = &PostalAddress::line2, .form = Form::raw},
    {.element = "Country", .member = &PostalAddress::country, .form = Form::code},
    {.element = "City", .member = &PostalAddress::city, .inner = "Name"},
    {.element = "Zone", .member = &PostalAddress::post_code, .inner = "Inner/Code"},
    {.element = "Zone", .member = &PostalAddress::subdivision, .inner = "Sub"},
};

// The writing direction: present members only, in table order, groups for the inner
// steps with the group prefix and the leaf prefix on the last name; a read of what was
// written gives the members back.
TEST(RecordLeaves, WriteWhatIsPresentAndReadItBack) {
    // Subdivision stays unset on purpose. Reading a Zone element assigns both Zone rows, so if the
    // two values stood in separate Zone elements, the second would reset what the first gave. The
    // empty country and the padded line2 are values that only the code and raw forms bring back
    // unchanged; the text form would drop the one and trim the other.
    const PostalAddress address{.line1 = "Weg 1", .line2 = " raw ", .city = "Ulm", .post_code = "89073", .country = ""};
    // The root declares both prefixes that write_leaves is about to use, since the finished text
    // is parsed again below.
    xml::Xml x("Address", {{"xmlns:cac", "urn:a"}, {"xmlns:cbc", "urn:b"}}, xml::SchemaRules{});
    write_leaves(x, Prefixes{.group = "cac:", .leaf = "cbc:"}, address_leaves, address);
    const auto written = std::move(x).finish();
    EXPECT_EQ(written.text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Address xmlns:cac=\"urn:a\" xmlns:cbc=\"urn:b\">\n"
              "  <cbc:Street>Weg 1</cbc:Street>\n"
              "  <cbc:Raw> raw </cbc:Raw>\n"
              "  <cbc:Country></cbc:Country>\n"
              "  <cac:City>\n    <cbc:Name>Ulm</cbc:Name>\n  </cac:City>\n"
              "  <cac:Zone>\n    <cac:Inner>\n      <cbc:Code>89073</cbc:Code>\n    </cac:Inner>\n  </cac:Zone>\n"
              "</Address>\n");
    const Parsed doc(written.text);
    PostalAddress back;
    // Rows match by local name, so "Street" finds cbc:Street. Zone has no Sub here, which leaves
    // subdivision absent, as it was in the address written.
    for (const xml::Node child : xml::kids(doc.root())) read_leaf(address_leaves, child, back);
    EXPECT_EQ(back, address);
}

TEST(RecordLeaves, ReadEachFormAndReportWhatTheTableDoesNotList) {
    const Parsed doc(
        "<Address><Street> Main 1 </Street><Street>  </Street><Raw> as is </Raw><Country> </Country>"
        "<City><Name>Berlin</Name></City><Zone><Inner><Code>10115</Code></Inner><Sub>BE</Sub></Zone>"
        "<Extra/><Alpha/><Extra/></Address>");
    // No syntax, currency or specification is set, because reading leaves consults none of them.
    Record record;
    PostalAddress address;
    read_leaves(record, doc.root(), address_leaves, address, "PostalAddress");
    EXPECT_EQ(address.line1, std::nullopt);  // the last Street wins, and it is blank
    EXPECT_EQ(address.line2, " as is ");
    EXPECT_EQ(address.country, "");  // a code is there, if empty, whenever its element is
    EXPECT_EQ(address.city, "Berlin");
    EXPECT_EQ(address.post_code, "10115");
    EXPECT_EQ(address.subdivision, "BE");  // one element, two rows
    // Extra stands twice in the fragment but joins the set once. Both names carry the group passed
    // to read_leaves, not the name of the parsed root.
    EXPECT_EQ(record.unmapped, (std::set<std::string>{"PostalAddress/Alpha", "PostalAddress/Extra"}));
    // Unmapped children stay in their set until finish turns them into entries, so the list is
    // still empty here.
    EXPECT_TRUE(record.entries.empty());
}

TEST(RecordLeaves, ReadFirstTakesTheFirstOfEachNameAndReportsNothing) {
    const Parsed doc("<Address><Street>one</Street><Street>two</Street><City/><Unknown/></Address>");
    // Neither preset value has an element in the fragment. read_leaves would leave both alone, as
    // it assigns only the rows of children it meets; read_first goes row by row and clears them.
    PostalAddress address{.line2 = "before", .country = "DE"};
    read_first(doc.root(), address_leaves, address);
    EXPECT_EQ(address.line1, "one");
    EXPECT_EQ(address.line2, std::nullopt);    // every row is written, absent or not
    EXPECT_EQ(address.country, std::nullopt);  // no element: no code
    EXPECT_EQ(address.city, std::nullopt);     // the inner Name is missing
    EXPECT_TRUE(listed(address_leaves, "Zone"));
    EXPECT_FALSE(listed(address_leaves, "Unknown"));
}

TEST(RecordAmount, SpeaksThroughTheSyntaxAndTheFault) {
    // An empty fault asks for the parser's own message. The wanted value is in minor units, so the
    // text "1" is expected as 100, and it is absent when nothing may be read.
    struct Case {
        std::string_view name;
        Syntax syntax;
        std::string_view xml;
        std::string_view fault;
        std::optional<std::int64_t> want;
        std::vector<Entry> entries;
    };
    const Term term{"BG-22", "BT-113"};
    // The path is what leaf_path gives for Paid below Total, and the term is written as group and
    // member joined by a slash. For a foreign amount the value is the currency code, not the
    // number.
    const auto malformed = [](std::string_view message, std::string_view value) {
        return Entry::make(Kind::malformed, "Total/Paid", message).with_term("BG-22/BT-113").with_value(value);
    };
    // The third and fourth cases hold the same XML and differ only in attributes_by_local_name:
    // without it the prefixed USD is not seen and 1 is read, with it the amount is refused. The
    // last case shows the currency being checked before blankness, as a blank amount alone would
    // give no entry.
    const Case cases[] = {
        {"the parser's message",
         {.name = "CII"},
         "<Total><Paid>1.005</Paid></Total>",
         "",
         std::nullopt,
         {malformed("amount \"1.005\" has more than 2 decimals (EN 16931-1 §6.5.2)", "1.005")}},
        {"a fixed message",
         {.name = "UBL"},
         "<Total><Paid>abc</Paid></Total>",
         "cannot hold it",
         std::nullopt,
         {malformed("cannot hold it", "abc")}},
        {"a prefixed currencyID is no currencyID",
         {.name = "CII"},
         R"(<Total xmlns:x="urn:x"><Paid x:currencyID="USD">1</Paid></Total>)",
         "",
         100,
         {}},
        {"unless attributes are read by local name",
         {.name = "UBL", .attributes_by_local_name = true},
         R"(<Total xmlns:x="urn:x"><Paid x:currencyID="USD">1</Paid></Total>)",
         "",
         std::nullopt,
         {malformed("an amount in USD, not in the invoice currency (BT-5 = EUR); not read", "USD")}},
        {"a blank amount in another currency",
         {.name = "UBL"},
         R"(<Total><Paid currencyID="USD"> </Paid></Total>)",
         "",
         std::nullopt,
         {malformed("an amount in USD, not in the invoice currency (BT-5 = EUR); not read", "USD")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed doc(c.xml);
        // EUR is what a currencyID is compared with; an element on which none is found passes as
        // being in the invoice currency.
        Record record{.syntax = c.syntax, .invoice_currency = "EUR"};
        const Node paid = xml::kid(doc.root(), "Paid");
        const auto got = amount_at(record, paid, leaf_path(paid), term, c.fault);
        // Stops the test on a mismatch, so that the wanted value is dereferenced only when it is
        // there.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(got->minor_units, *c.want);
        }
        EXPECT_EQ(texts(record.entries), texts(c.entries));
    }
}

TEST(RecordChargeIndicator, NamesTheSyntaxThatRequiresIt) {
    constexpr std::string_view hint = "the value must be `true` or `false`";
    // Spelled out instead of taken from literal_indicator_rule, so a change to that constant shows
    // up here.
    constexpr std::string_view literal = "PEPPOL-EN16931-R043";
    struct Case {
        std::optional<std::string> text;
        bool written;  // the element is there
        bool want;
        std::optional<Entry> entry;
    };
    // The value and the entry are independent: "1" reads as a charge and is still reported. The
    // two cases without text differ only in `written`, which decides whether the entry names the
    // rule.
    const Case cases[] = {
        {"true", true, true, std::nullopt},
        {"1", true, true, testing::digit_entry("AC/ChargeIndicator", "1")},
        {"false", true, false, std::nullopt},
        {"0", true, false, testing::digit_entry("AC/ChargeIndicator", "0")},
        {"", true, false,
         Entry::make(Kind::malformed, "AC/ChargeIndicator", "not an xs:boolean")
             .with_value("")
             .with_hint(hint)
             .with_rule(literal)},
        {std::nullopt, false, false,
         Entry::make(Kind::malformed, "AC/ChargeIndicator", "absent, and XYZ requires it").with_hint(hint)},
        // written empty: no text, yet an indicator the literal rule sees
        {std::nullopt, true, false,
         Entry::make(Kind::malformed, "AC/ChargeIndicator", "absent, and XYZ requires it")
             .with_hint(hint)
             .with_rule(literal)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(absent)"));
        // XYZ belongs to no syntax, so finding it in the message proves that the name comes from
        // the record.
        Record record{.syntax = {.name = "XYZ"}};
        EXPECT_EQ(charge_indicator(record, c.text, "AC/ChargeIndicator", c.written), c.want);
        std::vector<Entry> want;
        if (c.entry) want.push_back(*c.entry);
        EXPECT_EQ(texts(record.entries), texts(want));
    }
}

TEST(RecordPriceIndicator, OnlyALiteralFalsePasses) {
    struct Case {
        std::optional<std::string> text;
        bool reported;
    };
    // "0" is a valid xs:boolean for false and is reported all the same, because the text is
    // compared, not its meaning.
    const Case cases[] = {{"false", false}, {"0", true}, {"true", true}, {"", true}, {std::nullopt, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(absent)"));
        Record record;
        price_indicator(record, c.text, "Price/AllowanceCharge/ChargeIndicator");
        ASSERT_EQ(record.entries.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(record.entries[0].rule, "PEPPOL-EN16931-R044");
            EXPECT_EQ(record.entries[0].kind, Kind::prohibited);
            // Comparing the optionals keeps an absent indicator, which has no value, apart from
            // one written empty, whose value is "".
            EXPECT_EQ(record.entries[0].value, c.text);
        }
    }
}

TEST(RecordTaxTotals, EachWrongCountIsOneEntry) {
    struct Case {
        TaxTotalCounts counts;
        std::vector<std::string> rules;
    };
    // R053 is expected when with_breakdown is not 1, or, with breakdown_apart, only when it
    // exceeds 1. R054 is expected when `without` differs from 1 with BT-6 or from 0 without it.
    // With counts 0 and 2 and BT-6 present both apply, and R053 comes first.
    const Case cases[] = {
        {{.path = "Invoice", .with_breakdown = 1}, {}},
        {{.path = "Invoice", .with_breakdown = 1, .without = 1, .accounting_currency = true}, {}},
        {{.path = "Invoice", .with_breakdown = 2}, {"PEPPOL-EN16931-R053"}},
        {{.path = "Invoice"}, {"PEPPOL-EN16931-R053"}},
        {{.path = "Invoice", .with_breakdown = 1, .without = 1}, {"PEPPOL-EN16931-R054"}},
        {{.path = "Invoice", .with_breakdown = 1, .accounting_currency = true}, {"PEPPOL-EN16931-R054"}},
        {{.path = "Invoice", .without = 2, .accounting_currency = true},
         {"PEPPOL-EN16931-R053", "PEPPOL-EN16931-R054"}},
        // CII: BT-110 may be absent, but not written twice
        {{.path = "Invoice", .breakdown_apart = true}, {}},
        {{.path = "Invoice", .with_breakdown = 2, .breakdown_apart = true}, {"PEPPOL-EN16931-R053"}},
        {{.path = "Invoice", .with_breakdown = 1, .without = 1, .breakdown_apart = true}, {"PEPPOL-EN16931-R054"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.counts.with_breakdown) + " with, " + std::to_string(c.counts.without) +
                     " without");
        std::vector<std::string> got;
        for (const Entry& e : tax_total_entries(c.counts)) {
            EXPECT_EQ(e.path, "Invoice");
            EXPECT_EQ(e.kind, Kind::prohibited);
            got.push_back(e.rule.value_or(""));
        }
        EXPECT_EQ(got, c.rules);
    }
}

TEST(RecordTotals, BindNamesByPositionAndReadTheFourRequired) {
    // Position alone binds a name to a total: A113 is at index 5, where `totals` holds BT-113.
    // BT-110 and BT-111 are not in that table, so the names step from A109 to A112.
    constexpr TotalNames names{"A106", "A107", "A108", "A109", "A112", "A113", "A114", "A115"};
    ASSERT_NE(total_named(names, "A113"), nullptr);
    EXPECT_EQ(to_string(term_of(*total_named(names, "A113"))), "BG-22/BT-113");
    EXPECT_TRUE(total_named(names, "A113")->optional);
    EXPECT_FALSE(total_named(names, "A113")->required);
    EXPECT_EQ(total_named(names, "A999"), nullptr);

    // Of the required totals, two are readable, A109 holds no number and A115 is absent. Doc is
    // there to give Sum a parent, which the path of the missing entry names.
    const Parsed doc("<Doc><Sum><A106>1</A106><A109>x</A109><A112>3</A112></Sum></Doc>");
    // Without a declared profile that requires the term, missing_at would add no entry for the
    // absent A115.
    Record record{.specification_id = "urn:cen.eu:en16931:2017"};
    // The preset 5 tells a total that was set to zero from one that was merely left untouched.
    belvarn::invoice::DocumentTotals read{.due = InvoiceAmount{5}};
    required_totals(record, xml::kid(doc.root(), "Sum"), names, read, "fault");
    EXPECT_EQ(read.line_total.minor_units, 100);
    EXPECT_EQ(read.taxable_total.minor_units, 0);
    EXPECT_EQ(read.gross_total.minor_units, 300);
    EXPECT_EQ(read.due.minor_units, 0);  // zero when absent
    // Entries follow the order of `totals`, BT-109 before BT-115. An unreadable total is reported
    // at its own path, an absent one at the path of the summation.
    const std::vector<Entry> want{
        Entry::make(Kind::malformed, "Sum/A109", "fault").with_term("BG-22/BT-109").with_value("x"),
        Entry::make(Kind::missing, "Doc/Sum",
                    "the amount due for payment is absent; BR-15 requires it, and the model holds a placeholder")
            .with_term("BG-22/BT-115"),
    };
    EXPECT_EQ(texts(record.entries), texts(want));
}

TEST(RecordFinish, UnmappedComeLastOnceEachInByteOrder) {
    const Parsed doc("<Party><Zeta/><B/><Alpha/><B/></Party>");
    Record record;
    for (const Node child : xml::kids(doc.root())) record.not_mapped("Group", child);
    // not_held also yields an entry of kind unmapped, but it goes straight into the list. It
    // therefore keeps its place before the malformed one, and ahead of the children collected in
    // the set, although those were recorded earlier.
    record.not_held("Party/Thing", "not held");
    record.malformed("Party/Bad", "not read", "v");
    // finish can be called only on an rvalue and consumes the record, which must not be used
    // afterwards.
    const auto entries = std::move(record).finish();
    const std::vector<Entry> want{
        Entry::make(Kind::unmapped, "Party/Thing", "not held"),
        Entry::make(Kind::malformed, "Party/Bad", "not read").with_value("v"),
        Entry::make(Kind::unmapped, "Group/Alpha", report::not_mapped_message),
        Entry::make(Kind::unmapped, "Group/B", report::not_mapped_message),
        Entry::make(Kind::unmapped, "Group/Zeta", report::not_mapped_message),
    };
    EXPECT_EQ(texts(entries), texts(want));
}

TEST(RecordLeafPath, NamesTheParentWhenThereIsOne) {
    const Parsed doc("<Total><Paid/></Total>");
    EXPECT_EQ(leaf_path(doc.root(), "Paid"), "Total/Paid");
    EXPECT_EQ(leaf_path(xml::kid(doc.root(), "Paid")), "Total/Paid");
    // The root's parent is the document, not an element, so its own name stands alone.
    EXPECT_EQ(leaf_path(doc.root()), "Total");
}

}  // namespace
}  // namespace belvarn_formats::record
