// The values UBL writes its own way: xs:date, the bare ChargeIndicator, the totals'
// names and identifiers. The rest comes from the reading frame.

#include "core/text/text.hpp"
#include "formats/ubl/read/read.hpp"

#include <string>

namespace belvarn_formats::ubl::read {
namespace {

using report::Kind;

using record::leaf_path;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The caller must have made sure that both characters exist and are digits; nothing is checked
// here.
int two_digits(std::string_view s) { return (s[0] - '0') * 10 + (s[1] - '0'); }

}  // namespace

Term total_term(std::string_view name) {
    const record::Total* total = record::total_named(total_names, name);
    return total ? record::term_of(*total) : Term{.group = "BG-22", .id = "BT-115"};
}

// Takes the amount element itself, so the term follows from its name. total_fault sets the wording
// for a number that cannot be read.
std::optional<InvoiceAmount> Reader::total_amount(Node total) {
    return record::amount_at(record, total, record::leaf_path(total), total_term(xml::name(total)), total_fault);
}

// An absent or empty child gives no date and no entry; a text that is not a date gives an entry
// without a term.
std::optional<Date> Reader::date(Node parent, std::string_view child) {
    const auto text = xml::text(xml::kid(parent, child));
    if (!text) return std::nullopt;
    if (auto d = xs_date(*text)) return d;
    record.entries.push_back(
        Entry::make(Kind::malformed, leaf_path(parent, child), "not an xs:date").with_value(*text));
    return std::nullopt;
}

bool Reader::charge_indicator(Node allowance_charge, std::string_view name) {
    const Node indicator = xml::kid(allowance_charge, "ChargeIndicator");
    // The last argument tells an indicator written empty from an absent one, as neither has a
    // text.
    return record::charge_indicator(record, xml::text(indicator), std::string(name) + "/ChargeIndicator",
                                    static_cast<bool>(indicator));
}

// Checks a zone and cuts it off without shifting the day: "2024-02-29+14:00" has 16 characters,
// the first ten of which are the date.
std::optional<Date> xs_date(std::string_view text) {
    std::string_view s = belvarn::text::trim(text);
    if (s.size() == 16 && (s[10] == '+' || s[10] == '-') && s[13] == ':') {
        if (!is_digit(s[11]) || !is_digit(s[12]) || !is_digit(s[14]) || !is_digit(s[15])) return std::nullopt;
        const int hours = two_digits(s.substr(11, 2));
        const int minutes = two_digits(s.substr(14, 2));
        // Zones end at 14:00 exactly, so 13:59 passes and 14:01 does not.
        if (!((hours <= 13 && minutes <= 59) || (hours == 14 && minutes == 0))) return std::nullopt;
        s = s.substr(0, 10);
    } else if (s.size() == 11 && s[10] == 'Z') {
        s = s.substr(0, 10);
    }
    // Text with no recognised zone arrives here whole, so "2024-02-29z" fails in the parser.
    auto d = Date::parse(s);
    if (!d) return std::nullopt;
    return *d;
}

belvarn::identifier::Identifier identifier(Node element) {
    belvarn::identifier::Identifier id;
    id.content = xml::text(element).value_or("");
    // The scheme is copied untrimmed and stays unset without the attribute, so an empty one
    // remains distinct.
    if (const auto scheme = xml::attribute(element, "schemeID")) id.scheme = std::string(*scheme);
    return id;
}

}  // namespace belvarn_formats::ubl::read
