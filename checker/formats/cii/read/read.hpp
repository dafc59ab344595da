#pragma once
// Reading a UN/CEFACT CrossIndustryInvoice D16B into the invoice model. Nothing stops
// the reading: a value that cannot be read is left out of the model (or held as a
// placeholder) and becomes an entry, and the reader goes on.
//
// Entry paths are built from local names: "{parent}/{child}" for a leaf,
// "{parent}/{child}/{DateTimeString}" for a date; an absent element is reported at
// its parent's path_of. Terms carry their group and index: BG-25[0]/BT-129, where the
// index is the length of the model list before the element is added.

#include "core/date/date.hpp"
#include "core/identifier/identifier.hpp"
#include "core/invoice/invoice.hpp"
#include "core/numeric/decimal.hpp"
#include "formats/report/report.hpp"
#include "formats/xml/term.hpp"
#include "formats/xml/xml.hpp"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_formats::cii::read {

using report::Entry;
using xml::Node;
using xml::Term;

using report::not_mapped_message;

struct Reader {
    std::vector<Entry> entries{};                   // in the order found
    std::optional<std::string> invoice_currency{};  // BT-5: amounts in another currency are not read
    std::optional<std::string> specification_id{};  // BT-24: decides which absent terms are reported
    // "{parent}/{child}" of every child met and not mapped; byte order, each once
    std::set<std::string> unmapped{};

    // ---- the mapping

    // The document whose root is the recognised CrossIndustryInvoice element.
    belvarn::invoice::Invoice read(Node root);
    // The header settlement, written straight into the invoice being built.
    void settlement(belvarn::invoice::Invoice& invoice, Node settlement);
    // A SellerTradeParty (is_seller) or BuyerTradeParty.
    belvarn::invoice::Party party(Node party, bool is_seller);
    belvarn::invoice::PostalAddress address(Node address);
    // An IncludedSupplyChainTradeLineItem; `index` counts the lines read before it.
    belvarn::invoice::InvoiceLine line(Node line, std::size_t index);

    // The entries, then one unmapped entry per member of the unmapped set.
    std::vector<Entry> finish() &&;

    // ---- recording

    void malformed(std::string path, std::string message, std::string_view value);
    // information the model cannot hold
    void not_held(std::string path, std::string message);
    // A missing entry when the declared profile needs the term; nothing otherwise.
    void missing_at(std::string path, Term term, std::string_view description);
    // A child the group does not list: "{group}/{child}" joins the unmapped set.
    void unlisted(std::string_view group, Node child);

    // ---- value readers: the child `name` of `parent`; absent when missing or blank

    // The currency is checked before the number, so a foreign amount gives one entry.
    std::optional<belvarn::amount::InvoiceAmount> amount(Node parent, std::string_view name, Term term);
    // Whether the element's currencyID, if any, is ISO 4217 and the invoice currency.
    bool in_document_currency(Node element, std::string_view path, Term term);
    // As amount; an absent child is reported at the parent's path.
    std::optional<belvarn::amount::InvoiceAmount> required_amount(Node parent, std::string_view name, Term term,
                                                                  std::string_view description);
    // BT-106, BT-109, BT-112 and BT-115 at once, when the summation is absent as a whole.
    void missing_totals(std::string_view path);
    std::optional<belvarn::numeric::Decimal> decimal(Node parent, std::string_view name, Term term);
    // Any scale; the currency is checked as for amounts.
    std::optional<belvarn::numeric::Decimal> unit_price(Node parent, std::string_view name, Term term);
    // A DateTimeString (DateString for TaxPointDate) in format 102. Date entries carry no term.
    std::optional<belvarn::date::Date> date(Node parent, std::string_view name);
    // ChargeIndicator/Indicator: true for a charge; unreadable reads as an allowance.
    bool is_charge(Node element, std::string_view path);
    // Reports a TypeCode other than VAT; the tax is read as VAT all the same.
    void say_non_vat(Node tax, Term term);
    // CategoryCode, or the empty code (reported) when absent.
    std::string required_code(Node parent, Term term);
    // The tax element `name` of `parent`: category code (empty when absent) and rate.
    belvarn::invoice::LineVat required_trade_tax(Node parent, std::string_view name, Term code_term, Term rate_term);
};

// Content the trimmed text (empty when none), scheme the schemeID attribute, else
// listID, as written; no scheme version.
belvarn::identifier::Identifier identifier(Node element);

using xml::indexed;

}  // namespace belvarn_formats::cii::read
