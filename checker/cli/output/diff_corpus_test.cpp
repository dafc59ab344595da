// The comparison over the public corpora: the XRechnung suite's UBL/CII twins differ
// exactly where their models do, and every document converted without loss is the same
// invoice as its conversion. Skipped when the corpora are absent.
#include "cli/output/diff.hpp"

#include "formats/read.hpp"
#include "formats/write.hpp"
#include "formats/xml/corpus_testing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_cli::output {
namespace {

namespace corpus = belvarn_formats::xml::corpus;
using belvarn::invoice::Invoice;

// Where two models differ, told by the models themselves, field by field (lines and
// notes by index), independently of the value trees: the first segment of a path.
std::set<std::string> model_fields(const Invoice& l, const Invoice& r) {
    // An ordered set without duplicates: the order of the checks below does not matter, and the
    // result compares directly with the set of heads gathered from the paths.
    std::set<std::string> out;
    const auto check = [&](std::string_view name, bool same) {
        if (!same) out.emplace(name);
    };
// The member's name becomes the reported name, so it must match the key the value tree uses for
// that field. The equality is the model's own, which keeps this answer independent of the walk it
// is used to judge.
#define BELVARN_FIELD(f) check(#f, l.f == r.f)
    BELVARN_FIELD(kind);
    BELVARN_FIELD(specification_id);
    BELVARN_FIELD(business_process);
    BELVARN_FIELD(number);
    BELVARN_FIELD(issue_date);
    BELVARN_FIELD(type_code);
    BELVARN_FIELD(currency);
    BELVARN_FIELD(vat_accounting_currency);
    BELVARN_FIELD(vat_point_date);
    BELVARN_FIELD(vat_point_date_code);
    BELVARN_FIELD(due_date);
    BELVARN_FIELD(buyer_reference);
    BELVARN_FIELD(project_reference);
    BELVARN_FIELD(contract_reference);
    BELVARN_FIELD(purchase_order_reference);
    BELVARN_FIELD(sales_order_reference);
    BELVARN_FIELD(receiving_advice_reference);
    BELVARN_FIELD(despatch_advice_reference);
    BELVARN_FIELD(tender_reference);
    BELVARN_FIELD(object_identifier);
    BELVARN_FIELD(accounting_reference);
    BELVARN_FIELD(payment_terms);
    BELVARN_FIELD(notes);
    BELVARN_FIELD(preceding_invoices);
    BELVARN_FIELD(seller);
    BELVARN_FIELD(buyer);
    BELVARN_FIELD(payee);
    BELVARN_FIELD(tax_representative);
    BELVARN_FIELD(delivery);
    BELVARN_FIELD(invoicing_period);
    // what the payment means carried but the value tree does not (the means met) aside
    check("payment", l.payment.has_value() == r.payment.has_value() &&
                         (!l.payment || (l.payment->means_code == r.payment->means_code &&
                                         l.payment->means_text == r.payment->means_text &&
                                         l.payment->remittance_information == r.payment->remittance_information &&
                                         l.payment->means == r.payment->means)));
    BELVARN_FIELD(allowances);
    BELVARN_FIELD(charges);
    BELVARN_FIELD(vat_breakdown);
    BELVARN_FIELD(attachments);
    BELVARN_FIELD(totals);
    BELVARN_FIELD(extensions);
#undef BELVARN_FIELD
    // lines one by one; what the value tree does not carry (other references) aside
    for (std::size_t i = 0; i < std::max(l.lines.size(), r.lines.size()); ++i) {
        // A line that only one side has is named by its index and skipped before anything is read
        // at that index. With two lines against three, the third gives "lines[2]", the same path
        // the walk gives a whole added or removed element.
        if (i >= l.lines.size() || i >= r.lines.size()) {
            out.insert("lines[" + std::to_string(i) + "]");
            continue;
        }
        // Copies, because the counter is overwritten below and the caller's invoices are const and
        // still needed.
        auto a = l.lines[i];
        auto b = r.lines[i];
        // Both sides get the same value, so this member can no longer decide the comparison;
        // everything else in the line still does.
        a.other_references = b.other_references = 0;
        check("lines[" + std::to_string(i) + "]", a == b);
    }
    return out;
}

// "lines[2].item.name" -> "lines[2]", "seller.name" -> "seller"
std::string head(std::string_view at) {
    // Lines keep their index since model_fields compares them one by one. In "lines[2].item.name"
    // the bracket closes at position 7, so 8 characters are kept. Other arrays lose theirs:
    // "notes[0].note" gives "notes".
    if (at.starts_with("lines[")) return std::string(at.substr(0, at.find(']') + 1));
    // A path with neither point nor bracket, such as "number", is kept whole: the search gives
    // npos and substr stops at the end.
    return std::string(at.substr(0, at.find_first_of(".[")));
}

// A failed read is recorded as a test failure and an empty Read is returned, so the caller can go
// on without touching a missing value. A fatal assertion is not possible in a function that
// returns a value.
belvarn_formats::Read read(const std::string& relative) {
    auto r = belvarn_formats::read(corpus::bytes(relative));
    EXPECT_TRUE(r.has_value()) << relative;
    return r ? std::move(*r) : belvarn_formats::Read{};
}

TEST(DiffCorpus, TwinsDifferExactlyWhereTheirModelsDo) {
    const auto twins = corpus::xrechnung_twins();
    if (twins.empty()) GTEST_SKIP() << "corpora absent";
    std::map<std::string, std::vector<Difference>> by_case;  // UBL file -> differences
    for (const std::string& ubl : twins) {
        // Only the UBL name starts a comparison, so each pair is compared once, with UBL on the
        // left.
        if (!ubl.ends_with("_ubl.xml")) continue;
        SCOPED_TRACE(ubl);
        // The suffix "_ubl.xml" is 8 characters long: "01.02a-INVOICE_ubl.xml" becomes
        // "01.02a-INVOICE_uncefact.xml".
        const std::string cii = ubl.substr(0, ubl.size() - 8) + "_uncefact.xml";
        const auto left = read("xrechnung-testsuite/" + ubl);
        const auto right = read("xrechnung-testsuite/" + cii);
        auto found = model_differences(left.invoice, right.invoice);
        ASSERT_TRUE(found.has_value());
        std::set<std::string> heads;
        for (const Difference& d : *found) heads.insert(head(d.at));
        // Equality of the sets checks both directions: a difference the walk misses fails as
        // surely as one it invents. Several differences inside one field fold into one head.
        EXPECT_EQ(heads, model_fields(left.invoice, right.invoice));
        by_case[ubl] = std::move(*found);
    }
    // Pins the number of pairs, so that a shorter list of twins cannot pass unnoticed; the counts
    // below rest on it.
    ASSERT_EQ(by_case.size(), 40U);
    std::size_t identical = 0;
    for (const auto& [name, list] : by_case) identical += list.empty() ? 1 : 0;
    EXPECT_EQ(identical, 18U);
    EXPECT_EQ(by_case.size() - identical, 22U);

    // The file is matched by the end of its name, the path and both values exactly. Values are
    // compact JSON, so a text carries its quotes while a missing value is the bare word null.
    const auto has = [&](std::string_view file, std::string_view at, std::string_view left, std::string_view right) {
        for (const auto& [name, list] : by_case) {
            if (!name.ends_with(file)) continue;
            for (const Difference& d : list)
                if (d.at == at && d.left == left && d.right == right) return true;
        }
        return false;
    };
    EXPECT_TRUE(has("01.02a-INVOICE_ubl.xml", "purchase_order_reference", "\"Dummywert\"", "null"));
    // An absent amount and an amount of zero are different: only the CII side states the rounding,
    // and that is reported.
    EXPECT_TRUE(has("02.01a-INVOICE_ubl.xml", "totals.rounding", "null", "\"0.00\""));
}

TEST(DiffCorpus, ConversionsWithoutLossAreTheSameInvoices) {
    std::size_t converted = 0;
    const bool present = corpus::read_each([&](const std::string& file, std::size_t& read) {
        const std::string bytes = corpus::bytes(file);
        const auto source = belvarn_formats::read(bytes);
        // Documents that cannot be read are left out without being counted as read.
        if (!source) return;
        ++read;
        const auto target =
            source->syntax == belvarn_formats::Syntax::ubl ? belvarn_formats::Syntax::cii : belvarn_formats::Syntax::ubl;
        const auto result = belvarn_formats::convert(bytes, target, false);
        if (!result) return;  // refused: something would be lost
        // Reading the written text back gives a second model, so the comparison covers the writer
        // of one syntax together with its reader.
        const auto back = belvarn_formats::read(result->written.text);
        ASSERT_TRUE(back.has_value());
        const auto found = model_differences(source->invoice, back->invoice);
        ASSERT_TRUE(found.has_value());
        // a value the target requires and the writer derived (and said so) is an addition
        const bool derived = std::ranges::any_of(result->written.entries, [](const belvarn_formats::report::Entry& e) {
            return e.kind == belvarn_formats::report::Kind::derived;
        });
        // The source is on the left, so the only difference allowed is a value the source lacks. A
        // changed or removed value fails even when something was derived, and without a derived
        // entry every difference fails.
        for (const Difference& d : *found) {
            SCOPED_TRACE(d.at + ": " + d.left + " -> " + d.right);
            EXPECT_TRUE(derived);
            EXPECT_EQ(change(d), "+");
        }
        ++converted;
    });
    // Only the call above tells whether the corpora are there, so the skip has to follow it.
    if (!present) GTEST_SKIP() << "corpora absent";
    // Without this the test would pass with nothing compared, had every document been refused or
    // unreadable.
    EXPECT_GT(converted, 0U);
}

}  // namespace
}  // namespace belvarn_cli::output
