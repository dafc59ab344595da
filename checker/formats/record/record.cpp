/*
 * Helpers that turn XML nodes into model values, and note what couldn't be taken over as written.
 * A caller passes one Record through them: they return a value or nothing and append an entry for
 * each fault, while elements without a place in the model are gathered apart until finish joins
 * both. The record's syntax, specification_id and invoice_currency steer the checks, so they have
 * to be set before the values that depend on them are read. The tables of totals are walked by
 * index, and leaf_text and write_leaf follow the same slash-separated paths for reading and for
 * writing.
 */
#include "formats/record/record.hpp"

#include "core/codes/codes.hpp"
#include "core/codes/generated/currency.hpp"
#include "core/text/text.hpp"
#include "formats/required/required.hpp"

#include <utility>

namespace belvarn_formats::record {
namespace {

using report::Kind;

constexpr std::string_view boolean_hint = "the value must be `true` or `false`";

// The syntax decides how the attribute is found: by xml::attribute, or by walking all attributes
// and taking the first one named currencyID.
std::optional<std::string_view> currency_id(const Syntax& syntax, Node element) {
    if (!syntax.attributes_by_local_name) return xml::attribute(element, "currencyID");
    for (const xml::Attribute& a : xml::attributes(element)) {
        if (a.name == "currencyID") return a.value;
    }
    return std::nullopt;
}

}  // namespace

void Record::malformed(std::string_view path, std::string_view message, std::string_view value) {
    entries.push_back(Entry::make(Kind::malformed, path, message).with_value(value));
}

// Goes straight into entries with its own message, unlike not_mapped, which only gathers a key for
// finish.
void Record::not_held(std::string_view path, std::string_view message) {
    entries.push_back(Entry::make(Kind::unmapped, path, message));
}

// Adds nothing when the declared specification doesn't require the term, so callers can report
// each absence without checking the profile first. Otherwise the message warns that the model's
// value is a placeholder and was not in the document.
void Record::missing_at(std::string_view path, Term term, std::string_view description) {
    const std::string term_text = to_string(term);
    const auto reason = required::requirement(specification_id, term_text);
    if (!reason) return;
    std::string message(description);
    message.append(" is absent; ").append(*reason).append(", and the model holds a placeholder");
    entries.push_back(Entry::make(Kind::missing, path, std::move(message)).with_term(term_text));
}

// The value attached to the entry is the further one, which is not read; the one that is read
// appears only in the message.
void Record::differs(std::string_view path, std::string_view what, std::string_view first, std::string_view term,
                     std::string_view value, std::string_view rule) {
    std::string message(what);
    message.append("; the first (").append(first).append(") is read");
    entries.push_back(
        Entry::make(Kind::duplicate, path, std::move(message)).with_term(term).with_value(value).with_rule(rule));
}

// One entry stands for all empty elements at a path: a count of 1 gives "an element with neither
// …", a count of 3 gives "3 elements at this path with neither …". The kind is prohibited, which
// receive::schema_under raises to an error for profiles naming this rule.
void Record::empty_element(std::string path, std::size_t count) {
    std::string message = count == 1 ? std::string("an element")
                                     : std::to_string(count) + " elements at this path";
    message += " with neither child elements nor text; read as absent";
    entries.push_back(Entry::make(Kind::prohibited, std::move(path), std::move(message)).with_rule("PEPPOL-EN16931-R008"));
}

void Record::not_mapped(std::string_view group, Node child) {
    std::string key(group);
    key.append("/").append(xml::name(child));
    unmapped.insert(std::move(key));
}

// Moves the entries out, so it must be the last call on a record; the && makes callers write
// std::move to say so.
std::vector<Entry> Record::finish() && { return report::with_unmapped(std::move(entries), unmapped); }

// Only the last two steps of the path, such as AllowanceCharge/ChargeIndicator, not the way from
// the root. The buffer is reserved at its exact length.
std::string leaf_path(Node parent, std::string_view child) {
    const std::string_view name = xml::name(parent);
    std::string path;
    path.reserve(name.size() + 1 + child.size());
    path.append(name).append("/").append(child);
    return path;
}

// The root's parent is not an element, so the root is named alone, as in "Invoice".
std::string leaf_path(Node element) {
    const Node up = xml::parent(element);
    if (xml::kind(up) != xml::Kind::element) return std::string(xml::name(element));
    return leaf_path(up, xml::name(element));
}

// Tells whether an amount may be read as one in the invoice currency; on false the entry is
// already written and callers must not add another. With EUR as the invoice currency, " EUR "
// passes after trimming, "USD" is refused as another currency, and "EURO" is refused as no
// currency code. A missing or blank attribute passes.
bool in_document_currency(Record& record, Node element, std::string_view path, Term term) {
    const auto attribute = currency_id(record.syntax, element);
    if (!attribute) return true;
    const std::string_view code = belvarn::text::trim(*attribute);
    if (code.empty()) return true;
    if (!belvarn::codes::contains(belvarn::codes::generated::CURRENCY_CODES, code)) {
        std::string message(code);
        message.append(" is not an ISO 4217 currency code; the amount is not read");
        record.entries.push_back(Entry::make(Kind::malformed, path, std::move(message))
                                     .with_term(to_string(term))
                                     .with_value(code)
                                     .with_hint("BR-CL-03: currencyID MUST be coded using ISO code list 4217 alpha-3"));
        return false;
    }
    // The code list is checked first, so a made-up code is reported even when the invoice currency
    // is unknown. Without that currency there is nothing to compare with, and a genuine code
    // passes.
    const auto& invoice_currency = record.invoice_currency;
    if (!invoice_currency || *invoice_currency == code) return true;
    std::string message = "an amount in ";
    message.append(code)
        .append(", not in the invoice currency (BT-5 = ")
        .append(*invoice_currency)
        .append("); not read");
    record.entries.push_back(
        Entry::make(Kind::malformed, path, std::move(message)).with_term(to_string(term)).with_value(code));
    return false;
}

// An absent element or one without text gives nothing and adds no entry; required_amount reports
// absence itself. A text that doesn't parse gives a malformed entry, with fault in place of the
// parser's message when the caller supplies one.
std::optional<InvoiceAmount> amount_at(Record& record, Node element, std::string_view path, Term term,
                                       std::string_view fault) {
    // The null test must come first, as the currency check reads the element's attributes.
    if (!element || !in_document_currency(record, element, path, term)) return std::nullopt;
    const auto text = xml::text(element);
    if (!text) return std::nullopt;
    auto parsed = InvoiceAmount::parse(*text);
    if (parsed) return *parsed;
    const std::string message = fault.empty() ? to_string(parsed.error()) : std::string(fault);
    record.entries.push_back(Entry::make(Kind::malformed, path, message).with_term(to_string(term)).with_value(*text));
    return std::nullopt;
}

std::optional<InvoiceAmount> amount(Record& record, Node parent, std::string_view name, Term term) {
    return amount_at(record, xml::kid(parent, name), leaf_path(parent, name), term);
}

// Absence and bad content are told apart here. Without text, the parent is named in a missing
// entry, since the element may not exist; with text, amount_at reports any fault at the element
// itself.
std::optional<InvoiceAmount> required_amount(Record& record, Node parent, std::string_view name, Term term,
                                             std::string_view description, std::string_view fault) {
    const Node element = xml::kid(parent, name);
    if (!xml::text(element)) {
        record.missing_at(xml::path_of(parent), term, description);
        return std::nullopt;
    }
    return amount_at(record, element, leaf_path(parent, name), term, fault);
}

// Looks at no currency. Absent text gives nothing without an entry, and a text that isn't an
// xs:decimal gives a malformed one.
std::optional<belvarn::numeric::Decimal> decimal(Record& record, Node parent, std::string_view name, Term term) {
    const auto text = xml::child_text(parent, name);
    if (!text) return std::nullopt;
    auto parsed = xml::xs_decimal(*text);
    if (parsed) return *parsed;
    record.entries.push_back(Entry::make(Kind::malformed, leaf_path(parent, name), parsed.error())
                                 .with_term(to_string(term))
                                 .with_value(*text));
    return std::nullopt;
}

// The currency is checked before the number, so a price in another currency yields one entry about
// the currency and its text is never parsed.
std::optional<belvarn::numeric::Decimal> unit_price(Record& record, Node parent, std::string_view name, Term term) {
    const Node element = xml::kid(parent, name);
    if (!element || !in_document_currency(record, element, leaf_path(parent, name), term)) return std::nullopt;
    return decimal(record, parent, name, term);
}

void digit_indicator(Record& record, const std::optional<std::string>& text, std::string_view path) {
    // An absent text compares unequal to both digits and returns here, so *text below has a value.
    if (text != "1" && text != "0") return;
    record.entries.push_back(Entry::make(Kind::prohibited, path,
                                             std::string("an xs:boolean written as a digit; read as ") +
                                                 (*text == "1" ? "true" : "false"))
                                 .with_value(*text)
                                 .with_hint(boolean_hint)
                                 .with_rule(literal_indicator_rule));
}

// Only the literal "false" passes. "0" is reported too, and so is an absent indicator, whose entry
// has no value.
void price_indicator(Record& record, const std::optional<std::string>& text, std::string_view path) {
    if (text == "false") return;
    Entry e = Entry::make(Kind::prohibited, path, "a price-level allowance or charge whose indicator is not `false`")
                  .with_hint("the value must be `false`")
                  .with_rule(price_indicator_rule);
    if (text) e.with_value(*text);
    record.entries.push_back(std::move(e));
}

// True for "true" and "1", false for everything else. A digit is accepted but noted as prohibited.
// When the text is absent, written decides whether the entry also names the rule.
bool charge_indicator(Record& record, const std::optional<std::string>& text, std::string_view path, bool written) {
    if (text == "true" || text == "1" || text == "false" || text == "0") {
        digit_indicator(record, text, path);
        return text == "true" || text == "1";
    }
    if (!text) {
        std::string message = "absent, and ";
        message.append(record.syntax.name).append(" requires it");
        Entry e = Entry::make(Kind::malformed, path, std::move(message)).with_hint(boolean_hint);
        if (written) e.with_rule(literal_indicator_rule);
        record.entries.push_back(std::move(e));
    } else {
        record.entries.push_back(Entry::make(Kind::malformed, path, "not an xs:boolean")
                                     .with_value(*text)
                                     .with_hint(boolean_hint)
                                     .with_rule(literal_indicator_rule));
    }
    // The same result as a written false, so only the malformed entry shows that the value was not
    // given.
    return false;
}

void further_vat_total(Record& record, std::string_view path, std::string_view currency,
                       const std::optional<std::string>& invoice_currency, std::string_view first,
                       std::string_view value) {
    std::string what = "a further tax total in ";
    // The label falls back in steps: the total's own currency, then the invoice's, then plain
    // words. With no currency given and an invoice in EUR, the message starts "a further tax total
    // in EUR".
    what.append(!currency.empty() ? currency : invoice_currency ? std::string_view(*invoice_currency)
                                                                : std::string_view("the invoice currency"));
    record.differs(path, what, first, "BG-22/BT-110", value, "BR-CO-15");
}

// Compares the counts with what the two rules allow and adds an entry for each mismatch. Take
// breakdown_apart unset, two totals with the breakdown, one without, and no accounting currency:
// R053 reports 2, not 1, and R054 reports 1, not 0.
std::vector<Entry> tax_total_entries(const TaxTotalCounts& counts) {
    std::vector<Entry> out;
    const auto report = [&](std::string_view rule, std::string_view what, std::size_t found, std::size_t wanted) {
        if (found == wanted) return;
        out.push_back(Entry::make(Kind::prohibited, counts.path,
                                  std::to_string(found) + " tax total(s) " + std::string(what) + ", not " +
                                      std::to_string(wanted))
                          .with_rule(rule));
    };
    // With breakdown_apart set, a count of zero is passed over and only more than one is reported.
    // Otherwise zero is a mismatch as well.
    if (!counts.breakdown_apart || counts.with_breakdown > 1) {
        report("PEPPOL-EN16931-R053", counts.breakdown_apart ? "in the invoice currency" : "with the VAT breakdown",
               counts.with_breakdown, 1);
    }
    report("PEPPOL-EN16931-R054",
           counts.accounting_currency ? "without the VAT breakdown, with BT-6 present"
                                      : "without the VAT breakdown, with BT-6 absent",
           counts.without, counts.accounting_currency ? 1 : 0);
    return out;
}

// names and totals are parallel: the name at an index belongs to the total at the same index. The
// result points into the shared table, or is null for a name it doesn't have.
const Total* total_named(const TotalNames& names, std::string_view element) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == element) return &totals[i];
    }
    return nullptr;
}

// Reports every required total at one path without reading anything; missing_at still leaves out
// those the specification doesn't require.
void missing_totals(Record& record, std::string_view path) {
    for (const Total& total : totals) {
        if (total.required) record.missing_at(path, term_of(total), total.description);
    }
}

void required_totals(Record& record, Node summation, const TotalNames& names, DocumentTotals& read,
                     std::string_view fault) {
    for (std::size_t i = 0; i < totals.size(); ++i) {
        const Total& total = totals[i];
        // total.required is a pointer to the member of DocumentTotals that receives the value, and
        // null marks a total that isn't required.
        if (!total.required) continue;
        // The member is set even on failure: a default InvoiceAmount stands in, and an entry
        // explains it where the profile requires the term or the text was faulty.
        read.*total.required = required_amount(record, summation, names[i], term_of(total), total.description, fault)
                                   .value_or(InvoiceAmount{});
    }
}

// Walks down from child along inner, one name per turn. For "A/B" it goes to A, leaving "B", then
// to B, leaving nothing; an empty inner means child itself. A missing step gives nothing. The
// forms differ on an element without text: code turns it into an empty string, so that the element
// still counts as present, while text gives nothing.
std::optional<std::string> leaf_text(Node child, std::string_view inner, Form form) {
    Node at = child;
    while (at && !inner.empty()) {
        const auto slash = inner.find('/');
        at = xml::kid(at, inner.substr(0, slash));
        inner = slash == std::string_view::npos ? std::string_view{} : inner.substr(slash + 1);
    }
    if (!at) return std::nullopt;
    switch (form) {
        case Form::text: return xml::text(at);
        case Form::code: return xml::text(at).value_or(std::string{});
        case Form::raw: return xml::raw_text(at);
    }
    // Every form has to return above: a new one without a case would reach this line, which is
    // undefined behaviour.
    std::unreachable();
}

// The writing counterpart of leaf_text. Each call opens one group and hands the rest down: element
// A with inner "B/C" gives group A, group B and leaf C. Groups and the leaf take different
// prefixes.
void write_leaf(xml::Xml& x, Prefixes prefixes, std::string_view element, std::string_view inner,
                std::string_view text) {
    if (inner.empty()) {
        x.leaf(std::string(prefixes.leaf) + std::string(element), text);
        return;
    }
    const auto slash = inner.find('/');
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : inner.substr(slash + 1);
    // The lambda holds slash and rest by reference, so it has to run before this call returns.
    x.group(std::string(prefixes.group) + std::string(element),
            [&](xml::Xml& t) { write_leaf(t, prefixes, inner.substr(0, slash), rest, text); });
}

void drop_advance_payments(xml::Xml& x, std::string_view syntax, std::string_view path, std::size_t count) {
    // an entry each rather than a silent loss
    for (std::size_t i = 0; i < count; ++i) {
        // The index goes into the term, so each lost payment can be told from the next; a count of
        // zero adds nothing.
        x.entries.push_back(Entry::make(report::Kind::dropped, std::string(path),
                                        "the " + std::string(syntax) +
                                            " binding does not write advance payments, a ZUGFeRD / Factur-X "
                                            "EXTENDED group")
                                .with_term(xml::indexed("BG-X-45", i)));
    }
}

}  // namespace belvarn_formats::record
