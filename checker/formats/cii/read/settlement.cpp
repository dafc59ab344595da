// The header settlement: currencies, VAT point date, payee, payment instructions, VAT
// breakdown, invoicing period, document allowances and charges, payment terms,
// preceding invoices and the document totals.

#include "core/text/text.hpp"
#include "formats/cii/read/read.hpp"
#include "formats/cii/vat_point_date.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace belvarn_formats::cii::read {
namespace {

using namespace belvarn::invoice;
using belvarn::amount::InvoiceAmount;
using report::Kind;

// The three group names are handed to `not_mapped` as the parent of a child the walk does not
// know; `dispatch` and the entry paths spell the same names out, so a change here has to be made
// there too.
constexpr std::string_view settlement_group = "ApplicableHeaderTradeSettlement";
constexpr std::string_view means_group = "SpecifiedTradeSettlementPaymentMeans";
constexpr std::string_view summation_group = "SpecifiedTradeSettlementHeaderMonetarySummation";
// Ending of the `not_held` messages: `payment.means` holds a list of accounts, a card or a direct
// debit, so whichever kind comes first in the document shuts the others out.
constexpr std::string_view one_kind = "; BG-16 holds one kind";

// XPath's normalize-space: CEN compares payment means texts this way.
std::string normalised(std::string_view s) {
    std::string out;
    // A run of whitespace only sets `gap`; the space itself is written when the next visible
    // character arrives. Leading whitespace leaves `gap` false because `out` is still empty, and
    // trailing whitespace is never written, so "  a \n b " becomes "a b".
    bool gap = false;
    for (const char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            gap = !out.empty();
            continue;
        }
        if (gap) out += ' ';
        gap = false;
        out += c;
    }
    return out;
}

// An IBAN wins over a proprietary number when the account carries both; the proprietary one is
// then dropped without an entry. Used for the payee's accounts and for the debited account alike.
std::optional<std::string> account_identifier(Node account) {
    if (auto iban = xml::child_text(account, "IBANID")) return iban;
    return xml::child_text(account, "ProprietaryID");
}

// Keeps an absent rate absent, so that it stays distinct from a rate of 0.
std::optional<Percentage> percentage(std::optional<belvarn::numeric::Decimal> d) {
    if (!d) return std::nullopt;
    return Percentage{*d};
}

// What the walk gathers before it lands in the invoice.
struct Walk {
    // Both references must outlive the walk, which holds for the single `Reader::settlement` call
    // that creates it.
    Reader& reader;
    Invoice& invoice;

    // Filled piece by piece from several sibling elements and moved into the invoice only once all
    // children have been walked.
    PaymentInstructions payment{};
    std::optional<std::string> mandate{};   // BT-89
    std::optional<std::string> creditor{};  // BT-90
    // Set by a PaymentReference or a payment means element, even one without content; without it,
    // a mandate or a creditor, the invoice gets no payment instructions at all.
    bool payment_seen = false;
    bool totals_seen = false;
    // The code as CII writes it, kept even when it has no counterpart in the model, so that later
    // codes are compared with the source and not with the mapped value.
    std::optional<std::string> first_point_date_code{};
    // the payment means type code and text that were read, spaces normalised: a
    // different later one breaks CII-SR-467 / CII-SR-468
    std::optional<std::string> first_means_code{};
    std::optional<std::string> first_means_text{};
    // the text of the tax total read as BT-110: BR-CO-15 allows one in the invoice currency
    std::optional<std::string> first_vat_total{};

    void dispatch(Node child);
    void trade_tax(Node tax);
    void preceding_invoice(Node document);
    void payment_terms(Node terms);
    void allowance_charge(Node element);
    void logistics_charge(Node element);
    void payment_means(Node means);
    void means_code(Node code);
    void means_text(Node information);
    void totals(Node summation);
    void count_tax_totals(Node summation);
    void tax_total(Node amount, DocumentTotals& totals);
    void merge_mandate();

    void differs(std::string_view path, std::string_view what, std::string_view first, std::string_view term,
                 std::string_view value, std::string_view rule) {
        reader.record.differs(path, what, first, term, value, rule);
    }
};

using record::Form;
using record::Leaf;

constexpr Leaf<Invoice> settlement_leaves[] = {
    {.element = "InvoiceCurrencyCode", .member = &Invoice::currency, .form = Form::code},
    {.element = "TaxCurrencyCode", .member = &Invoice::vat_accounting_currency, .form = Form::code},
    {.element = "ReceivableSpecifiedTradeAccountingAccount", .member = &Invoice::accounting_reference, .inner = "ID"},
};

// The header totals, in the order of record::totals.
constexpr record::TotalNames total_names{
    "LineTotalAmount",  "AllowanceTotalAmount", "ChargeTotalAmount", "TaxBasisTotalAmount",
    "GrandTotalAmount", "TotalPrepaidAmount",   "RoundingAmount",    "DuePayableAmount",
};

// Sends one child of the settlement to its reader. Children are taken in document order and
// several readers use what earlier ones stored: `tax_total` compares with the currencies read so
// far, and the entry indexes come from the current list lengths.
void Walk::dispatch(Node child) {
    const std::string_view name = xml::name(child);
    // The table takes the plain leaves first; a child it handles never reaches the name chain
    // below, nor the `not_mapped` at its end.
    if (record::read_leaf(settlement_leaves, child, invoice)) return;
    if (name == "CreditorReferenceID") {
        // Only held here: whether it can be stored depends on the payment means, which may come
        // later, so `merge_mandate` places it after the walk.
        creditor = xml::text(child);
    } else if (name == "PaymentReference") {
        payment.remittance_information = xml::text(child);
        payment_seen = true;
    } else if (name == "PayeeTradeParty") {
        Payee payee{.name = xml::child_text(child, "Name")};
        // GlobalID is preferred and ID is the fallback; only one of the two becomes the
        // identifier, and with neither it stays unset.
        Node id = xml::kid(child, "GlobalID");
        if (!id) id = xml::kid(child, "ID");
        if (id) payee.identifier = identifier(id);
        if (const Node legal = xml::kid(xml::kid(child, "SpecifiedLegalOrganization"), "ID")) {
            payee.legal_registration = identifier(legal);
        }
        invoice.payee = std::move(payee);
    } else if (name == "ApplicableTradeTax") {
        trade_tax(child);
    } else if (name == "BillingSpecifiedPeriod") {
        // present whenever the element is, even with both dates absent
        invoice.invoicing_period =
            Period{.start = reader.date(child, "StartDateTime"), .end = reader.date(child, "EndDateTime")};
    } else if (name == "InvoiceReferencedDocument") {
        preceding_invoice(child);
    } else if (name == "SpecifiedTradePaymentTerms") {
        payment_terms(child);
    } else if (name == "SpecifiedTradeAllowanceCharge") {
        allowance_charge(child);
    } else if (name == "SpecifiedLogisticsServiceCharge") {
        logistics_charge(child);
    } else if (name == "SpecifiedTradeSettlementPaymentMeans") {
        payment_means(child);
    } else if (name == "SpecifiedTradeSettlementHeaderMonetarySummation") {
        totals(child);
    } else {
        reader.record.not_mapped(settlement_group, child);
    }
}

void Walk::trade_tax(Node tax) {
    // The model has one VAT point date while CII repeats it per tax element, so the first date
    // that reads is kept and later elements are not asked for theirs.
    if (!invoice.vat_point_date) invoice.vat_point_date = reader.date(tax, "TaxPointDate");

    if (const auto code = xml::child_text(tax, "DueDateTypeCode")) {
        // The first code decides: 5 followed by 5 is silent, while 5 followed by 29 keeps the
        // first and reports the second under CII-SR-462. If the first code cannot be mapped, it
        // still is the one compared with, and a later valid code is reported as different instead
        // of being stored.
        if (!first_point_date_code) {
            first_point_date_code = *code;
            if (const auto mapped = vat_point_date_code_from_cii(*code)) {
                invoice.vat_point_date_code = std::string(*mapped);
            } else {
                reader.record.entries.push_back(
                    Entry::make(Kind::malformed, "ApplicableTradeTax/DueDateTypeCode",
                                "not a CII VAT point date code (5, 29 or 72, UNTDID 2475)")
                        .with_term("BT-8")
                        .with_value(*code)
                        .with_hint("CII spells the model's 3, 35 and 432 as 5, 29 and 72 — the same three meanings"));
            }
        } else if (*code != *first_point_date_code) {
            differs("ApplicableHeaderTradeSettlement/ApplicableTradeTax/DueDateTypeCode",
                    "a second, different VAT point date code", *first_point_date_code, "BT-8", *code, "CII-SR-462");
        }
    }

    // Taken before the row is pushed, so the index in the entries equals the row's place in the
    // model: the second ApplicableTradeTax reports under BG-23[1].
    const std::string group = indexed("BG-23", invoice.vat_breakdown.size());
    VatBreakdown breakdown{};
    // A missing or unreadable amount is replaced by a default `InvoiceAmount`, so the row is still
    // added and later rows keep their indexes. The same holds for the tax amount below.
    breakdown.taxable_amount = record::required_amount(reader.record, tax, "BasisAmount", Term{group, "BT-116"},
                                                       "the VAT category taxable amount")
                                   .value_or(InvoiceAmount{});
    breakdown.tax_amount = record::required_amount(reader.record, tax, "CalculatedAmount", Term{group, "BT-117"},
                                                   "the VAT category tax amount")
                               .value_or(InvoiceAmount{});
    reader.say_non_vat(tax, Term{group, "BT-118"});
    breakdown.category = reader.required_code(tax, Term{group, "BT-118"});
    // Read with `decimal` and not as a required value, since a category may come without a rate;
    // the member then stays empty.
    breakdown.rate = percentage(record::decimal(reader.record, tax, "RateApplicablePercent", Term{group, "BT-119"}));
    breakdown.exemption_reason = xml::child_text(tax, "ExemptionReason");
    breakdown.exemption_reason_code = xml::child_text(tax, "ExemptionReasonCode");
    invoice.vat_breakdown.push_back(std::move(breakdown));
}

// The row is added even without a reference, so that its date is kept and the BG-3 index of the
// next document still matches the list length.
void Walk::preceding_invoice(Node document) {
    PrecedingInvoice preceding{};
    if (auto reference = xml::child_text(document, "IssuerAssignedID")) {
        preceding.reference = std::move(*reference);
    } else {
        const std::string term = indexed("BG-3", invoice.preceding_invoices.size()) + "/BT-25";
        reader.record.missing_at(xml::path_of(document), Term{"", term}, "the preceding invoice reference");
    }
    preceding.issue_date = reader.date(document, "FormattedIssueDateTime");
    invoice.preceding_invoices.push_back(std::move(preceding));
}

void Walk::payment_terms(Node terms) {
    // every further payment-terms element replaces all three, also with nothing
    invoice.payment_terms = xml::raw_text(xml::kid(terms, "Description"));
    invoice.due_date = reader.date(terms, "DueDateDateTime");
    // Not written to the invoice yet: `merge_mandate` places it once the payment means are known.
    // As this assignment also clears, only the last payment-terms element decides whether there is
    // a mandate.
    mandate = xml::child_text(terms, "DirectDebitMandateID");
}

// One CII element serves both lists; the indicator picks the target list, the group and every BT
// number together, so these choices must stay in step. Each list has its own count: after two
// allowances, the first charge still reports as BG-21[0].
void Walk::allowance_charge(Node element) {
    const bool charge = reader.is_charge(element, "SpecifiedTradeAllowanceCharge");
    auto& list = charge ? invoice.charges : invoice.allowances;
    const std::string group = indexed(charge ? "BG-21" : "BG-20", list.size());
    DocumentAllowanceCharge row{};
    row.vat = reader.required_trade_tax(element, "CategoryTradeTax", Term{group, charge ? "BT-102" : "BT-95"},
                                        Term{group, charge ? "BT-103" : "BT-96"});
    // As in the VAT breakdown, a default amount stands in for one that cannot be read, which keeps
    // the row and its index.
    row.amount =
        record::required_amount(reader.record, element, "ActualAmount", Term{group, charge ? "BT-99" : "BT-92"},
                                charge ? "the charge amount" : "the allowance amount")
            .value_or(InvoiceAmount{});
    row.base_amount = reader.amount(element, "BasisAmount", Term{group, charge ? "BT-100" : "BT-93"});
    row.percentage = percentage(
        record::decimal(reader.record, element, "CalculationPercent", Term{group, charge ? "BT-101" : "BT-94"}));
    row.reason = xml::child_text(element, "Reason");
    row.reason_code = xml::child_text(element, "ReasonCode");
    list.push_back(std::move(row));
}

// Needs `invoice.specification_id` to be set before `Reader::settlement` runs; without it, every
// logistics charge is taken as outside the core and reported.
void Walk::logistics_charge(Node element) {
    const auto& spec = invoice.specification_id;
    // Either spelling of the marker, between hashes or between colons, is enough, anywhere in the
    // identifier.
    const bool extension =
        spec && (spec->find("#conformant#") != std::string::npos || spec->find(":conformant:") != std::string::npos);
    if (!extension) {
        reader.record.entries.push_back(Entry::make(Kind::unmapped,
                                                    "ApplicableHeaderTradeSettlement/SpecifiedLogisticsServiceCharge",
                                                    "a logistics service charge, which the core does not count")
                                            .with_rule("CII-SR-396")
                                            .with_hint("declare the extension in BT-24 (`#conformant#`), or send the "
                                                       "charge as a document-level charge (BG-21)"));
        // The charge is left out of `invoice.charges`, so its amount appears only as this entry.
        return;
    }
    // Logistics charges go into the same list as document-level charges and share their numbering:
    // after one ordinary charge, the first logistics charge is BG-21[1].
    const std::string group = indexed("BG-21", invoice.charges.size());
    DocumentAllowanceCharge row{};
    row.vat = reader.required_trade_tax(element, "AppliedTradeTax", Term{group, "BT-102"}, Term{group, "BT-103"});
    row.amount =
        record::required_amount(reader.record, element, "AppliedAmount", Term{group, "BT-99"}, "the charge amount")
            .value_or(InvoiceAmount{});
    row.reason = xml::child_text(element, "Description");
    invoice.charges.push_back(std::move(row));
}

// The first code is stored as written and compared in normalised form, so " 58 " and "58" agree.
// An empty first TypeCode counts as the first: it stores "", and a later "58" is then reported as
// different.
void Walk::means_code(Node code) {
    const std::string text = xml::text(code).value_or("");
    if (!payment.means_code) {
        payment.means_code = text;
        first_means_code = normalised(text);
    } else if (normalised(text) != *first_means_code) {
        differs("ApplicableHeaderTradeSettlement/SpecifiedTradeSettlementPaymentMeans/TypeCode",
                "a second, different payment means type code", *payment.means_code, "BT-81", text, "CII-SR-467");
    }
}

void Walk::means_text(Node information) {
    const auto text = xml::text(information);
    // `first_means_text` is set together with `payment.means_text`, which is what makes the
    // dereference in the last branch valid. Once a text is held, a later empty element compares as
    // "" and is reported as different.
    if (!payment.means_text) {
        // an empty one is not read, so a later one can still set it
        if (text) {
            payment.means_text = text;
            first_means_text = normalised(*text);
        }
    } else if (normalised(text.value_or("")) != *first_means_text) {
        differs("ApplicableHeaderTradeSettlement/SpecifiedTradeSettlementPaymentMeans/Information",
                "a second, different payment means text", *payment.means_text, "BT-82", text.value_or(""),
                "CII-SR-468");
    }
}

// Runs once per payment means element and adds to the one shared `payment`, so accounts from
// several elements end up in one list. The `met` flags record what the document contains, also
// where the model cannot hold it, so they are set before any check on `payment.means`.
void Walk::payment_means(Node means) {
    payment_seen = true;
    // Starts anew with each element, so that a bank is only tied to an account from the same
    // element.
    bool account_taken = false;
    for (const Node child : xml::kids(means)) {
        const std::string_view name = xml::name(child);
        if (name == "TypeCode") {
            means_code(child);
        } else if (name == "Information") {
            means_text(child);
        } else if (name == "PayeePartyCreditorFinancialAccount") {
            payment.met.credit_transfer = true;
            CreditTransfer account{.account_identifier = account_identifier(child),
                                   .account_name = xml::child_text(child, "AccountName")};
            // The first account opens an empty list; if a card or debit is already held, `get_if`
            // below yields null and the account is reported instead of replacing it.
            if (!payment.means) payment.means = PaymentMeans{std::vector<CreditTransfer>{}};
            if (auto* list = std::get_if<std::vector<CreditTransfer>>(&*payment.means)) {
                list->push_back(std::move(account));
                account_taken = true;
            } else {
                reader.record.not_held("SpecifiedTradeSettlementPaymentMeans/PayeePartyCreditorFinancialAccount",
                                       std::string("an account beside a card or mandate").append(one_kind));
                account_taken = false;
            }
        } else if (name == "PayeeSpecifiedCreditorFinancialInstitution") {
            payment.met.institution = true;
            auto* list = payment.means ? std::get_if<std::vector<CreditTransfer>>(&*payment.means) : nullptr;
            // The BIC goes to the account pushed last by this same element, so the account has to
            // precede its institution. If element one holds account A and element two only a bank,
            // `account_taken` is false in element two and the BIC is reported, not attached to A.
            if (account_taken && list != nullptr && !list->empty()) {
                list->back().provider_identifier = xml::child_text(child, "BICID");
            } else if (xml::child_text(child, "BICID")) {
                // Reached only when there is a BIC to lose; an institution without one passes
                // silently.
                reader.record.not_held(
                    "SpecifiedTradeSettlementPaymentMeans/PayeeSpecifiedCreditorFinancialInstitution",
                    std::string("a payment service provider (BT-86) with no credit-transfer account "
                                "held beside it")
                        .append(one_kind));
            }
        } else if (name == "ApplicableTradeSettlementFinancialCard") {
            payment.met.card = true;
            // The first means wins; a second card is reported just like a card after an account.
            if (!payment.means) {
                payment.means = PaymentCard{.primary_account_number = xml::child_text(child, "ID"),
                                            .holder_name = xml::child_text(child, "CardholderName")};
            } else {
                reader.record.not_held("SpecifiedTradeSettlementPaymentMeans/ApplicableTradeSettlementFinancialCard",
                                       std::string("a card beside another payment means").append(one_kind));
            }
        } else if (name == "PayerPartyDebtorFinancialAccount") {
            payment.met.direct_debit = true;
            if (!payment.means) {
                // Holds the account alone for now; the mandate and creditor identifier are filled
                // in by `merge_mandate` after the walk.
                payment.means = DirectDebit{.debited_account = account_identifier(child)};
            } else {
                reader.record.not_held("SpecifiedTradeSettlementPaymentMeans/PayerPartyDebtorFinancialAccount",
                                       std::string("a debited account beside another payment means").append(one_kind));
            }
        } else {
            // the payer's bank is not read, but rules on mixed payment means see it
            if (name == "PayerSpecifiedDebtorFinancialInstitution") payment.met.institution = true;
            reader.record.not_mapped(means_group, child);
        }
    }
}

// Sorts one TaxTotalAmount by currency. With BT-5 EUR and BT-6 PLN, an amount in EUR or without a
// currency is BT-110, one in PLN is BT-111, and one in USD is reported and not read.
void Walk::tax_total(Node element, DocumentTotals& totals) {
    constexpr std::string_view path = "SpecifiedTradeSettlementHeaderMonetarySummation/TaxTotalAmount";
    const std::string text = xml::text(element).value_or("");
    // Stays empty when the text does not parse; the element still goes through the currency checks
    // below, so its currency is judged as well.
    std::optional<InvoiceAmount> amount;
    if (auto parsed = InvoiceAmount::parse(text)) {
        amount = *parsed;
    } else {
        reader.record.malformed(std::string(path), "not an amount the model can hold (at most two decimals)", text);
    }

    // CII carries BT-110 and BT-111 in one element, told apart by their currency
    const std::string_view currency = belvarn::text::trim(xml::attribute(element, "currencyID").value_or(""));
    const auto& invoice_currency = invoice.currency;
    const auto& accounting_currency = invoice.vat_accounting_currency;
    // Only a missing or blank currencyID defaults to the invoice currency. If no
    // InvoiceCurrencyCode has been read yet, an amount that names its currency cannot match here.
    const bool in_invoice_currency = currency.empty() || (invoice_currency && currency == *invoice_currency);
    const bool in_accounting_currency = !currency.empty() && accounting_currency && currency == *accounting_currency;
    // Tested first so that a repeated total in the invoice currency never overwrites the one held,
    // even where BT-5 and BT-6 are the same currency.
    if (in_invoice_currency && first_vat_total) {
        record::further_vat_total(reader.record, path, currency, invoice_currency, *first_vat_total, text);
    } else if (in_invoice_currency || in_accounting_currency) {
        // one total in a currency that is both BT-5 and BT-6 is both totals
        if (in_invoice_currency) {
            totals.vat_total = amount;
            // Set even when the amount did not parse, so a second total in this currency is still
            // treated as a further one and does not fill the gap.
            first_vat_total = text;
        }
        if (in_accounting_currency) totals.vat_total_accounting = amount;
    } else {
        std::string message = "a tax total in ";
        message.append(currency).append(", which is neither the invoice currency (BT-5");
        if (invoice_currency) message.append(" = ").append(*invoice_currency);
        message.append(") nor the VAT accounting currency (BT-6");
        if (accounting_currency) message.append(" = ").append(*accounting_currency);
        message.append("); not read");
        reader.record.entries.push_back(
            Entry::make(Kind::malformed, path, std::move(message)).with_term("BG-22/BT-110").with_value(currency));
    }
}

// Collects the totals in a local `read` and then assigns it whole, so a further summation element
// replaces all the totals of the one before and mixes nothing.
void Walk::totals(Node summation) {
    totals_seen = true;
    DocumentTotals read{};
    for (const Node child : xml::kids(summation)) {
        const std::string_view name = xml::name(child);
        const record::Total* total = record::total_named(total_names, name);
        if (name == "TaxTotalAmount") {
            tax_total(child, read);
        } else if (!total) {
            // A name that is neither a tax total nor in `total_names` has no place in the model.
            reader.record.not_mapped(summation_group, child);
        } else if (total->optional) {
            // Only optional totals are read inside the loop. Required ones match no branch here
            // and are left to `required_totals`, which looks at the summation as a whole and so
            // does not depend on a child being present.
            read.*total->optional = reader.amount(summation, name, record::term_of(*total));
        }
    }
    record::required_totals(reader.record, summation, total_names, read);
    invoice.totals = read;
    count_tax_totals(summation);
}

void Walk::count_tax_totals(Node summation) {
    // CII has no breakdown inside a tax total: the one in the invoice currency stands for it
    // and may be absent
    std::size_t in_invoice_currency = 0;
    std::size_t other = 0;
    for (const Node child : xml::kids(summation)) {
        if (xml::name(child) != "TaxTotalAmount") continue;
        const std::string_view currency = belvarn::text::trim(xml::attribute(child, "currencyID").value_or(""));
        // The conditional picks which counter to increment. With BT-5 EUR, totals in EUR, PLN and
        // no currency give 2 and 1. An unset invoice currency equals nothing, so then only blank
        // ones count as the invoice's. Amounts are not looked at, so an unreadable total counts
        // too.
        ++(currency.empty() || invoice.currency == currency ? in_invoice_currency : other);
    }
    reader.record.tax_totals = record::TaxTotalCounts{
        .path = xml::path_of(summation),
        .with_breakdown = in_invoice_currency,
        .without = other,
        .accounting_currency = invoice.vat_accounting_currency.has_value(),
        .breakdown_apart = true,
    };
}

// Called after the walk, and only with a mandate or a creditor identifier at hand. Either one
// alone implies a direct debit, so it creates one if no means is held, completes one that a
// debited account started, and otherwise reports each value that finds no place.
void Walk::merge_mandate() {
    payment.met.direct_debit = true;
    if (!payment.means) {
        payment.means = DirectDebit{.mandate_reference = mandate, .creditor_identifier = creditor};
    } else if (auto* debit = std::get_if<DirectDebit>(&*payment.means)) {
        // The checks keep an absent value from overwriting what the debit already holds.
        if (mandate) debit->mandate_reference = mandate;
        if (creditor) debit->creditor_identifier = creditor;
    } else {
        if (mandate) {
            reader.record.not_held("SpecifiedTradePaymentTerms/DirectDebitMandateID",
                                   std::string("a mandate beside a card or an account").append(one_kind));
        }
        if (creditor) {
            reader.record.not_held("ApplicableHeaderTradeSettlement/CreditorReferenceID",
                                   std::string("a creditor identifier beside a card or an account").append(one_kind));
        }
    }
}

}  // namespace

// Walks all children first and only then settles what depends on the whole element: missing
// totals, then the mandate and creditor, then the payment.
void Reader::settlement(Invoice& invoice, Node element) {
    Walk walk{.reader = *this, .invoice = invoice};
    for (const Node child : xml::kids(element)) walk.dispatch(child);

    if (!walk.totals_seen)
        record::missing_totals(record, xml::path_of(element) + "/SpecifiedTradeSettlementHeaderMonetarySummation");
    // This is enough to give the invoice payment instructions even when no payment means element
    // occurred. The merge must come before the move, since it works on `walk.payment`.
    if (walk.mandate || walk.creditor) {
        walk.merge_mandate();
        invoice.payment = std::move(walk.payment);
    } else if (walk.payment_seen) {
        invoice.payment = std::move(walk.payment);
    }
}

}  // namespace belvarn_formats::cii::read
