#pragma once
// The semantic invoice of EN 16931-1: every business term and group the checker
// understands, whatever syntax it arrived in. A tree of plain values that copies
// whole (the writers copy a validated invoice before changing its BT-24).

#include "core/codes/codes.hpp"
#include "core/extensions/extensions.hpp"
#include "core/invoice/groups/groups.hpp"
#include "core/json/json.hpp"
#include "core/memory/large_pages.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn::invoice {

struct Invoice {
    DocumentKind kind = DocumentKind::Invoice;
    std::optional<std::string> specification_id{};                  // BT-24
    std::optional<std::string> business_process{};                  // BT-23
    std::optional<std::string> number{};                            // BT-1
    std::optional<Date> issue_date{};                               // BT-2
    std::optional<Code> type_code{};                                // BT-3
    std::optional<Code> currency{};                                 // BT-5
    std::optional<Code> vat_accounting_currency{};                  // BT-6
    std::optional<Date> vat_point_date{};                           // BT-7
    std::optional<Code> vat_point_date_code{};                      // BT-8
    std::optional<Date> due_date{};                                 // BT-9
    std::optional<std::string> buyer_reference{};                   // BT-10
    std::optional<DocumentReference> project_reference{};           // BT-11
    std::optional<DocumentReference> contract_reference{};          // BT-12
    std::optional<DocumentReference> purchase_order_reference{};    // BT-13
    std::optional<DocumentReference> sales_order_reference{};       // BT-14
    std::optional<DocumentReference> receiving_advice_reference{};  // BT-15
    std::optional<DocumentReference> despatch_advice_reference{};   // BT-16
    std::optional<DocumentReference> tender_reference{};            // BT-17
    std::optional<Identifier> object_identifier{};                  // BT-18
    std::optional<std::string> accounting_reference{};              // BT-19
    std::optional<std::string> payment_terms{};                     // BT-20
    std::vector<InvoiceNote> notes{};                               // BG-1
    std::vector<PrecedingInvoice> preceding_invoices{};             // BG-3
    Party seller{};                                                 // BG-4
    Party buyer{};                                                  // BG-7
    std::optional<Payee> payee{};                                   // BG-10
    std::optional<TaxRepresentative> tax_representative{};          // BG-11
    std::optional<Delivery> delivery{};                             // BG-13
    std::optional<Period> invoicing_period{};                       // BG-14
    std::optional<PaymentInstructions> payment{};                   // BG-16
    std::vector<DocumentAllowanceCharge> allowances{};              // BG-20
    std::vector<DocumentAllowanceCharge> charges{};                 // BG-21
    std::vector<VatBreakdown> vat_breakdown{};                      // BG-23
    std::vector<SupportingDocument> attachments{};                  // BG-24
    std::vector<InvoiceLine, belvarn::memory::LargePages<InvoiceLine>> lines{};  // BG-25
    DocumentTotals totals{};                                        // BG-22
    extensions::Extensions extensions{};                            // beyond EN 16931, may be empty

    // the JSON body
    static constexpr std::string_view type_description = "struct Invoice";

    // Reads the invoice JSON envelope {"belvarn": "0.10", "invoice": body} in one pass:
    // the whole invoice, or the first fault with its line and column.
    static std::expected<Invoice, belvarn::json::Error> deserialize(std::string_view bytes);
    // The envelope as a value tree: {"belvarn": "0.10", "invoice": body}, every object's
    // keys in byte order, every key written (absent values null) but an Identifier's
    // absent scheme and scheme version. The tree owns its texts.
    static std::expected<belvarn::json::Value, belvarn::json::Error> serialize(const Invoice& invoice);

    friend bool operator==(const Invoice&, const Invoice&) = default;
};

// The VAT categories named by the lines, the document allowances and charges and the
// VAT breakdown, in category order without repeats; codes that name none are skipped.
std::vector<codes::VatCategory> categories_used(const Invoice& invoice);

// The invoice JSON envelope: {"belvarn": version, "invoice": body}.
inline constexpr std::string_view envelope_version = "0.10";
inline constexpr std::string_view envelope_description = R"(an Invoice envelope {"belvarn": "0.10", "invoice": …})";

namespace json {

// An invoice seen as the envelope's body: what diff compares.
struct Out {
    const Invoice& invoice;
    // Lines written as null, by index: a comparison that already knows two lines equal
    // need not build their trees. Empty: every line is written.
    std::span<const bool> lines_as_null{};
};
// The body alone as a value tree.
std::expected<belvarn::json::Value, belvarn::json::Error> serialize(Out out);

// What stands where in the body's value tree, read off the key tables the reader and the
// writer share: a comparison tells a decimal (equal by value) from a text (equal byte for
// byte) by its field, whatever the text looks like. `value` is a decimal in a sub-line
// quantity but text in an item attribute.
struct Shape {
    enum class Kind : std::uint8_t {
        plain,    // texts, dates, codes, numbers: as written
        decimal,  // amounts, quantities, percentages, prices
        list,     // an array of like elements
        record,   // an object of named fields
        tuple,    // an array with one shape per position
    };
    using Of = const Shape& (*)();  // a function, as records nest in themselves
    struct Field {
        std::string_view name;
        Of shape = nullptr;
    };
    Kind kind = Kind::plain;
    std::span<const Field> fields{};  // record
    std::span<const Of> elements{};   // list: the one of every element; tuple: one per position
};
// The shape of a record's field; nullptr when there is no such field.
const Shape* field(const Shape& record, std::string_view name);
// The shape of an array's element: a list's for every index, a tuple's by position;
// nullptr otherwise.
const Shape* element(const Shape& array, std::size_t index);
// The body as serialize(Out) writes it.
const Shape& body_shape();

}  // namespace json

}  // namespace belvarn::invoice
