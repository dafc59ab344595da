/*
 * Turns single pieces of a CII tree (amounts, decimals, dates, indicators, codes, identifiers)
 * into model values for Reader. A value that cannot be used comes back as an empty optional or a
 * fallback, and the problem goes onto the shared `entries` list, so one bad value does not stop
 * the reading. Amounts and unit prices pass the currency check before their digits are parsed.
 * That check compares with `invoice_currency`, which has to be set before amounts are read for a
 * mismatch to show. finish() comes last and hands the collected entries over.
 */
#include "core/codes/codes.hpp"
#include "core/codes/generated/currency.hpp"
#include "core/text/text.hpp"
#include "formats/cii/read/read.hpp"
#include "formats/required/required.hpp"

#include <algorithm>
#include <utility>

namespace belvarn_formats::cii::read {
namespace {

using belvarn::amount::InvoiceAmount;
using belvarn::date::Date;
using belvarn::numeric::Decimal;
using report::Kind;

// Reserves the exact length, both parts plus the slash, so the appends need no second allocation.
std::string joined(std::string_view a, std::string_view b) {
    std::string s;
    s.reserve(a.size() + 1 + b.size());
    s.append(a).append("/").append(b);
    return s;
}

// "{parent}/{child}" by local names
std::string leaf_path(Node parent, std::string_view child) { return joined(xml::name(parent), child); }

// Shared by both entries of is_charge(), the one for an absent indicator and the one for an
// unreadable one.
constexpr std::string_view boolean_hint = "the value must be `true` or `false`";

}  // namespace

// Callable only on an rvalue because it moves `entries` out; the reader must not be used for
// reporting afterwards.
std::vector<Entry> Reader::finish() && { return report::with_unmapped(std::move(entries), unmapped); }

// Carries no term, which suits date(), since that takes none. Methods that know their term build
// the entry themselves.
void Reader::malformed(std::string path, std::string message, std::string_view value) {
    entries.push_back(Entry::make(Kind::malformed, std::move(path), std::move(message)).with_value(value));
}

// Goes straight into `entries` with its own message, whereas unlisted() only notes a name for
// finish() to report.
void Reader::not_held(std::string path, std::string message) {
    entries.push_back(Entry::make(Kind::unmapped, std::move(path), std::move(message)));
}

// Asks whether the document's specification requires the term and stays silent when it does not,
// so callers may report any absence without checking first. It only reports: the placeholder named
// in the message is whatever the caller then leaves in the model.
void Reader::missing_at(std::string path, Term term, std::string_view description) {
    const std::string term_text = to_string(term);
    const auto reason = required::requirement(specification_id, term_text);
    if (!reason) return;
    std::string message;
    message.append(description).append(" is absent; ").append(*reason).append(", and the model holds a placeholder");
    entries.push_back(Entry::make(Kind::missing, std::move(path), std::move(message)).with_term(term_text));
}

// Keeps just "group/child", without value or position.
void Reader::unlisted(std::string_view group, Node child) { unmapped.insert(joined(group, xml::name(child))); }

// True means the amount may be read. Each false has already pushed an entry, so callers return
// empty without reporting again. A currencyID that is absent or blank passes.
bool Reader::in_document_currency(Node element, std::string_view path, Term term) {
    const auto attribute = xml::attribute(element, "currencyID");
    if (!attribute) return true;
    const std::string_view code = belvarn::text::trim(*attribute);
    if (code.empty()) return true;
    // Comes before the comparison, so a code outside the list is reported even when the invoice
    // currency is unknown or holds the same text.
    if (!belvarn::codes::contains(belvarn::codes::generated::CURRENCY_CODES, code)) {
        std::string message;
        message.append(code).append(" is not an ISO 4217 currency code; the amount is not read");
        entries.push_back(Entry::make(Kind::malformed, path, std::move(message))
                              .with_term(to_string(term))
                              .with_value(code)
                              .with_hint("BR-CL-03: currencyID MUST be coded using ISO code list 4217 alpha-3"));
        return false;
    }
    // With no invoice currency there is nothing to compare, and a listed code passes. With BT-5 =
    // EUR, " EUR " passes because it was trimmed above, while USD falls through to the entry
    // below.
    if (!invoice_currency || *invoice_currency == code) return true;
    std::string message;
    message.append("an amount in ")
        .append(code)
        .append(", not in the invoice currency (BT-5 = ")
        .append(*invoice_currency)
        .append("); not read");
    entries.push_back(
        Entry::make(Kind::malformed, path, std::move(message)).with_term(to_string(term)).with_value(code));
    return false;
}

// Absent text returns empty with no entry; required_amount() is the variant that reports it. As
// the currency is tested first, a foreign amount with bad digits gives one entry, not two.
std::optional<InvoiceAmount> Reader::amount(Node parent, std::string_view name, Term term) {
    const Node child = xml::kid(parent, name);
    const auto text = xml::text(child);
    if (!text) return std::nullopt;
    const std::string path = leaf_path(parent, name);
    if (!in_document_currency(child, path, term)) return std::nullopt;
    auto parsed = InvoiceAmount::parse(*text);
    if (!parsed) {
        entries.push_back(Entry::make(Kind::malformed, path, belvarn::error::to_string(parsed.error()))
                              .with_term(to_string(term))
                              .with_value(*text));
        return std::nullopt;
    }
    return *parsed;
}

// Tests presence before reading, so absent text is handled by missing_at() and malformed text by
// amount(), and the same element is not reported twice. The path is the parent's, as the child
// does not exist.
std::optional<InvoiceAmount> Reader::required_amount(Node parent, std::string_view name, Term term,
                                                     std::string_view description) {
    if (!xml::child_text(parent, name)) {
        missing_at(xml::path_of(parent), term, description);
        return std::nullopt;
    }
    return amount(parent, name, term);
}

void Reader::missing_totals(std::string_view path) {
    constexpr std::pair<std::string_view, std::string_view> totals[] = {
        {"BT-106", "the sum of invoice line net amounts"},
        {"BT-109", "the invoice total amount without VAT"},
        {"BT-112", "the invoice total amount with VAT"},
        {"BT-115", "the amount due for payment"},
    };
    // missing_at() decides on each total separately, so a specification that requires fewer of
    // them gets fewer entries. The path is copied on each pass because missing_at() takes
    // ownership of it.
    for (const auto& [id, description] : totals) missing_at(std::string(path), Term{"BG-22", id}, description);
}

// Does no currency check; a price has to go through unit_price() to get one.
std::optional<Decimal> Reader::decimal(Node parent, std::string_view name, Term term) {
    const auto text = xml::child_text(parent, name);
    if (!text) return std::nullopt;
    auto parsed = xml::xs_decimal(*text);
    if (!parsed) {
        entries.push_back(Entry::make(Kind::malformed, leaf_path(parent, name), parsed.error())
                              .with_term(to_string(term))
                              .with_value(*text));
        return std::nullopt;
    }
    return *parsed;
}

// Unlike amount(), the number is read by decimal() and so follows the xs:decimal rules rather than
// those of InvoiceAmount.
std::optional<Decimal> Reader::unit_price(Node parent, std::string_view name, Term term) {
    const Node child = xml::kid(parent, name);
    if (!child) return std::nullopt;
    if (!in_document_currency(child, leaf_path(parent, name), term)) return std::nullopt;
    return decimal(parent, name, term);
}

// An absent holder, or one with neither date element, returns empty without an entry. Other
// failures are reported under the spelling actually found.
std::optional<Date> Reader::date(Node parent, std::string_view name) {
    const Node holder = xml::kid(parent, name);
    if (!holder) return std::nullopt;
    Node element = xml::kid(holder, "DateTimeString");
    if (!element) element = xml::kid(holder, "DateString");
    if (!element) return std::nullopt;
    const std::string path = joined(leaf_path(parent, name), xml::name(element));
    const std::string text = xml::text(element).value_or(std::string{});

    // TaxPointDate is the one D16B date of type DateString
    const std::string_view expected = name == "TaxPointDate" ? "DateString" : "DateTimeString";
    // Only reports: a TaxPointDate holding a DateTimeString gets a schema entry and its date is
    // still read.
    if (xml::name(element) != expected) {
        std::string message;
        message.append("the D16B schema has a ").append(expected).append(" here; this spelling is read and reported");
        entries.push_back(Entry::make(Kind::schema, path, std::move(message)).with_value(text));
    }
    // A missing format attribute is accepted and the text is held to the same eight digits.
    if (const auto format = xml::attribute(element, "format"); format && *format != "102") {
        std::string message = "format ";
        belvarn::text::append_quoted(message, *format);
        message.append("; only 102 (CCYYMMDD) is permitted");
        malformed(path, std::move(message), text);
        return std::nullopt;
    }
    // Guards the slicing below, where a text shorter than the start offset would make append()
    // throw. The length alone is not enough: "2024-1-5" also has eight characters.
    const bool eight_digits =
        text.size() == 8 && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
    if (!eight_digits) {
        malformed(path, "not CCYYMMDD", text);
        return std::nullopt;
    }
    std::string iso;
    // "20240131" becomes "2024-01-31". If Date::parse refuses it, the entry shows the text as the
    // document has it.
    iso.append(text, 0, 4).append("-").append(text, 4, 2).append("-").append(text, 6, 2);
    auto parsed = Date::parse(iso);
    if (!parsed) {
        malformed(path, belvarn::error::to_string(parsed.error()), text);
        return std::nullopt;
    }
    return *parsed;
}

// False stands for an allowance and also for an indicator that is absent or unreadable. The latter
// two leave an entry, and the caller carries on as for an allowance.
bool Reader::is_charge(Node element, std::string_view path) {
    const Node indicator = xml::kid(xml::kid(element, "ChargeIndicator"), "Indicator");
    std::string entry_path(path);
    entry_path.append("/ChargeIndicator/Indicator");
    if (!indicator) {
        entries.push_back(
            Entry::make(Kind::malformed, std::move(entry_path), "absent, and CII requires it").with_hint(boolean_hint));
        return false;
    }
    const std::string text = xml::text(indicator).value_or(std::string{});
    // The four literals of xs:boolean, compared exactly, so "TRUE" ends in the entry below.
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    entries.push_back(Entry::make(Kind::malformed, std::move(entry_path), "not an xs:boolean")
                          .with_value(text)
                          .with_hint(boolean_hint));
    return false;
}

// Reports and changes nothing; the caller still reads the category. An absent type code is passed
// over, and "vat" counts as VAT.
void Reader::say_non_vat(Node tax, Term term) {
    const auto type_code = xml::child_text(tax, "TypeCode");
    if (!type_code || belvarn::text::ascii_iequals(*type_code, "VAT")) return;
    entries.push_back(Entry::make(Kind::unmapped, leaf_path(tax, "TypeCode"),
                                  "a tax whose type code is not VAT; EN 16931 carries VAT only, and the category is "
                                  "read as a VAT category")
                          .with_term(to_string(term))
                          .with_value(*type_code));
}

// The empty string is the placeholder for an absent code; the entry depends on missing_at()
// finding the term required.
std::string Reader::required_code(Node parent, Term term) {
    auto code = xml::child_text(parent, "CategoryCode");
    if (!code) {
        missing_at(xml::path_of(parent), term, "the VAT category code");
        return {};
    }
    return std::move(*code);
}

// Without the tax element only the category code is reported, not the rate, and a default LineVat
// is returned. With it, an absent rate stays unset silently, while a malformed one is reported by
// decimal().
belvarn::invoice::LineVat Reader::required_trade_tax(Node parent, std::string_view name, Term code_term,
                                                     Term rate_term) {
    const Node tax = xml::kid(parent, name);
    if (!tax) {
        missing_at(xml::path_of(parent), code_term, "the VAT category code");
        return {};
    }
    say_non_vat(tax, code_term);
    belvarn::invoice::LineVat vat;
    vat.category = required_code(tax, code_term);
    if (auto rate = decimal(tax, "RateApplicablePercent", rate_term)) vat.rate = belvarn::numeric::Percentage{*rate};
    return vat;
}

// schemeID wins when both attributes are present; listID is the fallback. An element without text
// gives empty content and no entry.
belvarn::identifier::Identifier identifier(Node element) {
    belvarn::identifier::Identifier id;
    id.content = xml::text(element).value_or(std::string{});
    auto scheme = xml::attribute(element, "schemeID");
    if (!scheme) scheme = xml::attribute(element, "listID");
    if (scheme) id.scheme = std::string(*scheme);
    return id;
}

}  // namespace belvarn_formats::cii::read
