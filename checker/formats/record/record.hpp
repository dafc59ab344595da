#pragma once
// The reading frame both syntax readers hold: what a read records beside the model
// (entries, unmapped children, the two terms every other value depends on), the value
// readers that turn one element into one model value, and the tables that bind a
// syntax's element names to model members. Each syntax keeps only its names, paths
// and texts; the same tables serve a writer walking the other way.

#include "core/amount/amount.hpp"
#include "core/invoice/invoice.hpp"
#include "core/numeric/decimal.hpp"
#include "formats/report/entry/entry.hpp"
#include "formats/xml/term.hpp"
#include "formats/xml/write.hpp"
#include "formats/xml/xml.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_formats::record {

using belvarn::amount::InvoiceAmount;
using report::Entry;
using xml::Node;
using xml::Term;

// What differs between the syntaxes in how a value is read.
struct Syntax {
    std::string_view name;                  // "CII", "UBL": in the words of an absent required element
    bool attributes_by_local_name = false;  // a prefixed currencyID counts too
};

// The tax totals with and without the VAT breakdown (in CII: in the invoice currency or
// another one), as a reader counts them.
struct TaxTotalCounts {
    std::string path;  // where a wrong count is reported
    std::size_t with_breakdown = 0;
    std::size_t without = 0;
    bool accounting_currency = false;  // BT-6 present
    // CII: the breakdown stands apart from the totals, so BT-110 may be absent
    bool breakdown_apart = false;
};

// Made empty for one document, filled by one read, consumed by finish.
struct Record {
    Syntax syntax{};
    std::vector<Entry> entries{};                   // in the order found
    std::set<std::string> unmapped{};               // "{group}/{child}", each once, byte order
    std::optional<std::string> invoice_currency{};  // BT-5: amounts in another currency are not read
    std::optional<std::string> specification_id{};  // BT-24: decides which absent terms are reported
    std::optional<TaxTotalCounts> tax_totals{};  // absent when the reader met no place for them

    // A value that could not be read into its model type; no term.
    void malformed(std::string_view path, std::string_view message, std::string_view value);
    // Information the model cannot hold.
    void not_held(std::string_view path, std::string_view message);
    // An item the model must hold is absent: an entry only when the declared profile
    // runs a rule that requires it. The caller stores the placeholder.
    void missing_at(std::string_view path, Term term, std::string_view description);
    // A further occurrence of what `rule` allows once, or with one value only: the first
    // is kept and read, this one is reported as fatal and not read. `what` opens the message.
    void differs(std::string_view path, std::string_view what, std::string_view first, std::string_view term,
                 std::string_view value, std::string_view rule);
    // A child the walker of `group` does not handle: "{group}/{child}" joins the set.
    void not_mapped(std::string_view group, Node child);
    // `count` elements at one path with neither child elements nor text, which the
    // model reads as absent; the Peppol rules forbid them.
    void empty_element(std::string path, std::size_t count = 1);

    // The entries, then one unmapped entry per member of the unmapped set.
    std::vector<Entry> finish() &&;
};

// ---- paths

// "{parent}/{child}" by local names.
std::string leaf_path(Node parent, std::string_view child);
// "{parent}/{element}", or the element's name alone when its parent is no element.
std::string leaf_path(Node element);

// ---- value readers: absent when the element is missing or blank, at most one entry

// Whether the element's currencyID, if any, is ISO 4217 and the invoice currency.
bool in_document_currency(Record& record, Node element, std::string_view path, Term term);
// The currency is checked before the number, so a foreign amount gives one entry. A
// number the model cannot hold is reported with `fault`, or the parser's own message
// when `fault` is empty.
std::optional<InvoiceAmount> amount_at(Record& record, Node element, std::string_view path, Term term,
                                       std::string_view fault = {});
// amount_at for the child `name` of `parent`, at "{parent}/{name}".
std::optional<InvoiceAmount> amount(Record& record, Node parent, std::string_view name, Term term);
// As amount; a child without text is reported missing at the parent's path.
std::optional<InvoiceAmount> required_amount(Record& record, Node parent, std::string_view name, Term term,
                                             std::string_view description, std::string_view fault = {});
// An xs:decimal of any scale.
std::optional<belvarn::numeric::Decimal> decimal(Record& record, Node parent, std::string_view name, Term term);
// A decimal of any scale whose currency is checked as for amounts.
std::optional<belvarn::numeric::Decimal> unit_price(Record& record, Node parent, std::string_view name, Term term);
// The Peppol rules want an indicator written `true` or `false`, and a price-level one `false`.
inline constexpr std::string_view literal_indicator_rule = "PEPPOL-EN16931-R043";
inline constexpr std::string_view price_indicator_rule = "PEPPOL-EN16931-R044";

// An allowance or charge indicator's text: true for a charge; absent or unreadable reads
// as an allowance and is reported at `path`, under the literal indicator rule when the
// element was `written` empty or holds a text. "1" and "0" are read and reported as
// digits.
bool charge_indicator(Record& record, const std::optional<std::string>& text, std::string_view path,
                      bool written = false);
// "1" or "0": an xs:boolean the literal indicator rule does not take.
void digit_indicator(Record& record, const std::optional<std::string>& text, std::string_view path);
// A price-level indicator other than `false`, absent included.
void price_indicator(Record& record, const std::optional<std::string>& text, std::string_view path);

// The Peppol rules want one tax total with the VAT breakdown (in CII: in the invoice
// currency) and, exactly when BT-6 is present, one without it (in CII: in another
// currency). The readers count; the front door reports each count that differs, so
// that a reader's entries stay its own.
std::vector<Entry> tax_total_entries(const TaxTotalCounts& counts);

// BR-CO-15 counts the tax totals in the invoice currency (BT-5): one is BT-110, a further
// one is reported and not read. `currency` is its currencyID, empty when it names none.
void further_vat_total(Record& record, std::string_view path, std::string_view currency,
                       const std::optional<std::string>& invoice_currency, std::string_view first,
                       std::string_view value);

// ---- BG-22: the document totals, named by each syntax in this order

using belvarn::invoice::DocumentTotals;

// Exactly one of the two members is set.
struct Total {
    std::string_view id;             // BT-106
    std::string_view description{};  // a required total's, for its missing entry
    InvoiceAmount DocumentTotals::*required = nullptr;
    std::optional<InvoiceAmount> DocumentTotals::*optional = nullptr;
};

inline constexpr std::array<Total, 8> totals{{
    {.id = "BT-106", .description = "the sum of invoice line net amounts", .required = &DocumentTotals::line_total},
    {.id = "BT-107", .optional = &DocumentTotals::allowance_total},
    {.id = "BT-108", .optional = &DocumentTotals::charge_total},
    {.id = "BT-109", .description = "the invoice total amount without VAT", .required = &DocumentTotals::taxable_total},
    {.id = "BT-112", .description = "the invoice total amount with VAT", .required = &DocumentTotals::gross_total},
    {.id = "BT-113", .optional = &DocumentTotals::paid},
    {.id = "BT-114", .optional = &DocumentTotals::rounding},
    {.id = "BT-115", .description = "the amount due for payment", .required = &DocumentTotals::due},
}};

// A syntax's element names for `totals`, index by index.
using TotalNames = std::array<std::string_view, totals.size()>;

// The total a syntax names `element`; nullptr for any other element.
const Total* total_named(const TotalNames& names, std::string_view element);
inline Term term_of(const Total& total) { return Term{"BG-22", total.id}; }
// The four required totals, all missing at `path` when the summation is absent as a whole.
void missing_totals(Record& record, std::string_view path);
// The four required totals below `summation`, zero when absent or unreadable.
void required_totals(Record& record, Node summation, const TotalNames& names, DocumentTotals& read,
                     std::string_view fault = {});

// ---- leaf tables: {element name, model member}, for groups whose children are plain texts

enum class Form : std::uint8_t {
    text,  // trimmed, absent when blank
    code,  // trimmed, present (if empty) whenever the element is: the rules tell empty from absent
    raw,   // untrimmed, absent when empty
};

template <class Model>
struct Leaf {
    std::string_view element;  // the child's local name
    std::optional<std::string> Model::*member;
    Form form = Form::text;
    std::string_view inner{};  // "ID", "PartyName/Name": where below the child the text stands
};

// The text of a leaf as its form reads it; absent when `inner` names no element.
std::optional<std::string> leaf_text(Node child, std::string_view inner, Form form);

template <class Table>
bool listed(const Table& table, std::string_view element) {
    for (const auto& leaf : table) {
        if (leaf.element == element) return true;
    }
    return false;
}

// Reads `child` into every row of its name; whether there was one. In a walk over the
// children, the last of a name wins.
template <class Table, class Model>
bool read_leaf(const Table& table, Node child, Model& model) {
    const std::string_view name = xml::name(child);
    bool found = false;
    for (const auto& leaf : table) {
        if (leaf.element != name) continue;
        model.*leaf.member = leaf_text(child, leaf.inner, leaf.form);
        found = true;
    }
    return found;
}

// Every child of `element`: into the table, or unmapped under `group`.
template <class Table, class Model>
void read_leaves(Record& record, Node element, const Table& table, Model& model, std::string_view group) {
    for (const Node child : xml::kids(element)) {
        if (!read_leaf(table, child, model)) record.not_mapped(group, child);
    }
}

// Each row from the first child of its name; nothing is reported.
template <class Table, class Model>
void read_first(Node element, const Table& table, Model& model) {
    for (const auto& leaf : table)
        model.*leaf.member = leaf_text(xml::kid(element, leaf.element), leaf.inner, leaf.form);
}

// ---- the same tables in the writing direction

// The prefixes a syntax writes: a row with an inner path is a group of groups ending in
// a leaf ("cac:PartyName/cbc:Name"); a row without one is a leaf.
struct Prefixes {
    std::string_view group;  // "ram:", "cac:"
    std::string_view leaf;   // "ram:", "cbc:"
};

// The text at `element` and, below it, at `inner`, each step a group.
void write_leaf(xml::Xml& x, Prefixes prefixes, std::string_view element, std::string_view inner,
                std::string_view text);

// Every row whose member is present, in table order.
template <class Table, class Model>
void write_leaves(xml::Xml& x, Prefixes prefixes, const Table& table, const Model& model) {
    for (const auto& leaf : table) {
        if (const auto& value = model.*leaf.member) write_leaf(x, prefixes, leaf.element, leaf.inner, *value);
    }
}

// Advance payments (BG-X-45) have no form in either syntax: one dropped entry each at
// `path`, in words that name the `syntax` ("CII", "UBL").
void drop_advance_payments(xml::Xml& x, std::string_view syntax, std::string_view path, std::size_t count);

}  // namespace belvarn_formats::record
