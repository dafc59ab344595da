#pragma once
// Test-only: the sample invoice made a Peppol BIS 3 invoice (its specification
// identifier and billing process, electronic addresses under Peppol schemes).

#include "core/validation/rules/testing/sample_invoice.hpp"

namespace belvarn::validation::rules::peppol::testing {

using rules::testing::amt;
using rules::testing::day;
using rules::testing::dec;

inline invoice::Invoice peppol_invoice() {
    invoice::Invoice inv = rules::testing::sample_invoice();
    inv.specification_id = "urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0";
    inv.business_process = "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0";
    inv.seller.electronic_address = identifier::Identifier{.content = "DE123456789", .scheme = "9930"};
    inv.buyer.electronic_address = identifier::Identifier{.content = "4000001000005", .scheme = "0088"};
    return inv;
}

}  // namespace belvarn::validation::rules::peppol::testing
