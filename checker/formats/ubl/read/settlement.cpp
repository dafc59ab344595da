// Payment, allowances and charges, tax totals, document totals and prepaid payments.

#include "formats/ubl/read/read.hpp"

namespace belvarn_formats::ubl::read {

using belvarn::invoice::Invoice;

void Reader::monetary_total(Invoice& invoice, Node element) {
    for (const Node child : xml::kids(element)) {
        const record::Total* total = record::total_named(total_names, xml::name(child));
        if (!total) {
            record.not_mapped("LegalMonetaryTotal", child);
        } else if (total->optional) {
            invoice.totals.*total->optional = total_amount(child);
        }
    }
    record::required_totals(record, element, total_names, invoice.totals, total_fault);
}

}  // namespace belvarn_formats::ubl::read
