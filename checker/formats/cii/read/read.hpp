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
#include "formats/record/record.hpp"
#include "formats/report/entry/entry.hpp"
#include "formats/xml/term.hpp"
#include "formats/xml/xml.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_formats::cii::read {

using report::Entry;
using xml::Node;
using xml::Term;

using report::not_mapped_message;

struct Reader {
    // entries, unmapped children, BT-5 and BT-24
    record::Record record{.syntax = {.name = "CII"}};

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

    // ---- value readers CII has its own way: the child `name` of `parent`

    // As record::amount, but a blank amount is not read at all, whatever its currency.
    std::optional<belvarn::amount::InvoiceAmount> amount(Node parent, std::string_view name, Term term);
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
