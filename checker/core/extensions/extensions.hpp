#pragma once
// Groups beyond EN 16931: ZUGFeRD / Factur-X advance payments and the XRechnung
// extension's sub invoice lines and third party payments.

#include "core/invoice/groups/groups.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace belvarn::extensions {

using invoice::Code;
using invoice::Date;
using invoice::DocumentReference;
using invoice::Identifier;
using invoice::InvoiceAmount;
using invoice::Quantity;

// BG-X-45
struct AdvancePayment {
    InvoiceAmount gross{};  // the amount paid in advance
    std::optional<Date> received_on{};
    std::vector<invoice::VatBreakdown> tax{};      // BG-X-46, one breakdown per category
    std::optional<DocumentReference> reference{};  // the invoice that documented the payment
    std::optional<Date> reference_date{};          // that invoice's issue date

    static constexpr std::string_view type_description = "struct AdvancePayment";

    friend bool operator==(const AdvancePayment&, const AdvancePayment&) = default;
};

struct SubLineQuantity {
    Quantity value{};
    std::optional<Code> unit_code{};

    static constexpr std::string_view type_description = "struct SubLineQuantity";

    friend bool operator==(const SubLineQuantity&, const SubLineQuantity&) = default;
};

// BG-DEX-01; sub lines nest to any depth
struct SubInvoiceLine {
    std::string id{};
    std::optional<std::string> note{};
    std::optional<Identifier> object_identifier{};
    std::optional<SubLineQuantity> quantity{};
    InvoiceAmount net_amount{};
    std::optional<DocumentReference> order_line_reference{};
    std::optional<std::string> accounting_reference{};
    std::optional<invoice::Period> period{};
    std::vector<invoice::LineAllowanceCharge> allowances{};
    std::vector<invoice::LineAllowanceCharge> charges{};
    invoice::Item item{};
    std::optional<invoice::LineVat> vat{};  // BG-DEX-06
    std::optional<invoice::PriceDetails> price{};
    std::vector<SubInvoiceLine> children{};

    static constexpr std::string_view type_description = "struct SubInvoiceLine";

    // The UBL reader reads a sub line as an invoice line and converts it: an empty
    // unit code becomes an absent one, vat and price become present, no children.
    static SubInvoiceLine from(invoice::InvoiceLine line);

    friend bool operator==(const SubInvoiceLine&, const SubInvoiceLine&) = default;
};

// BG-DEX-09
struct ThirdPartyPayment {
    std::optional<std::string> payment_type{};  // BT-DEX-001
    std::optional<InvoiceAmount> amount{};      // BT-DEX-002
    std::optional<std::string> description{};   // BT-DEX-003

    static constexpr std::string_view type_description = "struct ThirdPartyPayment";

    friend bool operator==(const ThirdPartyPayment&, const ThirdPartyPayment&) = default;
};

// The sub lines of one invoice line: its 0-based position in Invoice::lines, then the lines.
using SubLines = std::pair<std::size_t, std::vector<SubInvoiceLine>>;

struct Extensions {
    std::vector<AdvancePayment> advance_payments{};         // BG-X-45
    std::vector<SubLines> sub_invoice_lines{};              // BG-DEX-01, in the order the reader adds them
    std::vector<ThirdPartyPayment> third_party_payments{};  // BG-DEX-09

    static constexpr std::string_view type_description = "struct Extensions";

    friend bool operator==(const Extensions&, const Extensions&) = default;
};

// The groups present, in this order: "BG-X-45", "BG-DEX-01", "BG-DEX-09". The
// validation run decides EN-EXT-01 by it.
std::vector<std::string_view> populated(const Extensions& e);

// The sub lines of the first pair for the line index; empty when there is none.
std::span<const SubInvoiceLine> sub_lines(const Extensions& e, std::size_t line_index);

}  // namespace belvarn::extensions
