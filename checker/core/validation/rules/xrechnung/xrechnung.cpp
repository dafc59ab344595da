/*
 * Checks an invoice against the German XRechnung rules that look further than the presence of one
 * term, and defines the static record of each rule. A check gets the read-only invoice and the
 * findings list, returns quietly when its condition does not apply and otherwise pushes a path;
 * wording, severity and terms stay in the record that points to the check. No state is kept
 * between runs. The checks tied to a payment means code compare that code first, and the
 * comparison also guards the access to the payment instructions behind it, so the order of those
 * conditions matters.
 */
#include "core/validation/rules/xrechnung/xrechnung.hpp"

#include "core/iban/iban.hpp"
#include "core/invoice/invoice.hpp"
#include "core/text/text.hpp"
#include "core/validation/rules/xrechnung/paths.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

namespace belvarn::validation::rules::xrechnung {
namespace {

using bt::Group;
using bt::Path;
using namespace paths;
using invoice::Invoice;

// Compares with the ASCII range instead of calling std::isdigit, which is undefined for a negative
// char. The bytes of a multi-byte UTF-8 character lie outside this range, so an Arabic-Indic digit
// does not count in phone numbers, amounts or day counts.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// all_of is true for an empty range, so the test for empty is needed: without it ".50" or
// "#SKONTO#TAGE=#PROZENT=2.00#" would pass.
bool all_digits(std::string_view s) { return !s.empty() && std::ranges::all_of(s, is_digit); }
// Whitespace counts as nothing here: a city of " \t" is blank, so deliver_to reports it.
bool blank(const std::optional<std::string>& s) { return !s || text::is_blank(*s); }
// Unlike blank, this takes a string of one space as present. Such a creditor identifier passes
// br_de_30 and goes on to the validity test in en_sepa_01.
bool absent_or_empty(const std::optional<std::string>& s) { return !s || s->empty(); }

// ---- Skonto text ----

// Every line that begins with "#" once trimmed is a Skonto line.
bool hash_lines_are_skonto(std::string_view text) {
    // Each round cuts one line off the front of the view. A text that ends in a line feed leaves
    // an empty view, so no extra empty line is looked at, and an empty text passes at once.
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        const std::string_view line = text.substr(0, lf);
        // Without a line feed, line already holds the whole remainder and the view has to be
        // emptied here: lf + 1 would wrap to 0 and the loop would not end.
        text = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
        const std::string_view trimmed = text::trim(line);  // drops the CR of a CRLF too
        // Free text and blank lines do not begin with "#" and are skipped, so they may stand
        // between Skonto lines.
        if (trimmed.starts_with('#') && !is_skonto_line(trimmed)) return false;
    }
    return true;
}

// With "#SKONTO#" anywhere, the last "#" ends its line: receivers read the Skonto
// block up to that line feed.
bool last_hash_ends_a_line(std::string_view text) {
    // Texts without the marker are left alone, so "Rechnung #4711" passes. The search is
    // case-sensitive, and its success guarantees that rfind below finds a "#".
    if (text.find("#SKONTO#") == std::string_view::npos) return true;
    const std::string_view rest = text.substr(text.rfind('#') + 1);
    // Blanks and a CR may stand before the line feed. With " \t\r\n" after the last "#", next is
    // 3, the line feed; when the text ends right after the "#", rest is empty, next is npos and
    // the text is refused.
    const std::size_t next = rest.find_first_not_of(" \t\r");
    return next != std::string_view::npos && rest[next] == '\n';
}

// Neither test covers the other. A valid Skonto line followed by "Verwendungszweck #4711" passes
// the first, since that line does not begin with "#", but fails the second;
// "#SKONTO#TAGE=14#PROZENT=2.5#" with a line feed does the reverse.
bool is_skonto_text(std::string_view text) { return hash_lines_are_skonto(text) && last_hash_ends_a_line(text); }

// ---- URL scheme ----

bool starts_with_url_scheme(std::string_view text) {
    // A scheme has to begin with a letter at the very first byte, so a leading space or digit is
    // refused, as is an empty text.
    if (text.empty() || !is_letter(text[0])) return false;
    std::size_t k = 1;
    while (k < text.size() &&
           (is_letter(text[k]) || is_digit(text[k]) || text[k] == '+' || text[k] == '-' || text[k] == '.'))
        ++k;
    // k is the length of the scheme. Two characters are the minimum, which keeps a drive letter
    // out: "C:\a.pdf" stops at k = 1. The bound is tested before text[k], because a text such as
    // "http" ends without a colon.
    return k >= 2 && k < text.size() && text[k] == ':';
}

// ---- payment means ----

template <class Variant>
bool means_are(const invoice::PaymentInstructions& p) {
    // Looks at the kind held and not at its content: an empty list of credit transfers still
    // counts as credit transfers.
    return p.means && std::holds_alternative<Variant>(*p.means);
}
using CreditTransfers = std::vector<invoice::CreditTransfer>;
using invoice::MeansMet;

// Whether the document carried a kind of payment means: the one the model holds, or one
// the reader met and dropped beside it (the artefacts look at every element).
template <class Variant, bool MeansMet::*Met>
bool carried(const invoice::PaymentInstructions& p) {
    return means_are<Variant>(p) || p.met.*Met;
}
// Used by the checks that ask which kinds were in the document. Checks that need the values of a
// kind have to use means_are or direct_debit, because a kind that was merely met has no data in
// the model.
bool transfer(const invoice::PaymentInstructions& p) { return carried<CreditTransfers, &MeansMet::credit_transfer>(p); }
bool card(const invoice::PaymentInstructions& p) { return carried<invoice::PaymentCard, &MeansMet::card>(p); }
bool debit(const invoice::PaymentInstructions& p) { return carried<invoice::DirectDebit, &MeansMet::direct_debit>(p); }

// The means code as stored, only when the payment instructions carry one.
std::string_view means_code(const Invoice& inv) {
    // The view points into the invoice and must not outlive it. Without payment instructions or
    // without a code it is empty and equals none of the codes compared below; this is why the
    // checks may dereference inv.payment once a code has matched.
    return inv.payment && inv.payment->means_code ? std::string_view(*inv.payment->means_code) : std::string_view{};
}

// Points into the invoice, or is null when another kind or none is held. A direct debit noted only
// in met gives null too, so the checks on its identifiers stay silent there.
const invoice::DirectDebit* direct_debit(const Invoice& inv) {
    return inv.payment && inv.payment->means ? std::get_if<invoice::DirectDebit>(&*inv.payment->means) : nullptr;
}

// ---- checks ----

void br_de_2(const Invoice& inv, Findings& f) {
    // Presence is enough: a contact with an empty name counts as given. The content of phone and
    // e-mail is left to br_de_27 and br_de_28.
    const auto& c = inv.seller.contact;
    if (!c.name && !c.phone && !c.email)
        f.push(group(Group::BG_4));
}

// One check for two records: Field selects the member of the address and Term the number reported
// for it, so both have to be changed together. Without an address nothing is reported. The model
// has a single delivery, hence the fixed index 0.
template <auto Field, std::uint16_t Term>
void deliver_to(const Invoice& inv, Findings& f) {
    if (inv.delivery && inv.delivery->address && blank((*inv.delivery->address).*Field))
        f.push(at(Group::BG_13, 0, Term));
}

// Absent payment terms pass, and so do empty ones, as is_skonto_text accepts an empty text.
void br_de_18(const Invoice& inv, Findings& f) {
    if (inv.payment_terms && !is_skonto_text(*inv.payment_terms)) f.push(term(20));
}

// Names are compared byte for byte, so "a.pdf" and "A.pdf" differ. The first bearer of a name is
// not reported, each later one is: a, b, a, a gives findings at the indexes 2 and 3. The set holds
// views into the invoice, which stays unchanged during the check.
void br_de_22(const Invoice& inv, Findings& f) {
    std::unordered_set<std::string_view> seen;  // a set: documents may carry thousands of attachments
    for (std::size_t i = 0; i < inv.attachments.size(); ++i) {
        const auto& a = inv.attachments[i].attachment;
        // The test of a comes first because an entry may have no embedded attachment. Such an
        // entry is skipped but still takes up an index, so paths match positions in
        // inv.attachments.
        if (a && !seen.insert(a->filename).second) f.push(at(Group::BG_24, i, 125));
    }
}

// A location that is present but empty has no scheme and is reported; an absent one is not.
void br_tmp_2(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.attachments.size(); ++i) {
        const auto& uri = inv.attachments[i].uri;
        if (uri && !starts_with_url_scheme(*uri)) f.push(at(Group::BG_24, i, 124));
    }
}

// Three ways satisfy the rule, tried from the cheapest on: a delivery date, an invoicing period
// for the document, or a period on every line. A period counts by its presence, even when neither
// of its dates is set.
void br_de_tmp_32(const Invoice& inv, Findings& f) {
    if (inv.delivery && inv.delivery->date) return;
    if (inv.invoicing_period) return;
    // all_of is true for no lines at all, so an invoice without lines needs the separate test to
    // be reported.
    const bool every_line =
        !inv.lines.empty() && std::ranges::all_of(inv.lines, [](const auto& l) { return l.period.has_value(); });
    if (!every_line) f.push(term(72));
}

// Gives at most one finding, at BT-31, whichever of the three identifiers might have been supplied
// instead.
void br_de_16(const Invoice& inv, Findings& f) {
    using enum codes::VatCategory;
    const auto categories = invoice::categories_used(inv);
    // One listed category anywhere is enough. An invoice that uses just O or B needs no identifier
    // and leaves at the next return.
    const bool taxed = std::ranges::any_of(categories, [](codes::VatCategory c) {
        return c == S || c == Z || c == E || c == AE || c == K || c == G || c == L || c == M;
    });
    if (!taxed || inv.seller.vat_identifier || inv.seller.tax_registration) return;
    // Naming a tax representative is not enough; the representative has to carry a VAT identifier.
    if (inv.tax_representative && inv.tax_representative->vat_identifier) return;
    f.push(in_group(Group::BG_4, 31));
}

void br_de_19(const Invoice& inv, Findings& f) {
    // The comparison with "58" has to stay in front: it proves that inv.payment has a value. The
    // second condition keeps std::get below from throwing on another kind.
    if (means_code(inv) != "58" || !means_are<CreditTransfers>(*inv.payment)) return;
    const auto& transfers = std::get<CreditTransfers>(*inv.payment->means);
    // Just the first transfer is looked at, so a bad account in a second one gives no finding. A
    // missing account is no matter for this rule.
    if (transfers.empty() || !transfers.front().account_identifier) return;
    if (!iban::is_valid_iban(*transfers.front().account_identifier)) f.push(in_group(Group::BG_16, 84));
}

void br_de_20(const Invoice& inv, Findings& f) {
    if (means_code(inv) != "59") return;
    // This local hides the function debit in the rest of the body; the same holds in the other
    // checks that name their pointer so.
    const auto* debit = direct_debit(inv);
    if (debit && debit->debited_account && !iban::is_valid_iban(*debit->debited_account))
        f.push(in_group(Group::BG_16, 91));
}

// Codes are compared as stored. "58 " with a trailing space is no transfer code, so none of the
// payment code rules applies to it.
bool transfer_code(std::string_view code) { return code == "30" || code == "58"; }
bool card_code(std::string_view code) { return code == "48" || code == "54" || code == "55"; }

// Reports at the code, because the code promises something the document lacks. It is independent
// of br_de_23_b: code 58 with just a card breaks both rules, code 58 with a transfer and a card
// breaks the second alone. The pairs for cards and direct debits work alike.
void br_de_23_a(const Invoice& inv, Findings& f) {
    if (transfer_code(means_code(inv)) && !transfer(*inv.payment)) f.push(in_group(Group::BG_16, 81));
}

void br_de_23_b(const Invoice& inv, Findings& f) {
    if (transfer_code(means_code(inv)) && (card(*inv.payment) || debit(*inv.payment))) f.push(group(Group::BG_16));
}

void br_de_24_a(const Invoice& inv, Findings& f) {
    if (card_code(means_code(inv)) && !card(*inv.payment)) f.push(in_group(Group::BG_16, 81));
}

void br_de_24_b(const Invoice& inv, Findings& f) {
    if (card_code(means_code(inv)) && (transfer(*inv.payment) || debit(*inv.payment))) f.push(group(Group::BG_16));
}

void br_de_25_a(const Invoice& inv, Findings& f) {
    if (means_code(inv) == "59" && !debit(*inv.payment)) f.push(in_group(Group::BG_16, 81));
}

// CII also names the payee's and the payer's bank inside a direct debit's payment means.
void br_de_25_b(const Invoice& inv, Findings& f) {
    // A reference to the optional itself, so binding it is harmless when there is no payment; it
    // is dereferenced after the code has matched. The institution flag counts here and not in the
    // other two exclusion checks, so a bank beside a transfer or a card gives no finding.
    const auto& p = inv.payment;
    if (means_code(inv) == "59" && (transfer(*p) || card(*p) || p->met.institution)) f.push(group(Group::BG_16));
}

void br_de_26(const Invoice& inv, Findings& f) {
    if (inv.type_code == "384" && inv.preceding_invoices.empty()) f.push(term(25));
}

// Counts digits wherever they stand: "+4 9" has two and is reported, "112" has three and passes.
// An empty phone is present with no digits and is reported, an absent one is not.
void br_de_27(const Invoice& inv, Findings& f) {
    const auto& phone = inv.seller.contact.phone;
    if (phone && std::ranges::count_if(*phone, is_digit) < 3) f.push(in_group(Group::BG_4, 42));
}

void br_de_28(const Invoice& inv, Findings& f) {
    const auto& email = inv.seller.contact.email;
    if (email && !plausible_email(*email)) f.push(in_group(Group::BG_4, 43));
}

void br_de_30(const Invoice& inv, Findings& f) {
    const auto* debit = direct_debit(inv);
    if (debit && absent_or_empty(debit->creditor_identifier)) f.push(in_group(Group::BG_16, 90));
}

void br_de_31(const Invoice& inv, Findings& f) {
    const auto* debit = direct_debit(inv);
    if (debit && absent_or_empty(debit->debited_account)) f.push(in_group(Group::BG_16, 91));
}

// An absent or empty identifier is left to br_de_30, so one gap does not give two findings. The
// means code plays no part.
void en_sepa_01(const Invoice& inv, Findings& f) {
    const auto* debit = direct_debit(inv);
    if (debit && !absent_or_empty(debit->creditor_identifier) &&
        !iban::is_valid_creditor_id(*debit->creditor_identifier))
        f.push(in_group(Group::BG_16, 90));
}

constexpr Basis artefact = Basis::artefact;
constexpr Severity fatal = Severity::fatal;
constexpr Severity warning = Severity::warning;

}  // namespace

// ---- helpers ----

bool is_two_dp(std::string_view text, bool allow_minus) {
    // Removes one minus at most. In "--1.00" the second stays in front of the digits and fails the
    // digit test.
    if (allow_minus && text.starts_with('-')) text.remove_prefix(1);
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view places = text.substr(dot + 1);
    // dot is the first dot, so a second one lands in places: "1.0.0" gives "0.0", three
    // characters, and is refused. "2." gives an empty places.
    return all_digits(text.substr(0, dot)) && places.size() == 2 && all_digits(places);
}

// Takes the line apart from left to right. In "#SKONTO#TAGE=7#PROZENT=3.00#BASISBETRAG=-120.50#"
// the days start at 13, p is 14 and middle_start 23; middle is "3.00#BASISBETRAG=-120.50" and b is
// 4, which leaves "3.00" and "-120.50" for is_two_dp. The caller has to trim first, since nothing
// may precede or follow the two outer "#".
bool is_skonto_line(std::string_view line) {
    constexpr std::string_view head = "#SKONTO#TAGE=";
    constexpr std::string_view percent = "#PROZENT=";
    constexpr std::string_view base = "#BASISBETRAG=";
    if (!line.starts_with(head)) return false;
    const std::size_t p = line.find(percent, head.size());
    if (p == std::string_view::npos || !all_digits(line.substr(head.size(), p - head.size()))) return false;
    const std::size_t middle_start = p + percent.size();
    // a line that ends in "#PROZENT=" has no closing "#" of its own
    if (line.size() <= middle_start || line.back() != '#') return false;
    // Leaves out the closing "#". Anything extra before it stays in middle and fails the number
    // test, as the "# " in "2.00# #" does.
    const std::string_view middle = line.substr(middle_start, line.size() - 1 - middle_start);
    const std::size_t b = middle.find(base);
    if (b == std::string_view::npos) return is_two_dp(middle, false);
    // A minus is accepted in the base amount but not in the percentage.
    return is_two_dp(middle.substr(0, b), false) && is_two_dp(middle.substr(b + base.size()), true);
}

bool plausible_email(std::string_view text) {
    const std::size_t at_sign = text.find('@');
    if (at_sign == std::string_view::npos || text.find('@', at_sign + 1) != std::string_view::npos) return false;
    const std::string_view local = text.substr(0, at_sign);
    const std::string_view domain = text.substr(at_sign + 1);
    // characters, not bytes: "ü@" has one character before the at sign
    if (text::scalar_count(local) < 2 || text::scalar_count(domain) < 2) return false;
    const auto flank = [](char c) { return c == ' ' || c == '.'; };
    // back() and front() need non-empty views, which the count of at least two characters above
    // ensures.
    if (flank(local.back()) || flank(domain.front())) return false;
    return !text.starts_with('.') && !text.ends_with('.');
}

// ---- the records ----

constexpr Rule BR_DE_2{.id = "BR-DE-2", .text = "Die Gruppe \"SELLER CONTACT\" (BG-6) muss übermittelt werden.",
                       .terms = term_list<41, 42, 43>, .check = br_de_2, .basis = artefact, .severity = fatal};
// The records are constexpr, which would give them internal linkage; the extern declarations in
// the header, included first, make them visible to other files and to RULES. A new record
// therefore needs its declaration there as well as its place in the list.
constexpr Rule BR_DE_10{.id = "BR-DE-10",
                        .text = "Das Element \"Deliver to city\" (BT-77) muss übermittelt werden, wenn die Gruppe "
                                "\"DELIVER TO ADDRESS\" (BG-15) übermittelt wird.",
                        .terms = term_list<77>, .check = deliver_to<&invoice::PostalAddress::city, 77>,
                        .basis = artefact, .severity = fatal};
constexpr Rule BR_DE_11{.id = "BR-DE-11",
                        .text = "Das Element \"Deliver to post code\" (BT-78) muss übermittelt werden, wenn die "
                                "Gruppe \"DELIVER TO ADDRESS\" (BG-15) übermittelt wird.",
                        .terms = term_list<78>, .check = deliver_to<&invoice::PostalAddress::post_code, 78>,
                        .basis = artefact, .severity = fatal};
constexpr Rule BR_DE_18{.id = "BR-DE-18",
                        .text = "Skonto-Zeilen in BT-20 müssen der Form "
                                "#SKONTO#TAGE=n#PROZENT=n.nn[#BASISBETRAG=n.nn]# entsprechen.",
                        .terms = term_list<20>, .check = br_de_18, .basis = artefact, .severity = fatal};
constexpr Rule BR_DE_22{.id = "BR-DE-22",
                        .text = "Das \"filename\"-Attribut aller \"EmbeddedDocumentBinaryObject\"-Elemente muss "
                                "eindeutig sein.",
                        .terms = term_list<125>, .check = br_de_22, .basis = artefact, .severity = fatal};
constexpr Rule BR_TMP_2{.id = "BR-TMP-2",
                        .text = "BT-124 \"External document location\" muss eine absolute URL mit gültigem Schema "
                                "enthalten.",
                        .terms = term_list<124>, .check = br_tmp_2, .basis = artefact, .severity = fatal};
// The single record here with severity information. It lists three terms, while the check reports
// at BT-72 alone.
constexpr Rule BR_DE_TMP_32{.id = "BR-DE-TMP-32",
                            .text = "Eine Rechnung sollte zur Angabe des Liefer-/Leistungsdatums entweder BT-72, "
                                    "BG-14 oder BG-26 (in allen Rechnungspositionen) enthalten.",
                            .terms = term_list<72, 73, 134>, .check = br_de_tmp_32, .basis = artefact,
                            .severity = Severity::information};
constexpr Rule BR_DE_16{.id = "BR-DE-16",
                        .text = "Wenn in einer Rechnung die Steuercodes S, Z, E, AE, K, G, L oder M verwendet werden, "
                                "muss mindestens eines der Elemente \"Seller VAT identifier\" (BT-31), \"Seller tax "
                                "registration identifier\" (BT-32) oder \"Seller tax representative VAT identifier\" "
                                "(BT-63) übermittelt werden.",
                        .terms = term_list<31, 32>, .check = br_de_16, .basis = artefact, .severity = fatal};
constexpr Rule BR_DE_19{.id = "BR-DE-19",
                        .text = "\"Payment account identifier\" (BT-84) soll eine korrekte IBAN enthalten, wenn in "
                                "\"Payment means type code\" (BT-81) der Code 58 (SEPA credit transfer) angegeben ist.",
                        .terms = term_list<84>, .check = br_de_19, .basis = artefact, .severity = warning};
constexpr Rule BR_DE_20{.id = "BR-DE-20",
                        .text = "\"Debited account identifier\" (BT-91) soll eine korrekte IBAN enthalten, wenn in "
                                "\"Payment means type code\" (BT-81) der Code 59 (SEPA direct debit) angegeben ist.",
                        .terms = term_list<91>, .check = br_de_20, .basis = artefact, .severity = warning};
constexpr Rule BR_DE_23_A{.id = "BR-DE-23-a",
                          .text = "Wenn BT-81 \"Payment means type code\" einen Schlüssel für Überweisungen enthält "
                                  "(30, 58), muss BG-17 \"CREDIT TRANSFER\" übermittelt werden.",
                          .terms = term_list<81>, .check = br_de_23_a, .basis = artefact, .severity = fatal};
// No terms are listed, because the finding is about BG-16 as a whole and not about one of its
// terms.
constexpr Rule BR_DE_23_B{.id = "BR-DE-23-b",
                          .text = "Wenn BT-81 einen Schlüssel für Überweisungen enthält (30, 58), dürfen BG-18 und "
                                  "BG-19 nicht übermittelt werden.",
                          .terms = {}, .check = br_de_23_b, .basis = artefact, .severity = fatal};
constexpr Rule BR_DE_24_A{.id = "BR-DE-24-a",
                          .text = "Wenn BT-81 \"Payment means type code\" einen Schlüssel für Kartenzahlungen enthält "
                                  "(48, 54, 55), muss genau BG-18 \"PAYMENT CARD INFORMATION\" übermittelt werden.",
                          .terms = term_list<81>, .check = br_de_24_a, .basis = artefact, .severity = fatal};
constexpr Rule BR_DE_24_B{.id = "BR-DE-24-b",
                          .text = "Wenn BT-81 einen Schlüssel für Kartenzahlungen enthält (48, 54, 55), dürfen BG-17 "
                                  "und BG-19 nicht übermittelt werden.",
                          .terms = {}, .check = br_de_24_b, .basis = artefact, .severity = fatal};
constexpr Rule BR_DE_25_A{.id = "BR-DE-25-a",
                          .text = "Wenn BT-81 \"Payment means type code\" einen Schlüssel für Lastschriften enthält "
                                  "(59), muss genau BG-19 \"DIRECT DEBIT\" übermittelt werden.",
                          .terms = term_list<81>, .check = br_de_25_a, .basis = artefact, .severity = fatal};
constexpr Rule BR_DE_25_B{.id = "BR-DE-25-b",
                          .text = "Wenn BT-81 einen Schlüssel für Lastschriften enthält (59), dürfen BG-17 und BG-18 "
                                  "nicht übermittelt werden.",
                          .terms = {}, .check = br_de_25_b, .basis = artefact, .severity = fatal};
constexpr Rule BR_DE_26{.id = "BR-DE-26",
                        .text = "Wenn im Element \"Invoice type code\" (BT-3) der Code 384 (Corrected invoice) "
                                "übergeben wird, soll PRECEDING INVOICE REFERENCE (BG-3) mindestens einmal "
                                "übermittelt werden.",
                        .terms = term_list<3, 25>, .check = br_de_26, .basis = artefact, .severity = warning};
constexpr Rule BR_DE_27{.id = "BR-DE-27", .text = "In BT-42 sollen mindestens drei Ziffern enthalten sein.",
                        .terms = term_list<42>, .check = br_de_27, .basis = artefact, .severity = warning};
constexpr Rule BR_DE_28{.id = "BR-DE-28",
                        .text = "In BT-43 soll genau ein @-Zeichen enthalten sein, welches nicht von einem "
                                "Leerzeichen oder einem Punkt, aber von mindestens zwei Zeichen auf beiden Seiten "
                                "flankiert wird. Ein Punkt sollte nicht am Anfang oder am Ende stehen.",
                        .terms = term_list<43>, .check = br_de_28, .basis = artefact, .severity = warning};
constexpr Rule BR_DE_30{.id = "BR-DE-30",
                        .text = "Wenn \"DIRECT DEBIT\" (BG-19) vorhanden ist, dann muss \"Bank assigned creditor "
                                "identifier\" (BT-90) übermittelt werden.",
                        .terms = term_list<90>, .check = br_de_30, .basis = artefact, .severity = fatal};
constexpr Rule BR_DE_31{.id = "BR-DE-31",
                        .text = "Wenn \"DIRECT DEBIT\" (BG-19) vorhanden ist, dann muss \"Debited account "
                                "identifier\" (BT-91) übermittelt werden.",
                        .terms = term_list<91>, .check = br_de_31, .basis = artefact, .severity = fatal};
// The one record based on Basis::own instead of the artefacts, and the one with an English text.
constexpr Rule EN_SEPA_01{.id = "EN-SEPA-01",
                          .text = "\"Bank assigned creditor identifier\" (BT-90) should be a valid SEPA Creditor "
                                  "Identifier (EPC AT-02).",
                          .terms = term_list<90>, .check = en_sepa_01, .basis = Basis::own, .severity = warning};

}  // namespace belvarn::validation::rules::xrechnung
