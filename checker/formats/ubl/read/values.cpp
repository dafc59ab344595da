// The value readers: one UBL element to one model value, with the same currency,
// date and decimal rules wherever the element stands.

#include "core/codes/generated/currency.hpp"
#include "core/codes/codes.hpp"
#include "core/text/text.hpp"
#include "formats/required/required.hpp"
#include "formats/ubl/read/read.hpp"

#include <array>
#include <utility>

namespace belvarn_formats::ubl::read {
namespace {

using report::Kind;

std::string leaf_path(Node parent, std::string_view child) {
    std::string path(xml::name(parent));
    path += '/';
    path += child;
    return path;
}

// The attribute's local name alone decides, as for elements.
std::optional<std::string_view> local_attribute(Node element, std::string_view local_name) {
    for (const xml::Attribute& a : xml::attributes(element)) {
        if (a.name == local_name) return a.value;
    }
    return std::nullopt;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int two_digits(std::string_view s) { return (s[0] - '0') * 10 + (s[1] - '0'); }

constexpr std::string_view boolean_hint = "the value must be `true` or `false`";

}  // namespace

void Reader::missing_at(std::string_view path, Term term, std::string_view description) {
    const std::string term_text = xml::to_string(term);
    const auto reason = required::requirement(specification_id, term_text);
    if (!reason) return;
    std::string message(description);
    message += " is absent; ";
    message += *reason;
    message += ", and the model holds a placeholder";
    entries.push_back(Entry::make(Kind::missing, path, std::move(message)).with_term(term_text));
}

void Reader::not_held(std::string_view path, std::string_view message) {
    entries.push_back(Entry::make(Kind::unmapped, path, message));
}

void Reader::not_mapped(std::string_view parent_name, Node child) {
    std::string key(parent_name);
    key += '/';
    key += xml::name(child);
    unmapped.insert(std::move(key));
}

bool Reader::in_document_currency(Node amount_element, Term term) {
    const auto attribute = local_attribute(amount_element, "currencyID");
    if (!attribute) return true;
    const std::string_view code = belvarn::text::trim(*attribute);
    if (code.empty()) return true;
    const auto path = [&] {
        const Node up = xml::parent(amount_element);
        if (xml::kind(up) != xml::Kind::element) return std::string(xml::name(amount_element));
        return leaf_path(up, xml::name(amount_element));
    };
    if (!belvarn::codes::contains(belvarn::codes::generated::CURRENCY_CODES, code)) {
        std::string message = std::string(code) + " is not an ISO 4217 currency code; the amount is not read";
        entries.push_back(Entry::make(Kind::malformed, path(), std::move(message))
                              .with_term(xml::to_string(term))
                              .with_value(code)
                              .with_hint("BR-CL-03: currencyID MUST be coded using ISO code list 4217 alpha-3"));
        return false;
    }
    if (!invoice_currency || code == *invoice_currency) return true;
    std::string message = "an amount in " + std::string(code) +
                          ", not in the invoice currency (BT-5 = " + *invoice_currency + "); not read";
    entries.push_back(
        Entry::make(Kind::malformed, path(), std::move(message)).with_term(xml::to_string(term)).with_value(code));
    return false;
}

std::optional<InvoiceAmount> Reader::amount(Node parent, std::string_view child, Term term) {
    const Node element = xml::kid(parent, child);
    if (!element || !in_document_currency(element, term)) return std::nullopt;
    const auto text = xml::text(element);
    if (!text) return std::nullopt;
    auto parsed = InvoiceAmount::parse(*text);
    if (parsed) return *parsed;
    entries.push_back(Entry::make(Kind::malformed, leaf_path(parent, child), to_string(parsed.error()))
                          .with_term(xml::to_string(term))
                          .with_value(*text));
    return std::nullopt;
}

Term Reader::total_term(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> ids{{
        {"LineExtensionAmount", "BT-106"},
        {"AllowanceTotalAmount", "BT-107"},
        {"ChargeTotalAmount", "BT-108"},
        {"TaxExclusiveAmount", "BT-109"},
        {"TaxInclusiveAmount", "BT-112"},
        {"PrepaidAmount", "BT-113"},
        {"PayableRoundingAmount", "BT-114"},
    }};
    for (const auto& [element, id] : ids) {
        if (element == name) return Term{.group = "BG-22", .id = id};
    }
    return Term{.group = "BG-22", .id = "BT-115"};
}

std::optional<InvoiceAmount> Reader::opt_amt(Node total, std::string_view name) {
    const Term term = total_term(name);
    if (!in_document_currency(total, term)) return std::nullopt;
    const std::string text = xml::text(total).value_or("");
    const auto parsed = InvoiceAmount::parse(text);
    if (parsed) return *parsed;
    if (text.empty()) return std::nullopt;
    entries.push_back(Entry::make(Kind::malformed, "LegalMonetaryTotal/" + std::string(name),
                                  "not an amount the model can hold (at most two decimals)")
                          .with_term(xml::to_string(term))
                          .with_value(text));
    return std::nullopt;
}

InvoiceAmount Reader::required_amount(Node parent, std::string_view child, Term term, std::string_view description) {
    if (xml::text(xml::kid(parent, child))) return amount(parent, child, term).value_or(InvoiceAmount{});
    missing_at(xml::path_of(parent), term, description);
    return InvoiceAmount{};
}

void Reader::required_totals(Node root, Node monetary_total, belvarn::invoice::DocumentTotals& totals) {
    struct Required {
        std::string_view name;
        std::string_view description;
        InvoiceAmount belvarn::invoice::DocumentTotals::*field;
    };
    static constexpr std::array<Required, 4> required{{
        {"LineExtensionAmount", "the sum of invoice line net amounts", &belvarn::invoice::DocumentTotals::line_total},
        {"TaxExclusiveAmount", "the invoice total amount without VAT",
         &belvarn::invoice::DocumentTotals::taxable_total},
        {"TaxInclusiveAmount", "the invoice total amount with VAT", &belvarn::invoice::DocumentTotals::gross_total},
        {"PayableAmount", "the amount due for payment", &belvarn::invoice::DocumentTotals::due},
    }};
    for (const Required& r : required) {
        totals.*r.field = InvoiceAmount{};
        if (!monetary_total) {
            missing_at(xml::path_of(root) + "/LegalMonetaryTotal", total_term(r.name), r.description);
            continue;
        }
        const Node element = xml::kid(monetary_total, r.name);
        if (xml::text(element)) {
            totals.*r.field = opt_amt(element, r.name).value_or(InvoiceAmount{});
        } else {
            missing_at(xml::path_of(monetary_total), total_term(r.name), r.description);
        }
    }
}

std::optional<Decimal> Reader::decimal(Node parent, std::string_view child, Term term) {
    const auto text = xml::text(xml::kid(parent, child));
    if (!text) return std::nullopt;
    const auto parsed = xml::xs_decimal(*text);
    if (parsed) return *parsed;
    entries.push_back(Entry::make(Kind::malformed, leaf_path(parent, child), parsed.error())
                          .with_term(xml::to_string(term))
                          .with_value(*text));
    return std::nullopt;
}

std::optional<Date> Reader::date(Node parent, std::string_view child) {
    const auto text = xml::text(xml::kid(parent, child));
    if (!text) return std::nullopt;
    if (auto d = xs_date(*text)) return d;
    entries.push_back(Entry::make(Kind::malformed, leaf_path(parent, child), "not an xs:date").with_value(*text));
    return std::nullopt;
}

bool Reader::charge_indicator(Node allowance_charge, std::string_view name) {
    const auto text = xml::text(xml::kid(allowance_charge, "ChargeIndicator"));
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    const std::string path = std::string(name) + "/ChargeIndicator";
    if (!text) {
        entries.push_back(Entry::make(Kind::malformed, path, "absent, and UBL requires it").with_hint(boolean_hint));
    } else {
        entries.push_back(
            Entry::make(Kind::malformed, path, "not an xs:boolean").with_value(*text).with_hint(boolean_hint));
    }
    return false;
}

std::optional<Date> xs_date(std::string_view text) {
    std::string_view s = belvarn::text::trim(text);
    if (s.size() == 16 && (s[10] == '+' || s[10] == '-') && s[13] == ':') {
        if (!is_digit(s[11]) || !is_digit(s[12]) || !is_digit(s[14]) || !is_digit(s[15])) return std::nullopt;
        const int hours = two_digits(s.substr(11, 2));
        const int minutes = two_digits(s.substr(14, 2));
        if (!((hours <= 13 && minutes <= 59) || (hours == 14 && minutes == 0))) return std::nullopt;
        s = s.substr(0, 10);
    } else if (s.size() == 11 && s[10] == 'Z') {
        s = s.substr(0, 10);
    }
    auto d = Date::parse(s);
    if (!d) return std::nullopt;
    return *d;
}

belvarn::identifier::Identifier identifier(Node element) {
    belvarn::identifier::Identifier id;
    id.content = xml::text(element).value_or("");
    if (const auto scheme = xml::attribute(element, "schemeID")) id.scheme = std::string(*scheme);
    return id;
}

}  // namespace belvarn_formats::ubl::read
