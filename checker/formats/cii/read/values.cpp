// The values CII writes its own way: amounts read only with text, dates in format 102,
// indicators, tax types and categories, identifiers.

#include "core/text/text.hpp"
#include "formats/cii/read/read.hpp"

#include <algorithm>
#include <utility>

namespace belvarn_formats::cii::read {
namespace {

using belvarn::amount::InvoiceAmount;
using belvarn::date::Date;
using report::Kind;

using record::leaf_path;

}  // namespace

// Consumes the reader: the entries are moved out of the record, so call it last, on an rvalue.
std::vector<Entry> Reader::finish() && { return std::move(record).finish(); }

std::optional<InvoiceAmount> Reader::amount(Node parent, std::string_view name, Term term) {
    // An absent amount returns here without an entry; a caller that requires the amount has to
    // report its absence itself.
    if (!xml::child_text(parent, name)) return std::nullopt;
    return record::amount(record, parent, name, term);
}

// An absent holder or date element gives no value and no entry. Once a date element is found, a
// failure to read it leaves a malformed entry.
std::optional<Date> Reader::date(Node parent, std::string_view name) {
    const Node holder = xml::kid(parent, name);
    if (!holder) return std::nullopt;
    Node element = xml::kid(holder, "DateTimeString");
    if (!element) element = xml::kid(holder, "DateString");
    if (!element) return std::nullopt;
    const std::string path = leaf_path(parent, name).append("/").append(xml::name(element));
    // An empty element becomes an empty string, so it fails the digit test below and is reported
    // rather than passed over.
    const std::string text = xml::text(element).value_or(std::string{});

    // TaxPointDate is the one D16B date of type DateString
    const std::string_view expected = name == "TaxPointDate" ? "DateString" : "DateTimeString";
    // Reading goes on after this entry, so a misnamed element with bad content yields two entries,
    // the schema one first.
    if (xml::name(element) != expected) {
        std::string message;
        message.append("the D16B schema has a ").append(expected).append(" here; this spelling is read and reported");
        record.entries.push_back(Entry::make(Kind::schema, path, std::move(message)).with_value(text));
    }
    // A missing format counts as 102. Testing it before the digits matters: 31012024 in format 103
    // also has eight digits and would be cut up as year 3101.
    if (const auto format = xml::attribute(element, "format"); format && *format != "102") {
        std::string message = "format ";
        belvarn::text::append_quoted(message, *format);
        message.append("; only 102 (CCYYMMDD) is permitted");
        record.malformed(path, std::move(message), text);
        return std::nullopt;
    }
    // Exactly eight ASCII digits are needed before the slicing below.
    const bool eight_digits =
        text.size() == 8 && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
    if (!eight_digits) {
        record.malformed(path, "not CCYYMMDD", text);
        return std::nullopt;
    }
    std::string iso;
    // 20240131 is cut at 0, 4 and 6 into 2024-01-31.
    iso.append(text, 0, 4).append("-").append(text, 4, 2).append("-").append(text, 6, 2);
    // Eight digits may still name no day: 20240230 fails here.
    auto parsed = Date::parse(iso);
    if (!parsed) {
        record.malformed(path, belvarn::error::to_string(parsed.error()), text);
        return std::nullopt;
    }
    return *parsed;
}

bool Reader::is_charge(Node element, std::string_view path) {
    const Node indicator = xml::kid(xml::kid(element, "ChargeIndicator"), "Indicator");
    std::string entry_path(path);
    entry_path.append("/ChargeIndicator/Indicator");
    // an empty Indicator is there, and not a boolean
    const auto text = indicator ? std::optional(xml::text(indicator).value_or(std::string{})) : std::nullopt;
    // Absent and empty stay distinct up to this call, which words them differently.
    return record::charge_indicator(record, text, entry_path);
}

// Only reports; the caller still reads the category. An absent type code passes silently, and
// `vat` matches `VAT`.
void Reader::say_non_vat(Node tax, Term term) {
    const auto type_code = xml::child_text(tax, "TypeCode");
    if (!type_code || belvarn::text::ascii_iequals(*type_code, "VAT")) return;
    record.entries.push_back(
        Entry::make(Kind::unmapped, leaf_path(tax, "TypeCode"),
                    "a tax whose type code is not VAT; EN 16931 carries VAT only, and the category is "
                    "read as a VAT category")
            .with_term(to_string(term))
            .with_value(*type_code));
}

// The empty string returned for an absent code is a placeholder, always paired with a missing
// entry.
std::string Reader::required_code(Node parent, Term term) {
    auto code = xml::child_text(parent, "CategoryCode");
    if (!code) {
        record.missing_at(xml::path_of(parent), term, "the VAT category code");
        return {};
    }
    return std::move(*code);
}

belvarn::invoice::LineVat Reader::required_trade_tax(Node parent, std::string_view name, Term code_term,
                                                     Term rate_term) {
    const Node tax = xml::kid(parent, name);
    if (!tax) {
        // With no tax element the entry points at the parent; with a tax element but no code,
        // `required_code` points at the tax.
        record.missing_at(xml::path_of(parent), code_term, "the VAT category code");
        return {};
    }
    say_non_vat(tax, code_term);
    belvarn::invoice::LineVat vat;
    vat.category = required_code(tax, code_term);
    if (auto rate = record::decimal(record, tax, "RateApplicablePercent", rate_term))
        vat.rate = belvarn::numeric::Percentage{*rate};
    return vat;
}

belvarn::identifier::Identifier identifier(Node element) {
    belvarn::identifier::Identifier id;
    id.content = xml::text(element).value_or(std::string{});
    auto scheme = xml::attribute(element, "schemeID");
    // Presence decides, not content: an empty schemeID still wins over a listID.
    if (!scheme) scheme = xml::attribute(element, "listID");
    if (scheme) id.scheme = std::string(*scheme);
    return id;
}

}  // namespace belvarn_formats::cii::read
