/*
 * Turns six checkers into ninety rules at compile time and lists them with six hand-written ones.
 * Each family namespace holds a constexpr Family, which is passed as a template argument to the
 * functions in delegate; the resulting two-argument function becomes the check of a Rule. To run a
 * rule, a caller takes its pointer from ALL and hands check an invoice and a Findings sink. Rules
 * do not depend on each other's results, so the order in ALL matters for listing and not for
 * correctness. Its size of 96 is nine times ten plus six and must change with the list, since
 * missing entries would be null pointers.
 */
#pragma once
// The VAT category rule families: for each of the nine VAT categories the same ten
// rules (enough breakdown groups, the tax identifiers, the rates of lines,
// allowances and charges, the taxable and tax amounts of a group and its
// exemption reason), written once as six checkers over a fixed family
// specification; then the split-payment rules of B and the exclusivity of O.

#include "core/codes/codes.hpp"
#include "core/numeric/numeric.hpp"
#include "core/validation/validation.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace belvarn::validation::rules::category {

// What the rate of an element in the category must be.
enum class RateRule : std::uint8_t {
    // rate_obeys switches over these values without a default. A new value needs a case there,
    // because running past the switch is undefined behaviour.
    Positive,     // present and above zero
    Zero,         // present and zero, whatever its scale or sign
    NonNegative,  // present and not below zero
    // Stricter than Zero in one respect: a stated rate of 0 breaks this rule, while Zero demands
    // one.
    Absent,       // no rate
};

// Which elements a rule concerns.
enum class Scope : std::uint8_t {
    // The scope selects both the list that is walked and the terms a finding names, so a new value
    // must be added to scoped and each_vat together.
    Lines,               // BT-151, BT-152
    DocumentAllowances,  // BT-95, BT-96
    DocumentCharges,     // BT-102, BT-103
};

// The fixed specification of one family. The exemption-reason requirement and
// the identifier policy follow from the category itself.
struct Family {
    // Family is used as a template parameter type, which requires all its members to be public and
    // of structural types. A std::string member, for instance, would stop the delegates from
    // compiling.
    codes::VatCategory category;
    // Applied by check_rate to lines, allowances and charges. In a breakdown group the rate serves
    // instead as the lookup key for the taxable amount and as a factor of the derived tax.
    RateRule rate;
    // Also decides how strictly BT-117 is compared: a derived tax may differ by less than 1.00,
    // whereas a tax that must be zero is compared to the cent.
    bool derived_tax;   // the tax amount derives from taxable amount and rate, else it is zero
    // Read by two checkers. check_groups takes the permitted number from it, and
    // check_taxable_amount ignores rates when it is true, adding everything in the category into
    // one sum. Changing it for a family therefore changes R01 and R08 together.
    bool single_group;  // exactly one group of the category, else at least one told apart by rate
};

// The distinct rates (by value, absent first, then ascending) of the lines,
// document allowances and charges of the category; empty when the content does
// not use it.
std::vector<std::optional<numeric::Percentage>> used_in_content(const invoice::Invoice& invoice,
                                                               codes::VatCategory category);

// Reports at most one finding, with the number of groups it counted. An invoice whose content does
// not use the category passes, even if it has a group of that category.
void check_groups(const invoice::Invoice& invoice, const Family& family, Findings& sink);                // R01
// Reports at most one finding per call, placed at BT-31 in BG-4 whichever identifier caused it.
// The scope only decides whether the policy applies; the identifiers belong to the invoice as a
// whole.
void check_identifiers(const invoice::Invoice& invoice, const Family& family, Scope scope, Findings& sink);  // R02-R04
// Reports every offending element separately with its position, so two lines with a bad rate give
// two findings.
void check_rate(const invoice::Invoice& invoice, const Family& family, Scope scope, Findings& sink);      // R05-R07
// Walks the breakdown groups of the category. Content without such a group yields nothing here and
// is left to check_groups.
void check_taxable_amount(const invoice::Invoice& invoice, const Family& family, Findings& sink);        // R08
// Starts from the taxable amount stated in the group and not from the sum of the content, so an
// error in BT-116 is judged by R08 and the tax is still checked for consistency with what the
// group says.
void check_tax_amount(const invoice::Invoice& invoice, const Family& family, Findings& sink);            // R09
// Whether the reason is required or forbidden comes from the category and not from a Family field,
// so a new category must be placed in requires_reason too.
void check_exemption_reason(const invoice::Invoice& invoice, const Family& family, Findings& sink);      // R10

// The one-line checks the family records hold: a family and a scope handed to a checker.
namespace delegate {
// Binding the family as a template argument leaves a plain function without captured state, with
// the same signature as the functions in checks. Each family gets an instantiation of its own.
template <Family F>
void groups(const invoice::Invoice& inv, Findings& f) { check_groups(inv, F, f); }
// The scope is a second template argument, so one checker supplies R02, R03 and R04 as three
// distinct functions.
template <Family F, Scope S>
void identifiers(const invoice::Invoice& inv, Findings& f) { check_identifiers(inv, F, S, f); }
// Works like identifiers, giving R05, R06 and R07 from one checker.
template <Family F, Scope S>
void rate(const invoice::Invoice& inv, Findings& f) { check_rate(inv, F, S, f); }
// Takes no scope, because the sum needs lines, charges and allowances together.
template <Family F>
void taxable_amount(const invoice::Invoice& inv, Findings& f) { check_taxable_amount(inv, F, f); }
// Takes no scope either: all it reads is in the breakdown groups.
template <Family F>
void tax_amount(const invoice::Invoice& inv, Findings& f) { check_tax_amount(inv, F, f); }
// The family is passed whole although the checker uses only its category, which keeps the
// delegates uniform.
template <Family F>
void exemption_reason(const invoice::Invoice& inv, Findings& f) { check_exemption_reason(inv, F, f); }
}  // namespace delegate

// ---- the nine families ----

namespace s {
// Several groups are allowed, one for each rate. Lines at 7 and at 19 are summed separately, and
// each S group is compared with the sum of its own rate. FAMILY must stay constexpr and be
// declared before the rules, which use it as a template argument.
inline constexpr Family FAMILY{
    .category = codes::VatCategory::S, .rate = RateRule::Positive, .derived_tax = true, .single_group = false};
// Fails only when S is used and no S group exists. Two or more groups are fine here, since
// single_group is false.
inline constexpr Rule R01{.id = "BR-S-01",
                          .text = "An Invoice that contains an Invoice line (BG-25), a Document level allowance "
                                  "(BG-20) or a Document level charge (BG-21) with this VAT category shall contain "
                                  "the required number of VAT breakdown (BG-23) groups for it. [BR-S-01]",
                          .check = delegate::groups<FAMILY>};
// One of BT-31, BT-32 or BT-63 is enough. The buyer's identifiers are not consulted for S.
inline constexpr Rule R02{.id = "BR-S-02",
                          .text = "An Invoice that contains an Invoice line (BG-25) in this VAT category shall "
                                  "contain the tax identifiers the category requires. [BR-S-02]",
                          .check = delegate::identifiers<FAMILY, Scope::Lines>};
// Tests the same identifiers as R02 and R04 under another trigger. If lines and allowances both
// use S and no identifier is given, R02 and R03 each report once.
inline constexpr Rule R03{.id = "BR-S-03",
                          .text = "An Invoice that contains a Document level allowance (BG-20) in this VAT category "
                                  "shall contain the tax identifiers the category requires. [BR-S-03]",
                          .check = delegate::identifiers<FAMILY, Scope::DocumentAllowances>};
// Stays silent when no document charge uses S, even if the identifiers are missing; lines and
// allowances have their own rules.
inline constexpr Rule R04{.id = "BR-S-04",
                          .text = "An Invoice that contains a Document level charge (BG-21) in this VAT category "
                                  "shall contain the tax identifiers the category requires. [BR-S-04]",
                          .check = delegate::identifiers<FAMILY, Scope::DocumentCharges>};
// A rate of 0 and a missing rate both fail. The value is only compared with zero, so 0.01 passes:
// no list of permitted rates is consulted.
inline constexpr Rule R05{.id = "BR-S-05",
                          .text = "In an Invoice line (BG-25) in this VAT category the Invoiced item VAT rate "
                                  "(BT-152) shall satisfy the category's rate rule. [BR-S-05]",
                          .check = delegate::rate<FAMILY, Scope::Lines>};
// A finding names BT-96 with the position of the allowance in its list, counted from zero.
inline constexpr Rule R06{.id = "BR-S-06",
                          .text = "In a Document level allowance (BG-20) in this VAT category the VAT rate (BT-96) "
                                  "shall satisfy the category's rate rule. [BR-S-06]",
                          .check = delegate::rate<FAMILY, Scope::DocumentAllowances>};
// Same test as R05 and R06, but over the charges and reported at BT-103.
inline constexpr Rule R07{.id = "BR-S-07",
                          .text = "In a Document level charge (BG-21) in this VAT category the VAT rate (BT-103) "
                                  "shall satisfy the category's rate rule. [BR-S-07]",
                          .check = delegate::rate<FAMILY, Scope::DocumentCharges>};
inline constexpr Rule R08{.id = "BR-S-08",
                          .text = "The VAT category taxable amount (BT-116) shall equal the sum of Invoice line net "
                                  "amounts (BT-131) plus document level charges (BT-99) minus document level "
                                  "allowances (BT-92) in this VAT category. [BR-S-08]",
                          .check = delegate::taxable_amount<FAMILY>};
// A taxable amount of 10.05 at 19 gives 190.95 cents, rounded to 1.91. A stated tax of 2.90 is
// 0.99 away and passes; 2.91 is exactly 1.00 away and is reported.
inline constexpr Rule R09{.id = "BR-S-09",
                          .text = "The VAT category tax amount (BT-117) in a VAT breakdown (BG-23) with this VAT "
                                  "category shall satisfy the category's tax rule. [BR-S-09]",
                          .check = delegate::tax_amount<FAMILY>};
// For S the reason is forbidden: a code or a text, or both, gives one finding for the group.
inline constexpr Rule R10{.id = "BR-S-10",
                          .text = "A VAT breakdown (BG-23) with this VAT category shall have, or shall not have, a "
                                  "VAT exemption reason code (BT-121) or text (BT-120) as the category requires. "
                                  "[BR-S-10]",
                          .check = delegate::exemption_reason<FAMILY>};
}  // namespace s

namespace z {
// Differs from S in each of the three settings: the rate must be zero, the tax is not computed but
// must be zero, and one group holds everything in the category.
inline constexpr Family FAMILY{
    .category = codes::VatCategory::Z, .rate = RateRule::Zero, .derived_tax = false, .single_group = true};
// Exactly one group may exist, so this rule fails in two ways: with a count of 0 when the group is
// missing, and with a count of 2 or more when it is split.
inline constexpr Rule R01{.id = "BR-Z-01",
                          .text = "An Invoice that contains an Invoice line (BG-25), a Document level allowance "
                                  "(BG-20) or a Document level charge (BG-21) with this VAT category shall contain "
                                  "the required number of VAT breakdown (BG-23) groups for it. [BR-Z-01]",
                          .check = delegate::groups<FAMILY>};
// Accepts the same identifiers as S, although no tax is due.
inline constexpr Rule R02{.id = "BR-Z-02",
                          .text = "An Invoice that contains an Invoice line (BG-25) in this VAT category shall "
                                  "contain the tax identifiers the category requires. [BR-Z-02]",
                          .check = delegate::identifiers<FAMILY, Scope::Lines>};
// An allowance in Z is enough to demand an identifier, even when all lines are in other
// categories.
inline constexpr Rule R03{.id = "BR-Z-03",
                          .text = "An Invoice that contains a Document level allowance (BG-20) in this VAT category "
                                  "shall contain the tax identifiers the category requires. [BR-Z-03]",
                          .check = delegate::identifiers<FAMILY, Scope::DocumentAllowances>};
// The charges are scanned only to learn whether Z occurs; their amounts and rates do not matter
// here.
inline constexpr Rule R04{.id = "BR-Z-04",
                          .text = "An Invoice that contains a Document level charge (BG-21) in this VAT category "
                                  "shall contain the tax identifiers the category requires. [BR-Z-04]",
                          .check = delegate::identifiers<FAMILY, Scope::DocumentCharges>};
// 0 and 0.00 both pass, but the rate has to be stated: a line without one is reported.
inline constexpr Rule R05{.id = "BR-Z-05",
                          .text = "In an Invoice line (BG-25) in this VAT category the Invoiced item VAT rate "
                                  "(BT-152) shall satisfy the category's rate rule. [BR-Z-05]",
                          .check = delegate::rate<FAMILY, Scope::Lines>};
// A missing BT-96 is reported like a rate above zero, since Zero needs a value to look at.
inline constexpr Rule R06{.id = "BR-Z-06",
                          .text = "In a Document level allowance (BG-20) in this VAT category the VAT rate (BT-96) "
                                  "shall satisfy the category's rate rule. [BR-Z-06]",
                          .check = delegate::rate<FAMILY, Scope::DocumentAllowances>};
// Charges follow the rate rule of the lines; only the list and the term differ.
inline constexpr Rule R07{.id = "BR-Z-07",
                          .text = "In a Document level charge (BG-21) in this VAT category the VAT rate (BT-103) "
                                  "shall satisfy the category's rate rule. [BR-Z-07]",
                          .check = delegate::rate<FAMILY, Scope::DocumentCharges>};
// Rates are ignored in the sum. A Z line wrongly stated at 5 still counts, so its mistake shows up
// in R05 and does not cause a second finding here.
inline constexpr Rule R08{.id = "BR-Z-08",
                          .text = "The VAT category taxable amount (BT-116) shall equal the sum of Invoice line net "
                                  "amounts (BT-131) plus document level charges (BT-99) minus document level "
                                  "allowances (BT-92) in this VAT category. [BR-Z-08]",
                          .check = delegate::taxable_amount<FAMILY>};
// The tax is compared with zero in minor units, so 0.01 and -0.01 are both reported. The tolerance
// of the derived families does not apply.
inline constexpr Rule R09{.id = "BR-Z-09",
                          .text = "The VAT category tax amount (BT-117) in a VAT breakdown (BG-23) with this VAT "
                                  "category shall satisfy the category's tax rule. [BR-Z-09]",
                          .check = delegate::tax_amount<FAMILY>};
// Although the rate is zero, no reason may be given. This sets Z apart from E.
inline constexpr Rule R10{.id = "BR-Z-10",
                          .text = "A VAT breakdown (BG-23) with this VAT category shall have, or shall not have, a "
                                  "VAT exemption reason code (BT-121) or text (BT-120) as the category requires. "
                                  "[BR-Z-10]",
                          .check = delegate::exemption_reason<FAMILY>};
}  // namespace z

namespace e {
// The settings equal those of Z, and so do the accepted identifiers. The two families part only in
// R10, where E must give a reason.
inline constexpr Family FAMILY{
    .category = codes::VatCategory::E, .rate = RateRule::Zero, .derived_tax = false, .single_group = true};
// The trigger is the content. An E group that no line, allowance or charge refers to is not
// reported here, but R08 still expects its amount to be zero within the tolerance.
inline constexpr Rule R01{.id = "BR-E-01",
                          .text = "An Invoice that contains an Invoice line (BG-25), a Document level allowance "
                                  "(BG-20) or a Document level charge (BG-21) with this VAT category shall contain "
                                  "the required number of VAT breakdown (BG-23) groups for it. [BR-E-01]",
                          .check = delegate::groups<FAMILY>};
// BT-32 alone satisfies the policy, which is not so for the families ic and g.
inline constexpr Rule R02{.id = "BR-E-02",
                          .text = "An Invoice that contains an Invoice line (BG-25) in this VAT category shall "
                                  "contain the tax identifiers the category requires. [BR-E-02]",
                          .check = delegate::identifiers<FAMILY, Scope::Lines>};
inline constexpr Rule R03{.id = "BR-E-03",
                          .text = "An Invoice that contains a Document level allowance (BG-20) in this VAT category "
                                  "shall contain the tax identifiers the category requires. [BR-E-03]",
                          .check = delegate::identifiers<FAMILY, Scope::DocumentAllowances>};
inline constexpr Rule R04{.id = "BR-E-04",
                          .text = "An Invoice that contains a Document level charge (BG-21) in this VAT category "
                                  "shall contain the tax identifiers the category requires. [BR-E-04]",
                          .check = delegate::identifiers<FAMILY, Scope::DocumentCharges>};
// Zero is judged by value, so the number of decimals in the stated rate is irrelevant.
inline constexpr Rule R05{.id = "BR-E-05",
                          .text = "In an Invoice line (BG-25) in this VAT category the Invoiced item VAT rate "
                                  "(BT-152) shall satisfy the category's rate rule. [BR-E-05]",
                          .check = delegate::rate<FAMILY, Scope::Lines>};
inline constexpr Rule R06{.id = "BR-E-06",
                          .text = "In a Document level allowance (BG-20) in this VAT category the VAT rate (BT-96) "
                                  "shall satisfy the category's rate rule. [BR-E-06]",
                          .check = delegate::rate<FAMILY, Scope::DocumentAllowances>};
inline constexpr Rule R07{.id = "BR-E-07",
                          .text = "In a Document level charge (BG-21) in this VAT category the VAT rate (BT-103) "
                                  "shall satisfy the category's rate rule. [BR-E-07]",
                          .check = delegate::rate<FAMILY, Scope::DocumentCharges>};
// The expectation may be negative: lines of 50.00 and an allowance of 80.00 give -30.00, and the
// group must state that within the tolerance.
inline constexpr Rule R08{.id = "BR-E-08",
                          .text = "The VAT category taxable amount (BT-116) shall equal the sum of Invoice line net "
                                  "amounts (BT-131) plus document level charges (BT-99) minus document level "
                                  "allowances (BT-92) in this VAT category. [BR-E-08]",
                          .check = delegate::taxable_amount<FAMILY>};
// The stated rate of the group is not used, because derived_tax is false; the tax must be 0.00 in
// any case.
inline constexpr Rule R09{.id = "BR-E-09",
                          .text = "The VAT category tax amount (BT-117) in a VAT breakdown (BG-23) with this VAT "
                                  "category shall satisfy the category's tax rule. [BR-E-09]",
                          .check = delegate::tax_amount<FAMILY>};
// A code alone, a text alone or both satisfy the rule. It looks at each E group, so if there are
// two, each needs its own reason.
inline constexpr Rule R10{.id = "BR-E-10",
                          .text = "A VAT breakdown (BG-23) with this VAT category shall have, or shall not have, a "
                                  "VAT exemption reason code (BT-121) or text (BT-120) as the category requires. "
                                  "[BR-E-10]",
                          .check = delegate::exemption_reason<FAMILY>};
}  // namespace e

namespace ae {
// Again the settings of Z. What sets this family apart is the identifier policy, which asks for
// the buyer as well as the seller.
inline constexpr Family FAMILY{
    .category = codes::VatCategory::AE, .rate = RateRule::Zero, .derived_tax = false, .single_group = true};
// With neither a line, an allowance nor a charge in AE the rule passes without counting groups.
inline constexpr Rule R01{.id = "BR-AE-01",
                          .text = "An Invoice that contains an Invoice line (BG-25), a Document level allowance "
                                  "(BG-20) or a Document level charge (BG-21) with this VAT category shall contain "
                                  "the required number of VAT breakdown (BG-23) groups for it. [BR-AE-01]",
                          .check = delegate::groups<FAMILY>};
// Needs one of BT-31, BT-32 or BT-63 and also BT-48 or BT-47. A seller's VAT identifier without a
// buyer identifier therefore fails.
inline constexpr Rule R02{.id = "BR-AE-02",
                          .text = "An Invoice that contains an Invoice line (BG-25) in this VAT category shall "
                                  "contain the tax identifiers the category requires. [BR-AE-02]",
                          .check = delegate::identifiers<FAMILY, Scope::Lines>};
// When only the buyer's side is missing, the finding still points at BT-31 in BG-4, because the
// checker reports one fixed place for the whole policy.
inline constexpr Rule R03{.id = "BR-AE-03",
                          .text = "An Invoice that contains a Document level allowance (BG-20) in this VAT category "
                                  "shall contain the tax identifiers the category requires. [BR-AE-03]",
                          .check = delegate::identifiers<FAMILY, Scope::DocumentAllowances>};
// Does not depend on R02 or R03 having run: the policy is worked out again from the invoice.
inline constexpr Rule R04{.id = "BR-AE-04",
                          .text = "An Invoice that contains a Document level charge (BG-21) in this VAT category "
                                  "shall contain the tax identifiers the category requires. [BR-AE-04]",
                          .check = delegate::identifiers<FAMILY, Scope::DocumentCharges>};
// A positive rate is reported here, whatever tax the breakdown states.
inline constexpr Rule R05{.id = "BR-AE-05",
                          .text = "In an Invoice line (BG-25) in this VAT category the Invoiced item VAT rate "
                                  "(BT-152) shall satisfy the category's rate rule. [BR-AE-05]",
                          .check = delegate::rate<FAMILY, Scope::Lines>};
inline constexpr Rule R06{.id = "BR-AE-06",
                          .text = "In a Document level allowance (BG-20) in this VAT category the VAT rate (BT-96) "
                                  "shall satisfy the category's rate rule. [BR-AE-06]",
                          .check = delegate::rate<FAMILY, Scope::DocumentAllowances>};
inline constexpr Rule R07{.id = "BR-AE-07",
                          .text = "In a Document level charge (BG-21) in this VAT category the VAT rate (BT-103) "
                                  "shall satisfy the category's rate rule. [BR-AE-07]",
                          .check = delegate::rate<FAMILY, Scope::DocumentCharges>};
// All AE elements form one sum, so several stated rates cannot split the expectation.
inline constexpr Rule R08{.id = "BR-AE-08",
                          .text = "The VAT category taxable amount (BT-116) shall equal the sum of Invoice line net "
                                  "amounts (BT-131) plus document level charges (BT-99) minus document level "
                                  "allowances (BT-92) in this VAT category. [BR-AE-08]",
                          .check = delegate::taxable_amount<FAMILY>};
// Only the group's own tax amount is read; a correct taxable amount does not excuse a tax of one
// cent.
inline constexpr Rule R09{.id = "BR-AE-09",
                          .text = "The VAT category tax amount (BT-117) in a VAT breakdown (BG-23) with this VAT "
                                  "category shall satisfy the category's tax rule. [BR-AE-09]",
                          .check = delegate::tax_amount<FAMILY>};
// The reason is mandatory. The rule tests that it is present and not what it says.
inline constexpr Rule R10{.id = "BR-AE-10",
                          .text = "A VAT breakdown (BG-23) with this VAT category shall have, or shall not have, a "
                                  "VAT exemption reason code (BT-121) or text (BT-120) as the category requires. "
                                  "[BR-AE-10]",
                          .check = delegate::exemption_reason<FAMILY>};
}  // namespace ae

namespace ic {
// The rule ids carry IC while the category is K, so a search for the code finds this family only
// through this constant. The settings match those of ae; the identifier policy is stricter.
inline constexpr Family FAMILY{
    .category = codes::VatCategory::K, .rate = RateRule::Zero, .derived_tax = false, .single_group = true};
// Counts the groups whose code maps to K; the letters in the rule id play no part in the match.
inline constexpr Rule R01{.id = "BR-IC-01",
                          .text = "An Invoice that contains an Invoice line (BG-25), a Document level allowance "
                                  "(BG-20) or a Document level charge (BG-21) with this VAT category shall contain "
                                  "the required number of VAT breakdown (BG-23) groups for it. [BR-IC-01]",
                          .check = delegate::groups<FAMILY>};
// Needs BT-31 or BT-63 together with BT-48. Unlike in ae, the tax registration BT-32 and the
// buyer's legal registration BT-47 do not help.
inline constexpr Rule R02{.id = "BR-IC-02",
                          .text = "An Invoice that contains an Invoice line (BG-25) in this VAT category shall "
                                  "contain the tax identifiers the category requires. [BR-IC-02]",
                          .check = delegate::identifiers<FAMILY, Scope::Lines>};
// An allowance in K brings in the same two-sided requirement as a line does.
inline constexpr Rule R03{.id = "BR-IC-03",
                          .text = "An Invoice that contains a Document level allowance (BG-20) in this VAT category "
                                  "shall contain the tax identifiers the category requires. [BR-IC-03]",
                          .check = delegate::identifiers<FAMILY, Scope::DocumentAllowances>};
// A seller with only BT-32 passes the charge rule of ae, given a buyer identifier, but fails this
// one.
inline constexpr Rule R04{.id = "BR-IC-04",
                          .text = "An Invoice that contains a Document level charge (BG-21) in this VAT category "
                                  "shall contain the tax identifiers the category requires. [BR-IC-04]",
                          .check = delegate::identifiers<FAMILY, Scope::DocumentCharges>};
// The stated rate must be zero; leaving it out is not a way to say so.
inline constexpr Rule R05{.id = "BR-IC-05",
                          .text = "In an Invoice line (BG-25) in this VAT category the Invoiced item VAT rate "
                                  "(BT-152) shall satisfy the category's rate rule. [BR-IC-05]",
                          .check = delegate::rate<FAMILY, Scope::Lines>};
inline constexpr Rule R06{.id = "BR-IC-06",
                          .text = "In a Document level allowance (BG-20) in this VAT category the VAT rate (BT-96) "
                                  "shall satisfy the category's rate rule. [BR-IC-06]",
                          .check = delegate::rate<FAMILY, Scope::DocumentAllowances>};
inline constexpr Rule R07{.id = "BR-IC-07",
                          .text = "In a Document level charge (BG-21) in this VAT category the VAT rate (BT-103) "
                                  "shall satisfy the category's rate rule. [BR-IC-07]",
                          .check = delegate::rate<FAMILY, Scope::DocumentCharges>};
// Charges add to the sum and allowances reduce it: 200.00 in lines, 15.00 in charges and 5.00 in
// allowances give 210.00.
inline constexpr Rule R08{.id = "BR-IC-08",
                          .text = "The VAT category taxable amount (BT-116) shall equal the sum of Invoice line net "
                                  "amounts (BT-131) plus document level charges (BT-99) minus document level "
                                  "allowances (BT-92) in this VAT category. [BR-IC-08]",
                          .check = delegate::taxable_amount<FAMILY>};
// Has no arithmetic failure path, because a required zero is compared without computing anything.
inline constexpr Rule R09{.id = "BR-IC-09",
                          .text = "The VAT category tax amount (BT-117) in a VAT breakdown (BG-23) with this VAT "
                                  "category shall satisfy the category's tax rule. [BR-IC-09]",
                          .check = delegate::tax_amount<FAMILY>};
// Passes with BT-121 alone, with BT-120 alone or with both; an absence of both is reported at
// BT-120.
inline constexpr Rule R10{.id = "BR-IC-10",
                          .text = "A VAT breakdown (BG-23) with this VAT category shall have, or shall not have, a "
                                  "VAT exemption reason code (BT-121) or text (BT-120) as the category requires. "
                                  "[BR-IC-10]",
                          .check = delegate::exemption_reason<FAMILY>};
}  // namespace ic

namespace g {
// The settings of ic once more, with an identifier policy that looks at the seller's side alone.
inline constexpr Family FAMILY{
    .category = codes::VatCategory::G, .rate = RateRule::Zero, .derived_tax = false, .single_group = true};
// Two G groups are reported even if their amounts add up to the right total.
inline constexpr Rule R01{.id = "BR-G-01",
                          .text = "An Invoice that contains an Invoice line (BG-25), a Document level allowance "
                                  "(BG-20) or a Document level charge (BG-21) with this VAT category shall contain "
                                  "the required number of VAT breakdown (BG-23) groups for it. [BR-G-01]",
                          .check = delegate::groups<FAMILY>};
// Needs BT-31 or BT-63. BT-32 does not count, and no identifier of the buyer is asked for.
inline constexpr Rule R02{.id = "BR-G-02",
                          .text = "An Invoice that contains an Invoice line (BG-25) in this VAT category shall "
                                  "contain the tax identifiers the category requires. [BR-G-02]",
                          .check = delegate::identifiers<FAMILY, Scope::Lines>};
// The representative's BT-63 can stand in for a seller without BT-31.
inline constexpr Rule R03{.id = "BR-G-03",
                          .text = "An Invoice that contains a Document level allowance (BG-20) in this VAT category "
                                  "shall contain the tax identifiers the category requires. [BR-G-03]",
                          .check = delegate::identifiers<FAMILY, Scope::DocumentAllowances>};
inline constexpr Rule R04{.id = "BR-G-04",
                          .text = "An Invoice that contains a Document level charge (BG-21) in this VAT category "
                                  "shall contain the tax identifiers the category requires. [BR-G-04]",
                          .check = delegate::identifiers<FAMILY, Scope::DocumentCharges>};
// Each G line is tested on its own, so one wrong rate does not hide another.
inline constexpr Rule R05{.id = "BR-G-05",
                          .text = "In an Invoice line (BG-25) in this VAT category the Invoiced item VAT rate "
                                  "(BT-152) shall satisfy the category's rate rule. [BR-G-05]",
                          .check = delegate::rate<FAMILY, Scope::Lines>};
inline constexpr Rule R06{.id = "BR-G-06",
                          .text = "In a Document level allowance (BG-20) in this VAT category the VAT rate (BT-96) "
                                  "shall satisfy the category's rate rule. [BR-G-06]",
                          .check = delegate::rate<FAMILY, Scope::DocumentAllowances>};
inline constexpr Rule R07{.id = "BR-G-07",
                          .text = "In a Document level charge (BG-21) in this VAT category the VAT rate (BT-103) "
                                  "shall satisfy the category's rate rule. [BR-G-07]",
                          .check = delegate::rate<FAMILY, Scope::DocumentCharges>};
// With two G groups each is compared with the full sum and not with a share of it, so a split
// amount can give findings here in addition to the one from R01.
inline constexpr Rule R08{.id = "BR-G-08",
                          .text = "The VAT category taxable amount (BT-116) shall equal the sum of Invoice line net "
                                  "amounts (BT-131) plus document level charges (BT-99) minus document level "
                                  "allowances (BT-92) in this VAT category. [BR-G-08]",
                          .check = delegate::taxable_amount<FAMILY>};
// A negative tax is reported as well, since anything but zero minor units fails.
inline constexpr Rule R09{.id = "BR-G-09",
                          .text = "The VAT category tax amount (BT-117) in a VAT breakdown (BG-23) with this VAT "
                                  "category shall satisfy the category's tax rule. [BR-G-09]",
                          .check = delegate::tax_amount<FAMILY>};
// The requirement follows from requires_reason, so it cannot be changed through this family's
// FAMILY.
inline constexpr Rule R10{.id = "BR-G-10",
                          .text = "A VAT breakdown (BG-23) with this VAT category shall have, or shall not have, a "
                                  "VAT exemption reason code (BT-121) or text (BT-120) as the category requires. "
                                  "[BR-G-10]",
                          .check = delegate::exemption_reason<FAMILY>};
}  // namespace g

namespace o {
// The one family with RateRule::Absent. As single_group is true, both the parts and the groups use
// an absent rate as key, so the sum is found even if an element wrongly states a rate.
inline constexpr Family FAMILY{
    .category = codes::VatCategory::O, .rate = RateRule::Absent, .derived_tax = false, .single_group = true};
// Demands the single O group. That no other groups stand beside it is a separate matter, checked
// by BR-O-11.
inline constexpr Rule R01{.id = "BR-O-01",
                          .text = "An Invoice that contains an Invoice line (BG-25), a Document level allowance "
                                  "(BG-20) or a Document level charge (BG-21) with this VAT category shall contain "
                                  "the required number of VAT breakdown (BG-23) groups for it. [BR-O-01]",
                          .check = delegate::groups<FAMILY>};
// Works the other way round from the other families: BT-31, BT-63 and BT-48 must all be absent,
// and one of them present is enough for a finding. BT-32 and BT-47 are not consulted.
inline constexpr Rule R02{.id = "BR-O-02",
                          .text = "An Invoice that contains an Invoice line (BG-25) in this VAT category shall "
                                  "contain the tax identifiers the category requires. [BR-O-02]",
                          .check = delegate::identifiers<FAMILY, Scope::Lines>};
// The finding points at BT-31 even when the identifier that should be absent is the buyer's BT-48.
inline constexpr Rule R03{.id = "BR-O-03",
                          .text = "An Invoice that contains a Document level allowance (BG-20) in this VAT category "
                                  "shall contain the tax identifiers the category requires. [BR-O-03]",
                          .check = delegate::identifiers<FAMILY, Scope::DocumentAllowances>};
// A charge in O is enough to forbid the identifiers, whatever the categories of the lines.
inline constexpr Rule R04{.id = "BR-O-04",
                          .text = "An Invoice that contains a Document level charge (BG-21) in this VAT category "
                                  "shall contain the tax identifiers the category requires. [BR-O-04]",
                          .check = delegate::identifiers<FAMILY, Scope::DocumentCharges>};
// Any stated rate is reported, including 0. A line that satisfies the rule of Z therefore breaks
// this one.
inline constexpr Rule R05{.id = "BR-O-05",
                          .text = "In an Invoice line (BG-25) in this VAT category the Invoiced item VAT rate "
                                  "(BT-152) shall satisfy the category's rate rule. [BR-O-05]",
                          .check = delegate::rate<FAMILY, Scope::Lines>};
// The test is for presence only, so the value of BT-96 is never compared.
inline constexpr Rule R06{.id = "BR-O-06",
                          .text = "In a Document level allowance (BG-20) in this VAT category the VAT rate (BT-96) "
                                  "shall satisfy the category's rate rule. [BR-O-06]",
                          .check = delegate::rate<FAMILY, Scope::DocumentAllowances>};
// Reports a charge that carries BT-103 at all, with its position in the list.
inline constexpr Rule R07{.id = "BR-O-07",
                          .text = "In a Document level charge (BG-21) in this VAT category the VAT rate (BT-103) "
                                  "shall satisfy the category's rate rule. [BR-O-07]",
                          .check = delegate::rate<FAMILY, Scope::DocumentCharges>};
// Elements that break R05 to R07 by stating a rate still enter this sum, so one mistake does not
// turn into two findings.
inline constexpr Rule R08{.id = "BR-O-08",
                          .text = "The VAT category taxable amount (BT-116) shall equal the sum of Invoice line net "
                                  "amounts (BT-131) plus document level charges (BT-99) minus document level "
                                  "allowances (BT-92) in this VAT category. [BR-O-08]",
                          .check = delegate::taxable_amount<FAMILY>};
// A tax of zero must be stated exactly, although elements in O carry no rate.
inline constexpr Rule R09{.id = "BR-O-09",
                          .text = "The VAT category tax amount (BT-117) in a VAT breakdown (BG-23) with this VAT "
                                  "category shall satisfy the category's tax rule. [BR-O-09]",
                          .check = delegate::tax_amount<FAMILY>};
// A group in O must explain itself with a code or a text, as in e, ae, ic and g.
inline constexpr Rule R10{.id = "BR-O-10",
                          .text = "A VAT breakdown (BG-23) with this VAT category shall have, or shall not have, a "
                                  "VAT exemption reason code (BT-121) or text (BT-120) as the category requires. "
                                  "[BR-O-10]",
                          .check = delegate::exemption_reason<FAMILY>};
}  // namespace o

namespace ig {
// The ids carry IG while the category is L. Configured like s, with several groups and a derived
// tax, except that a rate of zero is allowed.
inline constexpr Family FAMILY{
    .category = codes::VatCategory::L, .rate = RateRule::NonNegative, .derived_tax = true, .single_group = false};
// One L group satisfies the count even when the content has several rates, because the groups are
// counted and not matched here.
inline constexpr Rule R01{.id = "BR-IG-01",
                          .text = "An Invoice that contains an Invoice line (BG-25), a Document level allowance "
                                  "(BG-20) or a Document level charge (BG-21) with this VAT category shall contain "
                                  "the required number of VAT breakdown (BG-23) groups for it. [BR-IG-01]",
                          .check = delegate::groups<FAMILY>};
// BT-31, BT-32 or BT-63 will do, as for S.
inline constexpr Rule R02{.id = "BR-IG-02",
                          .text = "An Invoice that contains an Invoice line (BG-25) in this VAT category shall "
                                  "contain the tax identifiers the category requires. [BR-IG-02]",
                          .check = delegate::identifiers<FAMILY, Scope::Lines>};
inline constexpr Rule R03{.id = "BR-IG-03",
                          .text = "An Invoice that contains a Document level allowance (BG-20) in this VAT category "
                                  "shall contain the tax identifiers the category requires. [BR-IG-03]",
                          .check = delegate::identifiers<FAMILY, Scope::DocumentAllowances>};
inline constexpr Rule R04{.id = "BR-IG-04",
                          .text = "An Invoice that contains a Document level charge (BG-21) in this VAT category "
                                  "shall contain the tax identifiers the category requires. [BR-IG-04]",
                          .check = delegate::identifiers<FAMILY, Scope::DocumentCharges>};
// 0 passes; a negative rate and a missing one fail. The presence test is what separates this from
// simply not being negative.
inline constexpr Rule R05{.id = "BR-IG-05",
                          .text = "In an Invoice line (BG-25) in this VAT category the Invoiced item VAT rate "
                                  "(BT-152) shall satisfy the category's rate rule. [BR-IG-05]",
                          .check = delegate::rate<FAMILY, Scope::Lines>};
// An allowance at 0 is valid here but would be reported in s.
inline constexpr Rule R06{.id = "BR-IG-06",
                          .text = "In a Document level allowance (BG-20) in this VAT category the VAT rate (BT-96) "
                                  "shall satisfy the category's rate rule. [BR-IG-06]",
                          .check = delegate::rate<FAMILY, Scope::DocumentAllowances>};
inline constexpr Rule R07{.id = "BR-IG-07",
                          .text = "In a Document level charge (BG-21) in this VAT category the VAT rate (BT-103) "
                                  "shall satisfy the category's rate rule. [BR-IG-07]",
                          .check = delegate::rate<FAMILY, Scope::DocumentCharges>};
// Zero is a rate like any other: lines at 0 and at 7 form two sums, and a group at 0 is compared
// with the first one only.
inline constexpr Rule R08{.id = "BR-IG-08",
                          .text = "The VAT category taxable amount (BT-116) shall equal the sum of Invoice line net "
                                  "amounts (BT-131) plus document level charges (BT-99) minus document level "
                                  "allowances (BT-92) in this VAT category. [BR-IG-08]",
                          .check = delegate::taxable_amount<FAMILY>};
// At a rate of 0 the derived tax is 0, yet the tolerance still applies: a stated 0.99 passes and
// 1.00 is reported. The families with derived_tax false would report both.
inline constexpr Rule R09{.id = "BR-IG-09",
                          .text = "The VAT category tax amount (BT-117) in a VAT breakdown (BG-23) with this VAT "
                                  "category shall satisfy the category's tax rule. [BR-IG-09]",
                          .check = delegate::tax_amount<FAMILY>};
// No reason may be given, even for a group at rate 0, since the answer depends on the category and
// not on the rate.
inline constexpr Rule R10{.id = "BR-IG-10",
                          .text = "A VAT breakdown (BG-23) with this VAT category shall have, or shall not have, a "
                                  "VAT exemption reason code (BT-121) or text (BT-120) as the category requires. "
                                  "[BR-IG-10]",
                          .check = delegate::exemption_reason<FAMILY>};
}  // namespace ig

namespace ip {
// The ids carry IP while the category is M. Settings, accepted identifiers and the ban on a reason
// all equal those of ig, so a change meant for both families has to be made twice.
inline constexpr Family FAMILY{
    .category = codes::VatCategory::M, .rate = RateRule::NonNegative, .derived_tax = true, .single_group = false};
// M and L are counted separately: an L group does not satisfy content in M.
inline constexpr Rule R01{.id = "BR-IP-01",
                          .text = "An Invoice that contains an Invoice line (BG-25), a Document level allowance "
                                  "(BG-20) or a Document level charge (BG-21) with this VAT category shall contain "
                                  "the required number of VAT breakdown (BG-23) groups for it. [BR-IP-01]",
                          .check = delegate::groups<FAMILY>};
// Lines in L do not trigger this rule, although the policy behind it is the same.
inline constexpr Rule R02{.id = "BR-IP-02",
                          .text = "An Invoice that contains an Invoice line (BG-25) in this VAT category shall "
                                  "contain the tax identifiers the category requires. [BR-IP-02]",
                          .check = delegate::identifiers<FAMILY, Scope::Lines>};
inline constexpr Rule R03{.id = "BR-IP-03",
                          .text = "An Invoice that contains a Document level allowance (BG-20) in this VAT category "
                                  "shall contain the tax identifiers the category requires. [BR-IP-03]",
                          .check = delegate::identifiers<FAMILY, Scope::DocumentAllowances>};
inline constexpr Rule R04{.id = "BR-IP-04",
                          .text = "An Invoice that contains a Document level charge (BG-21) in this VAT category "
                                  "shall contain the tax identifiers the category requires. [BR-IP-04]",
                          .check = delegate::identifiers<FAMILY, Scope::DocumentCharges>};
// Uses the same comparison as ig, so a line at 0 passes in both.
inline constexpr Rule R05{.id = "BR-IP-05",
                          .text = "In an Invoice line (BG-25) in this VAT category the Invoiced item VAT rate "
                                  "(BT-152) shall satisfy the category's rate rule. [BR-IP-05]",
                          .check = delegate::rate<FAMILY, Scope::Lines>};
inline constexpr Rule R06{.id = "BR-IP-06",
                          .text = "In a Document level allowance (BG-20) in this VAT category the VAT rate (BT-96) "
                                  "shall satisfy the category's rate rule. [BR-IP-06]",
                          .check = delegate::rate<FAMILY, Scope::DocumentAllowances>};
inline constexpr Rule R07{.id = "BR-IP-07",
                          .text = "In a Document level charge (BG-21) in this VAT category the VAT rate (BT-103) "
                                  "shall satisfy the category's rate rule. [BR-IP-07]",
                          .check = delegate::rate<FAMILY, Scope::DocumentCharges>};
// A group at a rate that no M element uses is compared with 0.00, so a stated 25.00 is reported.
// An element without a rate forms a sum of its own, matched by a group without a rate.
inline constexpr Rule R08{.id = "BR-IP-08",
                          .text = "The VAT category taxable amount (BT-116) shall equal the sum of Invoice line net "
                                  "amounts (BT-131) plus document level charges (BT-99) minus document level "
                                  "allowances (BT-92) in this VAT category. [BR-IP-08]",
                          .check = delegate::taxable_amount<FAMILY>};
// A group without a rate is computed at zero. If the product of amount and rate cannot be held
// exactly, an arithmetic failure is reported in place of a comparison.
inline constexpr Rule R09{.id = "BR-IP-09",
                          .text = "The VAT category tax amount (BT-117) in a VAT breakdown (BG-23) with this VAT "
                                  "category shall satisfy the category's tax rule. [BR-IP-09]",
                          .check = delegate::tax_amount<FAMILY>};
// Like in s, z and ig, a reason in the group is the fault and its absence is correct.
inline constexpr Rule R10{.id = "BR-IP-10",
                          .text = "A VAT breakdown (BG-23) with this VAT category shall have, or shall not have, a "
                                  "VAT exemption reason code (BT-121) or text (BT-120) as the category requires. "
                                  "[BR-IP-10]",
                          .check = delegate::exemption_reason<FAMILY>};
}  // namespace ip

// ---- split payment and not subject to VAT ----

namespace checks {
// These take the same two parameters as the delegates, so rules outside the families are stored
// and called in the same way.
void br_b_01(const invoice::Invoice&, Findings&);
void br_b_02(const invoice::Invoice&, Findings&);
void br_o_11(const invoice::Invoice&, Findings&);
void br_o_12(const invoice::Invoice&, Findings&);
void br_o_13(const invoice::Invoice&, Findings&);
void br_o_14(const invoice::Invoice&, Findings&);
}  // namespace checks

// Both the seller's and the buyer's country must read exactly IT, and an absent one fails. The
// rule applies once B occurs in the content and reports at most one finding, placed at BT-3.
inline constexpr Rule BR_B_01{.id = "BR-B-01",
                              .text = "An Invoice where the VAT category code (BT-151, BT-95 or BT-102) is \"Split "
                                      "payment\" shall be a domestic Italian invoice.",
                              .terms = term_list<40, 55>,
                              .check = checks::br_b_01,
                              .basis = Basis::artefact};
// Needs both B and S among the used categories; either alone passes. The finding names BG-23 as a
// whole, since the conflict belongs to no single element.
inline constexpr Rule BR_B_02{.id = "BR-B-02",
                              .text = "An Invoice that contains a line, allowance or charge where the VAT category "
                                      "code is \"Split payment\" shall not contain one where it is \"Standard "
                                      "rated\".",
                              .terms = term_list<151>,
                              .check = checks::br_b_02,
                              .basis = Basis::artefact};
// Reports each group that is not O at its BT-118. Several O groups do not conflict here; their
// number is judged by BR-O-01.
inline constexpr Rule BR_O_11{.id = "BR-O-11",
                              .text = "An Invoice that contains a VAT breakdown group (BG-23) with a VAT category code "
                                      "(BT-118) \"Not subject to VAT\" shall not contain other VAT breakdown groups "
                                      "(BG-23).",
                              .terms = term_list<118>,
                              .check = checks::br_o_11};
// The check itself walks only the lines, at BT-151. Allowances and charges are reported by the
// next two rules, so an element gives one finding and not two.
inline constexpr Rule BR_O_12{.id = "BR-O-12",
                              .text = "An Invoice that contains a VAT breakdown group (BG-23) with a VAT category code "
                                      "(BT-118) \"Not subject to VAT\" shall not contain an Invoice line (BG-25), a "
                                      "Document level allowance (BG-20) or a Document level charge (BG-21) in another "
                                      "category.",
                              .terms = term_list<151>,
                              .check = checks::br_o_12};
// Triggered by an O group in the breakdown and not by O in the content. Each allowance with
// another code is reported at its position.
inline constexpr Rule BR_O_13{.id = "BR-O-13",
                              .text = "An Invoice that contains a VAT breakdown group (BG-23) with a VAT category code "
                                      "(BT-118) \"Not subject to VAT\" shall not contain Document level allowances "
                                      "(BG-20) where the VAT category code (BT-95) is not \"Not subject to VAT\".",
                              .terms = term_list<95>,
                              .check = checks::br_o_13};
// The counterpart of BR-O-13 for charges; both share report_not_o and differ in the list, the
// group and the term.
inline constexpr Rule BR_O_14{.id = "BR-O-14",
                              .text = "An Invoice that contains a VAT breakdown group (BG-23) with a VAT category code "
                                      "(BT-118) \"Not subject to VAT\" shall not contain Document level charges "
                                      "(BG-21) where the VAT category code (BT-102) is not \"Not subject to VAT\".",
                              .terms = term_list<102>,
                              .check = checks::br_o_14};

// The second list of the core registry: the families in category order, each
// R01 to R10, then the rules of B and O.
inline constexpr std::array<const Rule*, 96> ALL{
    &s::R01, &s::R02, &s::R03, &s::R04, &s::R05,
    &s::R06, &s::R07, &s::R08, &s::R09, &s::R10,
    &z::R01, &z::R02, &z::R03, &z::R04, &z::R05,
    &z::R06, &z::R07, &z::R08, &z::R09, &z::R10,
    &e::R01, &e::R02, &e::R03, &e::R04, &e::R05,
    &e::R06, &e::R07, &e::R08, &e::R09, &e::R10,
    &ae::R01, &ae::R02, &ae::R03, &ae::R04, &ae::R05,
    &ae::R06, &ae::R07, &ae::R08, &ae::R09, &ae::R10,
    &ic::R01, &ic::R02, &ic::R03, &ic::R04, &ic::R05,
    &ic::R06, &ic::R07, &ic::R08, &ic::R09, &ic::R10,
    &g::R01, &g::R02, &g::R03, &g::R04, &g::R05,
    &g::R06, &g::R07, &g::R08, &g::R09, &g::R10,
    &o::R01, &o::R02, &o::R03, &o::R04, &o::R05,
    &o::R06, &o::R07, &o::R08, &o::R09, &o::R10,
    &ig::R01, &ig::R02, &ig::R03, &ig::R04, &ig::R05,
    &ig::R06, &ig::R07, &ig::R08, &ig::R09, &ig::R10,
    &ip::R01, &ip::R02, &ip::R03, &ip::R04, &ip::R05,
    &ip::R06, &ip::R07, &ip::R08, &ip::R09, &ip::R10,
    &BR_B_01, &BR_B_02, &BR_O_11, &BR_O_12, &BR_O_13, &BR_O_14,
};

}  // namespace belvarn::validation::rules::category
