// Payment instructions, document allowances and charges, and prepaid payments.

#include "formats/ubl/read/read.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

namespace belvarn_formats::ubl::read {
namespace {

using namespace belvarn::invoice;

// The reasons, the first of each; the other children are values read after the walk.
constexpr record::Leaf<DocumentAllowanceCharge> allowance_leaves[] = {
    {.element = "AllowanceChargeReason", .member = &DocumentAllowanceCharge::reason},
    {.element = "AllowanceChargeReasonCode", .member = &DocumentAllowanceCharge::reason_code},
};
// Children that allowance() must not report as unmapped. The amounts and the factor are read by
// name after the walk, ChargeIndicator is read by the caller, and TaxScheme passes with no value
// taken here.
constexpr std::array<std::string_view, 5> allowance_values{
    "Amount", "BaseAmount", "ChargeIndicator", "MultiplierFactorNumeric", "TaxScheme",
};
static_assert(std::ranges::is_sorted(allowance_values));  // binary_search relies on it

// What the payment instructions hold once however many cac:PaymentMeans there are: a
// further value is not read, and reported when it differs or when the rule counts
// the elements themselves.
struct Once {
    // A pointer to member lets one loop in payment_means compare the same field of the held and
    // the found instructions.
    std::optional<std::string> PaymentInstructions::*member;
    std::string_view path;
    std::string_view what;
    std::string_view term;
    std::string_view rule;
    bool counted = false;  // an equal repeat breaks the rule too
};

// The @name row is the counted one: a second Transfer is reported although it equals the first,
// whereas a second code 30 passes.
constexpr Once once_per_invoice[] = {
    {.member = &PaymentInstructions::means_code,
     .path = "Invoice/PaymentMeans/PaymentMeansCode",
     .what = "a further, different payment means code",
     .term = "BT-81",
     .rule = "UBL-SR-47"},
    {.member = &PaymentInstructions::means_text,
     .path = "Invoice/PaymentMeans/PaymentMeansCode/@name",
     .what = "a further payment means text",
     .term = "BT-82",
     .rule = "UBL-SR-46",
     .counted = true},
    {.member = &PaymentInstructions::remittance_information,
     .path = "Invoice/PaymentMeans/PaymentID",
     .what = "a further, different payment identifier",
     .term = "BT-83",
     .rule = "UBL-SR-44"},
};

// What either payment means carried.
void merge_met(MeansMet& held, const MeansMet& found) {
    held.credit_transfer = held.credit_transfer || found.credit_transfer;
    held.card = held.card || found.card;
    held.direct_debit = held.direct_debit || found.direct_debit;
    held.institution = held.institution || found.institution;
}

}  // namespace

// Reads this element alone into found, then either stores found as the invoice's instructions or
// merges it into those already held. Held values win; a later element adds what is still empty and
// further credit transfer accounts.
void Reader::payment_means(Invoice& invoice, Node element) {
    PaymentInstructions found;
    const Node code = xml::kid(element, "PaymentMeansCode");
    found.means_code = xml::text(code);
    if (const auto name = xml::attribute(code, "name")) found.means_text = std::string(*name);
    found.remittance_information = xml::child_text(element, "PaymentID");

    std::optional<PaymentMeans>& kind = found.means;
    for (const Node child : xml::kids(element)) {
        const std::string_view n = xml::name(child);
        if (n == "PayeeFinancialAccount") {
            // Set before the kind is checked, here and in the next two branches, so met also
            // records an account, card or mandate that is then refused.
            found.met.credit_transfer = true;
            CreditTransfer account{
                .account_identifier = xml::child_text(child, "ID"),
                .account_name = xml::child_text(child, "Name"),
                .provider_identifier = xml::child_text(xml::kid(child, "FinancialInstitutionBranch"), "ID"),
            };
            // kind has room for one alternative. The first account starts the list and later ones
            // join it; beside a card or mandate the account is reported and dropped.
            if (!kind) {
                kind = std::vector<CreditTransfer>{std::move(account)};
            } else if (auto* transfers = std::get_if<std::vector<CreditTransfer>>(&*kind)) {
                transfers->push_back(std::move(account));
            } else {
                record.not_held("PaymentMeans/PayeeFinancialAccount",
                                "an account beside a card or mandate; BG-16 holds one kind");
            }
        } else if (n == "CardAccount") {
            found.met.card = true;
            if (kind) {
                record.not_held("PaymentMeans/CardAccount",
                                "a card beside another payment means; BG-16 holds one kind");
            } else {
                kind = PaymentCard{
                    .primary_account_number = xml::child_text(child, "PrimaryAccountNumberID"),
                    .holder_name = xml::child_text(child, "HolderName"),
                };
            }
        } else if (n == "PaymentMandate") {
            found.met.direct_debit = true;
            if (kind) {
                record.not_held("PaymentMeans/PaymentMandate",
                                "a mandate beside another payment means; BG-16 holds one kind");
            } else {
                // The mandate branch leaves the creditor identifier empty; in the finished invoice
                // it comes from the seller's identifier with scheme SEPA.
                kind = DirectDebit{
                    .mandate_reference = xml::child_text(child, "ID"),
                    .creditor_identifier = std::nullopt,
                    .debited_account = xml::child_text(xml::kid(child, "PayerFinancialAccount"), "ID"),
                };
            }
        } else if (n == "PaymentDueDate") {
            // A credit note has no cbc:DueDate; CEN binds BT-9 to this element there.
            if (invoice.kind == belvarn::invoice::DocumentKind::CreditNote && !invoice.due_date &&
                child == xml::kid(element, "PaymentDueDate")) {
                // date() is given the parent and a name, so calling it again for a second sibling
                // would repeat the same read and any entry it made. Across several means the first
                // date stays: after 2024-04-30, a later 2024-06-30 is passed over. When the first
                // is malformed, a later means can still supply one.
                invoice.due_date = date(element, "PaymentDueDate");
            }
        } else if (n != "PaymentMeansCode" && n != "PaymentID" && n != "InstructionNote") {
            record.not_mapped("PaymentMeans", child);
        }
    }

    if (!invoice.payment) {
        invoice.payment = std::move(found);
        return;
    }
    PaymentInstructions& held = *invoice.payment;
    merge_met(held.met, found.met);
    for (const Once& once : once_per_invoice) {
        // An empty field takes what is offered, which may be empty too. With both present, 58
        // after 30 is reported and 30 stays. The comparison is with the held value, so 30, 58, 30,
        // 58 gives two entries.
        std::optional<std::string>& kept = held.*once.member;
        std::optional<std::string>& offered = found.*once.member;
        if (!kept) {
            kept = std::move(offered);
        } else if (offered && (once.counted || *offered != *kept)) {
            record.differs(once.path, once.what, *kept, once.term, *offered, once.rule);
        }
    }
    // The single values are merged by now, so a means without account, card or mandate has nothing
    // more to add.
    if (!found.means) return;
    if (!held.means) {
        held.means = std::move(found.means);
        return;
    }
    // get_if gives null when the variant holds another alternative, so the lists are joined just
    // when both sides are credit transfers, in document order. Otherwise the held means stays and
    // the entry below is made.
    auto* into = std::get_if<std::vector<CreditTransfer>>(&*held.means);
    auto* from = std::get_if<std::vector<CreditTransfer>>(&*found.means);
    if (into != nullptr && from != nullptr) {
        for (CreditTransfer& t : *from) into->push_back(std::move(t));
        return;
    }
    record.not_held("Invoice/PaymentMeans", "a further payment means of a different kind; BG-16 holds one kind");
}

belvarn::invoice::DocumentAllowanceCharge Reader::allowance(Node element, bool charge, std::size_t index) {
    // index is the zero-based place in the list of charges or of allowances, so the first
    // allowance is reported under BG-20[0].
    const std::string group = std::string(charge ? "BG-21[" : "BG-20[") + std::to_string(index) + "]";
    const Term code_term{.group = group, .id = charge ? "BT-102" : "BT-95"};
    const Term rate_term{.group = group, .id = charge ? "BT-103" : "BT-96"};
    // Reading goes on after this entry, with vat left at its default.
    if (!xml::kid(element, "TaxCategory")) record.missing_at(xml::path_of(element), code_term, "the VAT category code");

    belvarn::invoice::DocumentAllowanceCharge out;
    for (const Node child : xml::kids(element)) {
        const std::string_view n = xml::name(child);
        if (n == "TaxCategory") {
            // This assigns each time, so with several TaxCategory elements the last one counts.
            out.vat = tax_category(child, code_term, rate_term).vat();
        } else if (!record::listed(allowance_leaves, n) && !std::ranges::binary_search(allowance_values, n)) {
            record.not_mapped("AllowanceCharge", child);
        }
    }
    out.amount =
        record::required_amount(record, element, "Amount", Term{.group = group, .id = charge ? "BT-99" : "BT-92"},
                                charge ? "the charge amount" : "the allowance amount")
            .value_or(InvoiceAmount{});
    out.base_amount =
        record::amount(record, element, "BaseAmount", Term{.group = group, .id = charge ? "BT-100" : "BT-93"});
    if (const auto p = record::decimal(record, element, "MultiplierFactorNumeric",
                                       Term{.group = group, .id = charge ? "BT-101" : "BT-94"})) {
        out.percentage = belvarn::numeric::Percentage{*p};
    }
    record::read_first(element, allowance_leaves, out);
    return out;
}

void Reader::document_allowance_charge(Invoice& invoice, Node element) {
    const bool charge = charge_indicator(element, "AllowanceCharge");
    auto& list = charge ? invoice.charges : invoice.allowances;
    // The argument is evaluated before push_back grows the list, so size() is the index the new
    // element will get. Charges and allowances are numbered apart.
    list.push_back(allowance(element, charge, list.size()));
}

// Adds a payment for each element, even when the amount cannot be used and stays empty. Children
// other than the three read here are passed over without an entry.
void Reader::prepaid_payment(Invoice& invoice, Node element) {
    invoice.extensions.third_party_payments.push_back(belvarn::extensions::ThirdPartyPayment{
        .payment_type = xml::child_text(element, "ID"),
        .amount = record::amount(record, element, "PaidAmount", Term{.group = "BG-DEX-09", .id = "BT-DEX-002"}),
        .description = xml::child_text(element, "InstructionID"),
    });
}

}  // namespace belvarn_formats::ubl::read
