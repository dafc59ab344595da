#pragma once
// The business groups of the invoice model: plain values owned by their parent, no
// sharing, no back references. Nothing is checked on construction: texts stay as
// read (empty allowed), codes are not looked up; the rules report what is wrong.
// The invoice itself is in core/invoice/invoice.hpp, above these and the extension
// groups (core/extensions) made of them.
//
// Field order is part of the contract: the positional form of the invoice JSON
// follows it.
//
// Every record has a defaulted ==; in those holding a Percentage, Quantity or
// UnitPriceAmount it stays deleted until those value types compare.

#include "core/amount/amount.hpp"
#include "core/attachment/attachment.hpp"
#include "core/date/date.hpp"
#include "core/identifier/identifier.hpp"
#include "core/numeric/numeric.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace belvarn::invoice {

using amount::InvoiceAmount;
using amount::UnitPriceAmount;
using attachment::Attachment;
using date::Date;
using identifier::DocumentReference;
using identifier::Identifier;
using numeric::Percentage;
using numeric::Quantity;

// A code-list value (currency, country, unit, VAT category, type codes ...) held as
// text; the rules check it against the code lists.
using Code = std::string;

// The readers start from Invoice.
enum class DocumentKind : std::uint8_t { Invoice, CreditNote };
// The variant names, by index: what inspect shows and the invoice JSON writes.
inline constexpr std::string_view document_kind_names[] = {"Invoice", "CreditNote"};

// BG-1
struct InvoiceNote {
    std::optional<Code> subject_code{};  // BT-21
    std::optional<std::string> note{};   // BT-22

    static constexpr std::string_view type_description = "struct InvoiceNote";

    // the text as note, no subject code
    static InvoiceNote make(std::string note);

    friend bool operator==(const InvoiceNote&, const InvoiceNote&) = default;
};

// BG-3
struct PrecedingInvoice {
    DocumentReference reference{};     // BT-25
    std::optional<Date> issue_date{};  // BT-26

    static constexpr std::string_view type_description = "struct PrecedingInvoice";

    friend bool operator==(const PrecedingInvoice&, const PrecedingInvoice&) = default;
};

// seller BG-5, buyer BG-8, tax representative BG-12, deliver-to BG-15
struct PostalAddress {
    std::optional<std::string> line1{};        // BT-35 / BT-50 / BT-64 / BT-75
    std::optional<std::string> line2{};        // BT-36 / BT-51 / BT-65 / BT-76
    std::optional<std::string> line3{};        // BT-162 / BT-163 / BT-164 / BT-165
    std::optional<std::string> city{};         // BT-37 / BT-52 / BT-66 / BT-77
    std::optional<std::string> post_code{};    // BT-38 / BT-53 / BT-67 / BT-78
    std::optional<std::string> subdivision{};  // BT-39 / BT-54 / BT-68 / BT-79
    std::optional<Code> country{};             // BT-40 / BT-55 / BT-69 / BT-80

    static constexpr std::string_view type_description = "struct PostalAddress";

    friend bool operator==(const PostalAddress&, const PostalAddress&) = default;
};

// seller BG-6, buyer BG-9
struct Contact {
    std::optional<std::string> name{};   // BT-41 / BT-56
    std::optional<std::string> phone{};  // BT-42 / BT-57
    std::optional<std::string> email{};  // BT-43 / BT-58

    static constexpr std::string_view type_description = "struct Contact";

    friend bool operator==(const Contact&, const Contact&) = default;
};

// seller BG-4, buyer BG-7
struct Party {
    std::optional<std::string> name{};                          // BT-27 / BT-44
    std::optional<std::string> trading_name{};                  // BT-28 / BT-45
    std::vector<Identifier> identifiers{};                      // BT-29 / BT-46
    std::optional<Identifier> legal_registration{};             // BT-30 / BT-47
    std::optional<std::string> vat_identifier{};                // BT-31 / BT-48
    std::optional<std::string> tax_registration{};              // BT-32, seller only
    std::optional<std::string> additional_legal_information{};  // BT-33, seller only
    std::optional<Identifier> electronic_address{};             // BT-34 / BT-49
    PostalAddress address{};                                    // BG-5 / BG-8
    Contact contact{};                                          // BG-6 / BG-9, all parts may be absent

    static constexpr std::string_view type_description = "struct Party";

    friend bool operator==(const Party&, const Party&) = default;
};

// BG-10
struct Payee {
    std::optional<std::string> name{};               // BT-59
    std::optional<Identifier> identifier{};          // BT-60
    std::optional<Identifier> legal_registration{};  // BT-61

    static constexpr std::string_view type_description = "struct Payee";

    friend bool operator==(const Payee&, const Payee&) = default;
};

// BG-11
struct TaxRepresentative {
    std::optional<std::string> name{};            // BT-62
    std::optional<std::string> vat_identifier{};  // BT-63
    PostalAddress address{};                      // BG-12

    static constexpr std::string_view type_description = "struct TaxRepresentative";

    friend bool operator==(const TaxRepresentative&, const TaxRepresentative&) = default;
};

// BG-13
struct Delivery {
    std::optional<std::string> party_name{};  // BT-70
    std::optional<Identifier> location{};     // BT-71
    std::optional<Date> date{};               // BT-72 actual delivery date
    std::optional<PostalAddress> address{};   // BG-15 deliver to address

    static constexpr std::string_view type_description = "struct Delivery";

    friend bool operator==(const Delivery&, const Delivery&) = default;
};

// invoicing period BG-14 (BT-73, BT-74), line period BG-26 (BT-134, BT-135), sub line period
struct Period {
    std::optional<Date> start{};
    std::optional<Date> end{};

    static constexpr std::string_view type_description = "struct Period";

    friend bool operator==(const Period&, const Period&) = default;
};

// BG-17
struct CreditTransfer {
    std::optional<std::string> account_identifier{};   // BT-84
    std::optional<std::string> account_name{};         // BT-85
    std::optional<std::string> provider_identifier{};  // BT-86

    static constexpr std::string_view type_description = "struct CreditTransfer";

    friend bool operator==(const CreditTransfer&, const CreditTransfer&) = default;
};

// BG-18
struct PaymentCard {
    std::optional<std::string> primary_account_number{};  // BT-87
    std::optional<std::string> holder_name{};             // BT-88

    static constexpr std::string_view type_description = "struct PaymentCard";

    friend bool operator==(const PaymentCard&, const PaymentCard&) = default;
};

// BG-19
struct DirectDebit {
    std::optional<std::string> mandate_reference{};    // BT-89
    std::optional<std::string> creditor_identifier{};  // BT-90 bank assigned creditor identifier
    std::optional<std::string> debited_account{};      // BT-91

    static constexpr std::string_view type_description = "struct DirectDebit";

    friend bool operator==(const DirectDebit&, const DirectDebit&) = default;
};

// Exactly one of, by index: CreditTransfer (BG-17, repeatable), Card (BG-18),
// DirectDebit (BG-19).
using PaymentMeans = std::variant<std::vector<CreditTransfer>, PaymentCard, DirectDebit>;
inline constexpr std::string_view payment_means_names[] = {"CreditTransfer", "Card", "DirectDebit"};
static_assert(std::size(payment_means_names) == std::variant_size_v<PaymentMeans>);

// What a document's payment means carried: `PaymentInstructions::means` holds one kind,
// the readers drop the others, and the rules on mixed payment means look here.
struct MeansMet {
    bool credit_transfer = false;  // an account (BG-17)
    bool card = false;             // BG-18
    bool direct_debit = false;     // BT-89, BT-90 or BT-91
    bool institution = false;      // a payee's or payer's bank inside a payment means (CII)

    static constexpr std::string_view type_description = "struct MeansMet";

    friend bool operator==(const MeansMet&, const MeansMet&) = default;
};

// BG-16
struct PaymentInstructions {
    std::optional<Code> means_code{};                     // BT-81
    std::optional<std::string> means_text{};              // BT-82
    std::optional<std::string> remittance_information{};  // BT-83
    std::optional<PaymentMeans> means{};
    MeansMet met{};

    static constexpr std::string_view type_description = "struct PaymentInstructions";

    friend bool operator==(const PaymentInstructions&, const PaymentInstructions&) = default;
};

// VAT of a document allowance or charge, and a line's BG-30
struct LineVat {
    Code category{};                   // BT-95 / BT-102 / BT-151
    std::optional<Percentage> rate{};  // BT-96 / BT-103 / BT-152

    static constexpr std::string_view type_description = "struct LineVat";

    friend bool operator==(const LineVat&, const LineVat&) = default;
};

// allowance BG-20 / charge BG-21: which one follows only from the list it is in
struct DocumentAllowanceCharge {
    InvoiceAmount amount{};                      // BT-92 / BT-99
    std::optional<InvoiceAmount> base_amount{};  // BT-93 / BT-100
    std::optional<Percentage> percentage{};      // BT-94 / BT-101
    LineVat vat{};                               // BT-95, BT-96 / BT-102, BT-103
    std::optional<std::string> reason{};         // BT-97 / BT-104
    std::optional<Code> reason_code{};           // BT-98 / BT-105

    static constexpr std::string_view type_description = "struct DocumentAllowanceCharge";

    friend bool operator==(const DocumentAllowanceCharge&, const DocumentAllowanceCharge&) = default;
};

// BG-22
struct DocumentTotals {
    InvoiceAmount line_total{};                           // BT-106
    std::optional<InvoiceAmount> allowance_total{};       // BT-107
    std::optional<InvoiceAmount> charge_total{};          // BT-108
    InvoiceAmount taxable_total{};                        // BT-109
    std::optional<InvoiceAmount> vat_total{};             // BT-110
    std::optional<InvoiceAmount> vat_total_accounting{};  // BT-111
    InvoiceAmount gross_total{};                          // BT-112
    std::optional<InvoiceAmount> paid{};                  // BT-113
    std::optional<InvoiceAmount> rounding{};              // BT-114
    InvoiceAmount due{};                                  // BT-115

    static constexpr std::string_view type_description = "struct DocumentTotals";

    friend bool operator==(const DocumentTotals&, const DocumentTotals&) = default;
};

// BG-23
struct VatBreakdown {
    InvoiceAmount taxable_amount{};                 // BT-116
    InvoiceAmount tax_amount{};                     // BT-117
    Code category{};                                // BT-118
    std::optional<Percentage> rate{};               // BT-119
    std::optional<std::string> exemption_reason{};  // BT-120
    std::optional<Code> exemption_reason_code{};    // BT-121

    static constexpr std::string_view type_description = "struct VatBreakdown";

    friend bool operator==(const VatBreakdown&, const VatBreakdown&) = default;
};

// BG-24
struct SupportingDocument {
    DocumentReference reference{};             // BT-122
    std::optional<std::string> description{};  // BT-123
    std::optional<std::string> uri{};          // BT-124 external document location
    std::optional<Attachment> attachment{};    // BT-125 with its mime code and filename

    static constexpr std::string_view type_description = "struct SupportingDocument";

    friend bool operator==(const SupportingDocument&, const SupportingDocument&) = default;
};

// allowance BG-27 / charge BG-28; no VAT information of its own
struct LineAllowanceCharge {
    InvoiceAmount amount{};                      // BT-136 / BT-141
    std::optional<InvoiceAmount> base_amount{};  // BT-137 / BT-142
    std::optional<Percentage> percentage{};      // BT-138 / BT-143
    std::optional<std::string> reason{};         // BT-139 / BT-144
    std::optional<Code> reason_code{};           // BT-140 / BT-145

    static constexpr std::string_view type_description = "struct LineAllowanceCharge";

    friend bool operator==(const LineAllowanceCharge&, const LineAllowanceCharge&) = default;
};

// BG-29
struct PriceDetails {
    UnitPriceAmount net_price{};                      // BT-146
    std::optional<UnitPriceAmount> price_discount{};  // BT-147
    std::optional<UnitPriceAmount> gross_price{};     // BT-148
    std::optional<Quantity> base_quantity{};          // BT-149
    std::optional<Code> base_quantity_code{};         // BT-150

    static constexpr std::string_view type_description = "struct PriceDetails";

    friend bool operator==(const PriceDetails&, const PriceDetails&) = default;
};

// BG-32
struct ItemAttribute {
    std::optional<std::string> name{};   // BT-160
    std::optional<std::string> value{};  // BT-161

    static constexpr std::string_view type_description = "struct ItemAttribute";

    friend bool operator==(const ItemAttribute&, const ItemAttribute&) = default;
};

// BG-31
struct Item {
    std::optional<std::string> name{};                     // BT-153
    std::optional<std::string> description{};              // BT-154
    std::optional<std::string> seller_identifier{};        // BT-155
    std::optional<std::string> buyer_identifier{};         // BT-156
    std::optional<Identifier> standard_identifier{};       // BT-157
    std::vector<Identifier> classification_identifiers{};  // BT-158 with BT-158-1, BT-158-2
    std::optional<Code> origin_country{};                  // BT-159
    std::vector<ItemAttribute> attributes{};               // BG-32

    static constexpr std::string_view type_description = "struct Item";

    friend bool operator==(const Item&, const Item&) = default;
};

// BG-25
struct InvoiceLine {
    std::string id{};                                         // BT-126
    std::optional<std::string> note{};                        // BT-127
    std::optional<DocumentReference> order_line_reference{};  // BT-132
    std::optional<std::string> accounting_reference{};        // BT-133
    std::optional<Identifier> object_identifier{};            // BT-128
    Quantity quantity{};                                      // BT-129
    Code unit_code{};                                         // BT-130
    InvoiceAmount net_amount{};                               // BT-131
    std::optional<Period> period{};                           // BG-26
    std::vector<LineAllowanceCharge> allowances{};            // BG-27
    std::vector<LineAllowanceCharge> charges{};               // BG-28
    PriceDetails price{};                                     // BG-29
    LineVat vat{};                                            // BG-30
    Item item{};                                              // BG-31
    // Document references the line carried beside BT-128 (type 130 only): not terms of
    // EN 16931, and not read, but counted for the rules that forbid them.
    std::size_t other_references = 0;

    static constexpr std::string_view type_description = "struct InvoiceLine";

    friend bool operator==(const InvoiceLine&, const InvoiceLine&) = default;
};

}  // namespace belvarn::invoice
