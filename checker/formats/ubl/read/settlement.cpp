// Payment, allowances and charges, tax totals, document totals and prepaid payments.

#include "formats/ubl/read/read.hpp"

namespace belvarn_formats::ubl::read {

using belvarn::invoice::Invoice;

void Reader::monetary_total(Invoice& invoice, Node element) {
    for (const Node child : xml::kids(element)) {
        const std::string_view n = xml::name(child);
        if (n == "AllowanceTotalAmount") {
            invoice.totals.allowance_total = opt_amt(child, n);
        } else if (n == "ChargeTotalAmount") {
            invoice.totals.charge_total = opt_amt(child, n);
        } else if (n == "PrepaidAmount") {
            invoice.totals.paid = opt_amt(child, n);
        } else if (n == "PayableRoundingAmount") {
            invoice.totals.rounding = opt_amt(child, n);
        } else if (n != "LineExtensionAmount" && n != "TaxExclusiveAmount" && n != "TaxInclusiveAmount" &&
                   n != "PayableAmount") {
            not_mapped("LegalMonetaryTotal", child);
        }
    }
    required_totals(xml::parent(element), element, invoice.totals);
}

}  // namespace belvarn_formats::ubl::read
