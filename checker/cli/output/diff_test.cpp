/*
 * Checks the comparison of two invoices from the value walk up to the printed answer. Most tests
 * start from one accepted document, change copies of it in memory and compare the resulting list
 * of paths and values; the walk and the trimming of decimals are also called directly on small
 * inputs. The renderers are given lists, some of them made by hand, so that layout is tested apart
 * from comparison. Order matters throughout: differences are expected in the byte order of the
 * keys, and within arrays by index.
 */
#include "cli/output/diff.hpp"

#include "core/numeric/numeric.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_cli::output {
namespace {

using belvarn::invoice::Invoice;

// Each call loads the same document and then replaces only the recorded path. Two calls therefore
// give equal invoices under different names, which the header lines and the "source" values need.
input::Loaded accepted(std::string_view path = "a.xml") {
    auto loaded = input::load("checker/cli/testdata/accepted.xml");
    EXPECT_TRUE(loaded.has_value());
    loaded->path = path;
    return std::move(*loaded);
}

// Only for text that is a valid decimal: the parse result is dereferenced without a check. The
// scale as written matters to the callers, which set 2.50 against 2.5.
belvarn::numeric::Decimal decimal(std::string_view text) { return *belvarn::numeric::parse_decimal(text); }

// Only for valid JSON, since the parse result is dereferenced without a check.
belvarn::json::Value tree(std::string_view json) { return *belvarn::json::parse(json, {}); }

// After a failure to serialise, the test is marked failed and an empty list returned, so the
// caller's own checks still run.
std::vector<Difference> differences(const Invoice& left, const Invoice& right) {
    auto got = model_differences(left, right);
    EXPECT_TRUE(got.has_value());
    return got.value_or(std::vector<Difference>{});
}

// The decimal rule goes by the field: amounts, quantities, percentages and prices are
// equal by value, every other text byte for byte, whatever it looks like.
TEST(Diff, DecimalsByFieldTextsByBytes) {
    const Invoice base = accepted().read.invoice;
    // The cases below write to the first line, so the test must stop here if there is none.
    ASSERT_FALSE(base.lines.empty());
    struct Case {
        std::string_view name;
        std::function<void(Invoice&, Invoice&)> change;
        std::vector<std::string_view> at;  // the paths that differ
    };
    // Puts the same text into two places, a decimal quantity and a textual attribute. One case can
    // then show both rules at once: for 2.0 and 2 the quantity stays silent and only the attribute
    // is reported.
    const auto sub_line = [](std::string_view quantity) {
        belvarn::extensions::SubInvoiceLine sub{.id = "1.1"};
        sub.quantity = belvarn::extensions::SubLineQuantity{.value = {decimal(quantity)}};
        sub.item.attributes.push_back({.name = "size", .value = std::string(quantity)});
        return sub;
    };
    const Case cases[] = {
        {"same", [](Invoice&, Invoice&) {}, {}},
        {"line quantity 2.50 and 2.5",
         [](Invoice& l, Invoice& r) {
             // Differ in scale only: 2.50 loses its last zero and becomes 2.5, so no path is
             // expected.
             l.lines[0].quantity.value = decimal("2.50");
             r.lines[0].quantity.value = decimal("2.5");
         },
         {}},
        {"rate 19.00 and 19",
         [](Invoice& l, Invoice& r) {
             l.lines[0].vat.rate = {decimal("19.00")};
             r.lines[0].vat.rate = {decimal("19")};
         },
         {}},
        {"line quantity 2.5 and 2.51",
         [](Invoice& l, Invoice& r) {
             // 2.51 has no trailing zero to lose, so the texts still differ after trimming. The
             // path ends at "quantity" although the model keeps the number one level deeper, in
             // its value member.
             l.lines[0].quantity.value = decimal("2.5");
             r.lines[0].quantity.value = decimal("2.51");
         },
         {"lines[0].quantity"}},
        {"amount 100.00 and 100.01",
         [](Invoice& l, Invoice& r) {
             l.totals.due = *belvarn::amount::InvoiceAmount::try_from("100.00");
             r.totals.due = *belvarn::amount::InvoiceAmount::try_from("100.01");
         },
         {"totals.due"}},
        {"invoice number 12.0 and 12",
         [](Invoice& l, Invoice& r) {
             // Looks like a decimal but is an identifier. Trimming it would make two different
             // invoice numbers equal.
             l.number = "12.0";
             r.number = "12";
         },
         {"number"}},
        {"invoice number 012 and 12",
         [](Invoice& l, Invoice& r) {
             l.number = "012";
             r.number = "12";
         },
         {"number"}},
        // value: a decimal in a sub-line quantity, text in an item attribute; quantity:
        // a record in a sub line
        {"sub line 2.0 and 2",
         [&](Invoice& l, Invoice& r) {
             // The entry is a pair, which the value tree writes as an array of two. In the
             // expected path, [0] is the entry, [1] the second half of the pair and the next [0]
             // the sub line in it.
             l.extensions.sub_invoice_lines.push_back({0, {sub_line("2.0")}});
             r.extensions.sub_invoice_lines.push_back({0, {sub_line("2")}});
         },
         {"extensions.sub_invoice_lines[0][1][0].item.attributes[0].value"}},
        {"item attribute 1.0 and 1",
         [](Invoice& l, Invoice& r) {
             l.lines[0].item.attributes.push_back({.name = "n", .value = "1.0"});
             r.lines[0].item.attributes.push_back({.name = "n", .value = "1"});
         },
         {"lines[0].item.attributes[0].value"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh copies for each case, so that a change made by one cannot leak into the next.
        Invoice left = base;
        Invoice right = base;
        c.change(left, right);
        const auto got = differences(left, right);
        std::vector<std::string_view> at;
        for (const Difference& d : got) at.emplace_back(d.at);
        // Compares the whole list, so an extra path fails as well as a missing one.
        EXPECT_EQ(at, c.at);
    }
}

TEST(Diff, ListsSayWhatWasAddedRemovedOrChanged) {
    Invoice left = accepted().read.invoice;
    // Gives exactly two lines whatever the document holds; the second gets its own id below.
    left.lines.resize(2, left.lines.front());
    left.lines[1].id = "2";
    left.notes = {belvarn::invoice::InvoiceNote::make("first"), belvarn::invoice::InvoiceNote::make("second")};
    // Copied only after the left is complete, so the edits that follow are the only differences.
    Invoice right = left;
    right.lines.push_back(left.lines[1]);
    right.lines[2].id = "3";
    // The last note goes and the first changes in one letter's case, which gives one removal and
    // one change in the same array.
    right.notes.pop_back();
    right.notes[0].note = "First";

    const auto got = differences(left, right);
    // One added line, one changed note and one removed note. "lines" comes before "notes" because
    // keys are walked in byte order. The assertion is fatal since the elements are indexed below.
    ASSERT_EQ(got.size(), 3U);
    // equal-length arrays give only the element that changed
    EXPECT_EQ(got[0].at, "lines[2]");
    EXPECT_EQ(change(got[0]), "+");
    EXPECT_EQ(got[0].left, "null");
    // An element missing on the other side is given whole and not field by field, hence one
    // difference with the complete object as its value. Its keys are in byte order too.
    EXPECT_TRUE(got[0].right.starts_with("{\"accounting_reference\":null,\"allowances\":[],")) << got[0].right;
    // Both sides have this note, so the walk goes down to the text that differs, unlike the
    // removed note below, which is reported as a whole.
    EXPECT_EQ(got[1].at, "notes[0].note");
    EXPECT_EQ(change(got[1]), "~");
    EXPECT_EQ(got[1].left, "\"first\"");
    EXPECT_EQ(got[1].right, "\"First\"");
    EXPECT_EQ(got[2].at, "notes[1]");
    EXPECT_EQ(change(got[2]), "-");
    EXPECT_EQ(got[2].left, "{\"note\":\"second\",\"subject_code\":null}");
    EXPECT_EQ(got[2].right, "null");
}

TEST(Diff, WalksValuesByKind) {
    struct Case {
        std::string_view left;
        std::string_view right;
        std::vector<std::string_view> want;  // "path left right" per difference
    };
    // Two rows to trace: [1,2,3] against [1,5,3,4] differs at index 1 and has nothing on the left
    // at index 3. For the objects the union of keys is a, b, c: a is equal, b exists only on the
    // left and c only on the right.
    const Case cases[] = {
        {"null", "null", {}},
        {"true", "false", {"x true false"}},
        {"1", "1", {}},
        {"1", "1.0", {"x 1 1.0"}},  // an integer is not a floating-point number
        {"1.5", "1.50", {}},        // floating point by value
        {"-1", "1", {"x -1 1"}},
        {"\"1.0\"", "\"1\"", {"x \"1.0\" \"1\""}},  // no field known: text
        {"\"a\"", "1", {"x \"a\" 1"}},              // kinds differ: one difference
        {"null", "{\"a\":[1]}", {"x null {\"a\":[1]}"}},
        {"[1,2,3]", "[1,5,3,4]", {"x[1] 2 5", "x[3] null 4"}},
        {"{\"b\":1,\"a\":2}", "{\"c\":3,\"a\":2}", {"x.b 1 null", "x.c null 3"}},  // keys in byte order
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " " + std::string(c.right));
        std::vector<Difference> got;
        // Without a shape no field is known to be decimal, so texts are compared byte for byte.
        // The path "x" stands for the place already reached, and indices and keys are appended to
        // it.
        walk(tree(c.left), tree(c.right), "x", nullptr, got);
        std::vector<std::string> lines;
        for (const Difference& d : got) lines.push_back(d.at + " " + d.left + " " + d.right);
        EXPECT_EQ(lines, std::vector<std::string>(c.want.begin(), c.want.end()));
    }
}

TEST(Diff, TrimmedScaleDropsFractionZerosOnly) {
    // Zeros are dropped only behind the point: "100." loses the point but keeps its zeros, and
    // "0.0" comes down to "0", never to an empty text. Text without a point, such as "19", comes
    // back unchanged.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"19.00", "19"}, {"19", "19"},     {"19.50", "19.5"}, {"-0.10", "-0.1"},
        {"01.5", "01.5"}, {"100.", "100"}, {"0.0", "0"},      {"+1.10", "+1.1"},
    };
    for (const auto& [text, want] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(trimmed_scale(text), want);
    }
}

TEST(Diff, TextPadsPathsToTheLongestUpTo44) {
    const input::Loaded left = accepted("left.xml");
    const input::Loaded right = accepted("right.xml");
    // Longer than the 44 columns paths are padded to, so this one must come out whole and must not
    // push the others further right.
    const std::string long_path(60, 'p');
    const std::vector<Difference> list = {
        {"seller.na", "\"A\"", "\"B\""},
        {"ten.chars.", "null", "\"x\""},
        {long_path, "\"x\"", "null"},
    };
    // The paths have 9, 10 and 60 characters. The first two are filled up to 44, with 35 and 34
    // spaces, and two more spaces separate path and values on every line.
    std::string out;
    diff_text(out, left, right, list);
    EXPECT_EQ(out,
              "--- left.xml — UN/CEFACT CII D16B\n"
              "+++ right.xml — UN/CEFACT CII D16B\n"
              "\n3 difference(s)\n"
              "  ~ seller.na" + std::string(35, ' ') + "  \"A\" → \"B\"\n"
              "  + ten.chars." + std::string(34, ' ') + "  null → \"x\"\n"
              "  - " + long_path + "  \"x\" → null\n");

    std::string short_out;
    diff_text(short_out, left, right, std::vector<Difference>{list[0], list[1]});
    // Without the long path the widest has 10 characters, so the 9 of "seller.na" get one space of
    // padding and the two of the separator.
    EXPECT_NE(short_out.find("  ~ seller.na   \"A\" → \"B\"\n"), std::string::npos) << short_out;

    std::string same;
    diff_text(same, left, right, {});
    EXPECT_EQ(same,
              "--- left.xml — UN/CEFACT CII D16B\n+++ right.xml — UN/CEFACT CII D16B\n\nidentical as invoices\n");
}

TEST(Diff, TextListsReaderEntriesOfBothSidesAndJsonDoesNot) {
    input::Loaded left = accepted("left.xml");
    input::Loaded right = accepted("right.xml");
    // Drops whatever the reader reported for the document itself, so that the first "  ! " found
    // below comes from the entries added here.
    left.read.entries.clear();
    right.read.entries.clear();
    belvarn_formats::report::Entry entry;
    // The line feed is followed by what looks like the start of another entry. Printed as it is,
    // it would begin a line of its own, which the check for "\n  ! forged" rules out.
    entry.path = "Invoice/x\n  ! forged";
    entry.message = "left one";
    left.read.entries.push_back(entry);
    entry.message = "right one";
    right.read.entries.push_back(entry);
    std::string text;
    diff_text(text, left, right, {});
    const std::size_t l = text.find("  ! ");
    ASSERT_NE(l, std::string::npos);
    EXPECT_NE(text.find("left one", l), std::string::npos);
    // The entries of the left document come before those of the right.
    EXPECT_LT(text.find("left one"), text.find("right one"));
    EXPECT_EQ(text.find("\n  ! forged"), std::string::npos) << text;

    std::string json;
    diff_json(json, left, right, {});
    EXPECT_EQ(json.find("left one"), std::string::npos);
}

TEST(Diff, JsonCarriesTheValuesThemselves) {
    const input::Loaded left = accepted("left.xml");
    input::Loaded right = accepted("right.xml");
    right.read.invoice.lines.push_back(right.read.invoice.lines.front());
    // Together with the extra line this gives one addition and one change, found in that order
    // because "lines" sorts before "totals".
    right.read.invoice.totals.due = *belvarn::amount::InvoiceAmount::try_from("1.00");
    const auto list = differences(left.read.invoice, right.read.invoice);
    ASSERT_EQ(list.size(), 2U);
    std::string out;
    diff_json(out, left, right, list);
    ASSERT_TRUE(out.ends_with("}\n"));
    const auto got = belvarn::json::parse(out, {});
    ASSERT_TRUE(got.has_value()) << out;
    const auto& root = std::get<belvarn::json::Object>(got->data);
    std::vector<std::string_view> keys;
    for (const auto& m : root) keys.emplace_back(m.key);
    // Keys come out in byte order, so the list of differences is printed first.
    EXPECT_EQ(keys, (std::vector<std::string_view>{"differences", "identical", "left", "right"}));
    EXPECT_EQ(*belvarn::json::find(root, "identical"), belvarn::json::Value{false});
    EXPECT_EQ(*belvarn::json::find(root, "right"),
              tree(R"({"container": "UN/CEFACT CII D16B", "source": "right.xml"})"));
    const auto& found = std::get<belvarn::json::Array>(belvarn::json::find(root, "differences")->data);
    ASSERT_EQ(found.size(), 2U);
    const auto& added = std::get<belvarn::json::Object>(found[0].data);
    EXPECT_EQ(*belvarn::json::find(added, "at"), belvarn::json::Value{std::string("lines[1]")});
    EXPECT_EQ(*belvarn::json::find(added, "change"), belvarn::json::Value{std::string("+")});
    // A missing side is the JSON value null, not a string holding the word, although Difference
    // keeps it as text. In the same way the added line below is an object and not quoted JSON.
    EXPECT_EQ(*belvarn::json::find(added, "left"), belvarn::json::Value{nullptr});
    EXPECT_TRUE(std::holds_alternative<belvarn::json::Object>(belvarn::json::find(added, "right")->data));
    const auto& changed = std::get<belvarn::json::Object>(found[1].data);
    EXPECT_EQ(*belvarn::json::find(changed, "at"), belvarn::json::Value{std::string("totals.due")});
    // The amount keeps the scale it was written with: trimming serves the comparison and does not
    // reach the output.
    EXPECT_EQ(*belvarn::json::find(changed, "right"), belvarn::json::Value{std::string("1.00")});

    std::string same;
    // The same document on both sides, so both sources read "left.xml". The whole text is
    // compared, which fixes indentation, key order and the closing line feed.
    diff_json(same, left, left, {});
    EXPECT_EQ(same,
              "{\n  \"differences\": [],\n  \"identical\": true,\n  \"left\": {\n    \"container\": \"UN/CEFACT CII "
              "D16B\",\n    \"source\": \"left.xml\"\n  },\n  \"right\": {\n    \"container\": \"UN/CEFACT CII "
              "D16B\",\n    \"source\": \"left.xml\"\n  }\n}\n");
}

}  // namespace
}  // namespace belvarn_cli::output
