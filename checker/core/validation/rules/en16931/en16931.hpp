/*
 * Binds each rule's id, wording and business terms to the function that checks it, as constant
 * records that can be read without running anything. The checks are declared first because the
 * records take their addresses, and the array at the end takes the addresses of the records. Being
 * inline constexpr, a record is one object for the whole program, so its address can identify it.
 * A new rule needs a declaration, a definition, a record and an entry in the array, whose size is
 * written out; a record left out of the array is not run through it.
 */
#pragma once
// The EN 16931 business rules on the invoice as a whole: mandatory header terms,
// lines, the VAT breakdown, the document totals and their sums, the code lists of
// BT-3, BT-5, BT-118, BT-151 and BT-130, and three rules of this checker's own.
// The VAT category families are in core/validation/rules/category/.

#include "core/validation/validation.hpp"

#include <array>

namespace belvarn::validation::rules {

// The check of each record; reached only through the records.
namespace en16931_checks {
// The functions share one signature so that each fits the check field of a record. They return
// nothing: a rule has passed if it added no finding. They stand in the same order as the array at
// the end, whereas the records are grouped by topic.
void br_01(const invoice::Invoice&, Findings&);
void br_02(const invoice::Invoice&, Findings&);
void br_03(const invoice::Invoice&, Findings&);
void br_04(const invoice::Invoice&, Findings&);
void br_05(const invoice::Invoice&, Findings&);
void br_06(const invoice::Invoice&, Findings&);
void br_07(const invoice::Invoice&, Findings&);
void br_09(const invoice::Invoice&, Findings&);
void br_11(const invoice::Invoice&, Findings&);
void br_16(const invoice::Invoice&, Findings&);
void br_21(const invoice::Invoice&, Findings&);
void br_23(const invoice::Invoice&, Findings&);
void br_25(const invoice::Invoice&, Findings&);
void br_27(const invoice::Invoice&, Findings&);
void br_28(const invoice::Invoice&, Findings&);
void br_29(const invoice::Invoice&, Findings&);
void br_30(const invoice::Invoice&, Findings&);
void br_47(const invoice::Invoice&, Findings&);
void br_48(const invoice::Invoice&, Findings&);
void br_cl_01(const invoice::Invoice&, Findings&);
void br_cl_04(const invoice::Invoice&, Findings&);
void br_cl_17(const invoice::Invoice&, Findings&);
void br_cl_18(const invoice::Invoice&, Findings&);
void br_cl_23(const invoice::Invoice&, Findings&);
void br_co_04(const invoice::Invoice&, Findings&);
void br_co_10(const invoice::Invoice&, Findings&);
void br_co_11(const invoice::Invoice&, Findings&);
void br_co_12(const invoice::Invoice&, Findings&);
void br_co_13(const invoice::Invoice&, Findings&);
void br_co_14(const invoice::Invoice&, Findings&);
void br_co_15(const invoice::Invoice&, Findings&);
void br_co_16(const invoice::Invoice&, Findings&);
void br_co_17(const invoice::Invoice&, Findings&);
void br_co_18(const invoice::Invoice&, Findings&);
void br_co_19(const invoice::Invoice&, Findings&);
void br_co_25(const invoice::Invoice&, Findings&);
void en_currency_01(const invoice::Invoice&, Findings&);
void en_ext_01(const invoice::Invoice&, Findings&);
void en_ext_02(const invoice::Invoice&, Findings&);
}  // namespace en16931_checks

// The hint of BR-CO-25: how a caller of the builder satisfies it.
inline constexpr std::string_view br_co_25_hint =
    "set BT-9 with `InvoiceBuilder::due_date`, or state BT-20 as free text with "
    "`InvoiceBuilder::payment_terms(\"Zahlbar innerhalb 14 Tagen ohne Abzug\")` — either one satisfies this, and "
    "neither is computed from the amount";

// ---- presence and header ----

inline constexpr Rule BR_01{.id = "BR-01",
                            .text = "An Invoice shall have a Specification identifier (BT-24).",
                            .terms = term_list<24>,
                            .check = en16931_checks::br_01};
// Tests for an empty string and nothing more, so a number made of spaces passes, and its form is
// not judged.
inline constexpr Rule BR_02{.id = "BR-02",
                            .text = "An Invoice shall have an Invoice number (BT-1).",
                            .terms = term_list<1>,
                            .check = en16931_checks::br_02};
// Asks for the date to be present; it is not compared with the due date or the invoicing period.
inline constexpr Rule BR_03{.id = "BR-03",
                            .text = "An Invoice shall have an Invoice issue date (BT-2).",
                            .terms = term_list<2>,
                            .check = en16931_checks::br_03};
// Covers the missing or blank code. Whether a given code is a known one is up to BR_CL_01, which
// stays silent on a blank, so an empty field yields one finding and not two.
inline constexpr Rule BR_04{.id = "BR-04",
                            .text = "An Invoice shall have an Invoice type code (BT-3).",
                            .terms = term_list<3>,
                            .check = en16931_checks::br_04};
// First of three rules on BT-5: a blank code is reported here, an unlisted one by BR_CL_04, and
// the listed but meaningless XXX by EN_CURRENCY_01.
inline constexpr Rule BR_05{.id = "BR-05",
                            .text = "An Invoice shall have an Invoice currency code (BT-5).",
                            .terms = term_list<5>,
                            .check = en16931_checks::br_05};
// The terms name BT-27 alone; the group BG-4 in the finding's path is supplied by the check.
// Anyone searching by path must look at the function, not at the record.
inline constexpr Rule BR_06{.id = "BR-06",
                            .text = "An Invoice shall contain the Seller name (BT-27).",
                            .terms = term_list<27>,
                            .check = en16931_checks::br_06};
inline constexpr Rule BR_07{.id = "BR-07",
                            .text = "An Invoice shall contain the Buyer name (BT-44).",
                            .terms = term_list<44>,
                            .check = en16931_checks::br_07};
// The text speaks of BG-5, but the finding is filed under BG-4, the group the check uses for the
// seller.
inline constexpr Rule BR_09{.id = "BR-09",
                            .text = "The Seller postal address (BG-5) shall contain a Seller country code (BT-40).",
                            .terms = term_list<40>,
                            .check = en16931_checks::br_09};
// Any country code that is not blank satisfies this; no rule in this header holds it against a
// list.
inline constexpr Rule BR_11{.id = "BR-11",
                            .text = "The Buyer postal address shall contain a Buyer country code (BT-55).",
                            .terms = term_list<55>,
                            .check = en16931_checks::br_11};
// Has no terms because it concerns a whole group, and its path likewise names BG-25 without a
// term. The per-line rules loop over the lines and say nothing when there are none, so the empty
// list has to be reported here.
inline constexpr Rule BR_16{.id = "BR-16",
                            .text = "An Invoice shall have at least one Invoice line (BG-25).",
                            .check = en16931_checks::br_16};
// The same for the VAT breakdown: with no groups, BR_47, BR_48, BR_CL_17 and BR_CO_17 have nothing
// to loop over and would let the invoice through.
inline constexpr Rule BR_CO_18{.id = "BR-CO-18",
                               .text = "An Invoice shall at least have one VAT breakdown group (BG-23).",
                               .check = en16931_checks::br_co_18};
// Lists both dates as terms, though the finding itself is placed on the end date BT-74. Equal
// dates are allowed.
inline constexpr Rule BR_29{.id = "BR-29",
                            .text = "If both Invoicing period start date (BT-73) and Invoicing period end date (BT-74) "
                                    "are given then the Invoicing period end date (BT-74) shall be later or equal to "
                                    "the Invoicing period start date (BT-73).",
                            .terms = term_list<73, 74>,
                            .check = en16931_checks::br_29};
// Applies once a period object exists. An invoice without one passes, so a reader of invoices that
// creates an empty period causes this finding.
inline constexpr Rule BR_CO_19{.id = "BR-CO-19",
                               .text = "If Invoicing period (BG-14) is used, the Invoicing period start date (BT-73) "
                                       "or the Invoicing period end date (BT-74) shall be filled, or both.",
                               .terms = term_list<73, 74>,
                               .check = en16931_checks::br_co_19};
// The check also looks at the kind of document, which the text does not mention: credit notes pass
// whatever is due. For an invoice, 0.01 due needs a date or terms, 0.00 needs neither.
inline constexpr Rule BR_CO_25{.id = "BR-CO-25",
                               .text = "In case the Amount due for payment (BT-115) is positive, either the Payment "
                                       "due date (BT-9) or the Payment terms (BT-20) shall be present.",
                               .terms = term_list<115, 9, 20>,
                               .check = en16931_checks::br_co_25,
                               .basis = Basis::standard};
// Matches the three capital letters exactly. It has to be a rule of its own because the code-list
// rule is satisfied by XXX, and so gives no finding next to this one.
inline constexpr Rule EN_CURRENCY_01{
    .id = "EN-CURRENCY-01",
    .text = "The Invoice currency code (BT-5) shall not be XXX. ISO 4217 XXX means \"no currency involved\", and "
            "BR-CL-04 accepts it because it is a real ISO code — so a document that was never configured validates "
            "as an invoice denominated in nothing.",
    .terms = term_list<5>,
    .check = en16931_checks::en_currency_01,
    .basis = Basis::own};

// ---- lines and VAT breakdown ----

inline constexpr Rule BR_21{.id = "BR-21",
                            .text = "Each Invoice line (BG-25) shall have an Invoice line identifier (BT-126).",
                            .terms = term_list<126>,
                            .check = en16931_checks::br_21};
// Concerns presence alone; a code that is there but not in the list goes to BR_CL_23.
inline constexpr Rule BR_23{.id = "BR-23",
                            .text = "An Invoice line (BG-25) shall have an Invoiced quantity unit of measure code "
                                    "(BT-130).",
                            .terms = term_list<130>,
                            .check = en16931_checks::br_23};
// An item name of spaces passes, because the check tests for an empty string and not for a blank
// one.
inline constexpr Rule BR_25{.id = "BR-25",
                            .text = "Each Invoice line (BG-25) shall contain the Item name (BT-153).",
                            .terms = term_list<153>,
                            .check = en16931_checks::br_25};
// Zero is allowed, also when written as -0.00, so free items pass.
inline constexpr Rule BR_27{.id = "BR-27",
                            .text = "The Item net price (BT-146) shall NOT be negative.",
                            .terms = term_list<146>,
                            .check = en16931_checks::br_27};
// Speaks only about a gross price that is given. It is not compared with the net price, so a gross
// price below the net one passes here.
inline constexpr Rule BR_28{.id = "BR-28",
                            .text = "The Item gross price (BT-148) shall NOT be negative.",
                            .terms = term_list<148>,
                            .check = en16931_checks::br_28};
// The counterpart of BR_29 for each line. There is no line-level counterpart of BR_CO_19 in this
// header, so a line period with neither date passes.
inline constexpr Rule BR_30{.id = "BR-30",
                            .text = "If both Invoice line period start date (BT-134) and Invoice line period end date "
                                    "(BT-135) are given then the Invoice line period end date (BT-135) shall be later "
                                    "or equal to the Invoice line period start date (BT-134).",
                            .terms = term_list<134, 135>,
                            .check = en16931_checks::br_30};
// Blank codes are reported here and unlisted ones by BR_CL_18, both on the same path, so the rule
// id is what tells the two cases apart.
inline constexpr Rule BR_CO_04{.id = "BR-CO-04",
                               .text = "Each Invoice line (BG-25) shall be categorized with an Invoiced item VAT "
                                       "category code (BT-151).",
                               .terms = term_list<151>,
                               .check = en16931_checks::br_co_04};
inline constexpr Rule BR_47{.id = "BR-47",
                            .text = "Each VAT breakdown (BG-23) shall be defined through a VAT category code (BT-118).",
                            .terms = term_list<118>,
                            .check = en16931_checks::br_47};
// The exception is decided for each group by its own category "O", not for the invoice as a whole.
// Other groups at no tax must state the rate: 0 passes, an absent rate does not.
inline constexpr Rule BR_48{.id = "BR-48",
                            .text = "Each VAT breakdown (BG-23) shall have a VAT category rate (BT-119), except if the "
                                    "Invoice is not subject to VAT.",
                            .terms = term_list<119>,
                            .check = en16931_checks::br_48};

// ---- code lists ----

inline constexpr std::string_view vat_category_code_text =
    "Invoice tax categories MUST be coded using UNCL5305 code list.";

// Two lists stand behind this one record. The document's kind chooses between the invoice and the
// credit note list, so changing the kind can turn a valid code into a finding.
inline constexpr Rule BR_CL_01{.id = "BR-CL-01",
                               .text = "The document type code MUST be coded by the invoice and credit note related "
                                       "code lists of UNTDID 1001.",
                               .terms = term_list<3>,
                               .check = en16931_checks::br_cl_01,
                               .basis = Basis::artefact};
// A blank currency passes here, since BR_05 already reports it.
inline constexpr Rule BR_CL_04{.id = "BR-CL-04",
                               .text = "Invoice currency code MUST be coded using ISO code list 4217 alpha-3.",
                               .terms = term_list<5>,
                               .check = en16931_checks::br_cl_04,
                               .basis = Basis::artefact};
// Shares its wording with BR_CL_18 through one constant, so the two cannot drift apart; this one
// looks at the groups and BT-118.
inline constexpr Rule BR_CL_17{.id = "BR-CL-17",
                               .text = vat_category_code_text,
                               .terms = term_list<118>,
                               .check = en16931_checks::br_cl_17,
                               .basis = Basis::artefact};
// Looks at the lines and BT-151. An unlisted code used on a line and in its group therefore gives
// two findings, one from each rule.
inline constexpr Rule BR_CL_18{.id = "BR-CL-18",
                               .text = vat_category_code_text,
                               .terms = term_list<151>,
                               .check = en16931_checks::br_cl_18,
                               .basis = Basis::artefact};
// The check adds advice about the rejected code to the finding, which the other code-list rules
// here do not.
inline constexpr Rule BR_CL_23{.id = "BR-CL-23",
                               .text = "Unit code MUST be coded according to the UN/ECE Recommendation 20 with Rec 21 "
                                       "extension.",
                               .terms = term_list<130>,
                               .check = en16931_checks::br_cl_23,
                               .basis = Basis::artefact};

// ---- totals ----

inline constexpr Rule BR_CO_10{.id = "BR-CO-10",
                               .text = "Sum of Invoice line net amount (BT-106) = Σ Invoice line net amount (BT-131).",
                               .terms = term_list<106, 131>,
                               .check = en16931_checks::br_co_10};
// BR_CO_10 to BR_CO_16 compare exactly, without a tolerance: a difference of 0.01 is a finding.
// The total may be left out only if there are no allowances.
inline constexpr Rule BR_CO_11{.id = "BR-CO-11",
                               .text = "Sum of allowances on document level (BT-107) = Σ Document level allowance "
                                       "amount (BT-92).",
                               .terms = term_list<107, 92>,
                               .check = en16931_checks::br_co_11};
// Runs the same comparison as BR_CO_11 on the charges, so a change to the shared helper alters
// both rules.
inline constexpr Rule BR_CO_12{.id = "BR-CO-12",
                               .text = "Sum of charges on document level (BT-108) = Σ Document level charge amount "
                                       "(BT-99).",
                               .terms = term_list<108, 99>,
                               .check = en16931_checks::br_co_12};
// The text says the sum of BT-131, but the check reads the stated total BT-106, as the terms show.
// An error in the line sum is thus reported by BR_CO_10 and not a second time here.
inline constexpr Rule BR_CO_13{.id = "BR-CO-13",
                               .text = "Invoice total amount without VAT (BT-109) = Σ Invoice line net amount "
                                       "(BT-131) - Sum of allowances on document level (BT-107) + Sum of charges on "
                                       "document level (BT-108).",
                               .terms = term_list<109, 106, 107, 108>,
                               .check = en16931_checks::br_co_13};
// An invoice whose groups carry no tax may leave the VAT total out; once the sum is not zero, the
// total is required.
inline constexpr Rule BR_CO_14{.id = "BR-CO-14",
                               .text = "Invoice total VAT amount (BT-110) = Σ VAT category tax amount (BT-117).",
                               .terms = term_list<110, 117>,
                               .check = en16931_checks::br_co_14};
// A missing VAT total counts as zero, so the total with VAT must then equal the total without it.
inline constexpr Rule BR_CO_15{.id = "BR-CO-15",
                               .text = "Invoice total amount with VAT (BT-112) = Invoice total amount without VAT "
                                       "(BT-109) + Invoice total VAT amount (BT-110).",
                               .terms = term_list<112, 109, 110>,
                               .check = en16931_checks::br_co_15};
inline constexpr Rule BR_CO_16{.id = "BR-CO-16",
                               .text = "Amount due for payment (BT-115) = Invoice total amount with VAT (BT-112) -Paid "
                                       "amount (BT-113) +Rounding amount (BT-114).",
                               .terms = term_list<115, 112, 113, 114>,
                               .check = en16931_checks::br_co_16};
// Unlike the sums above, this one has a tolerance around the derived tax, and it ignores the sign
// of the stated tax. A tax that differs slightly from the rounded product in the text can
// therefore pass.
inline constexpr Rule BR_CO_17{.id = "BR-CO-17",
                               .text = "VAT category tax amount (BT-117) = VAT category taxable amount (BT-116) x (VAT "
                                       "category rate (BT-119) / 100), rounded to two decimals.",
                               .terms = term_list<117, 116, 119>,
                               .check = en16931_checks::br_co_17};

// ---- extensions ----

inline constexpr Rule EN_EXT_01{
    .id = "EN-EXT-01",
    .text = "This invoice carries extension data that the target profile cannot represent. Core EN 16931 has nowhere "
            "to put the tax contained in an advance payment (BT-113 is a single flat figure), so emitting it against "
            "a profile without ZUGFeRD EXTENDED's BG-X-46 silently drops it. In Germany that is a §14c Abs. 1 UStG "
            "liability: the advance-related tax becomes payable a second time. Either target a profile that carries "
            "it, or bill the residual instead and list no advances.",
    .terms = term_list<113>,
    .check = en16931_checks::en_ext_01,
    .basis = Basis::own,
    .severity = Severity::warning};
// Keeps the default severity, where EN_EXT_01 is set to a warning. An invoice that triggers this
// rule also triggers EN_EXT_01, since it holds sub-lines. Groups without sub-lines are ignored
// here, whatever their index.
inline constexpr Rule EN_EXT_02{
    .id = "EN-EXT-02",
    .text = "A SUB INVOICE LINE group (BG-DEX-01) is attached to an Invoice line (BG-25) that does not exist. "
            "Sub-lines are keyed by the zero-based position of the line they hang beneath, so an index past the end "
            "of BG-25 names nothing: the group is invisible to BR-DEX-02 and BR-DEX-03, and no writer will emit it. "
            "Re-key it, or remove it.",
    .terms = term_list<126>,
    .check = en16931_checks::en_ext_02,
    .basis = Basis::own};

// The run order of these rules, and their place in the core registry.
inline constexpr std::array<const Rule*, 39> EN16931_RULES{
    &BR_01,     &BR_02,     &BR_03,     &BR_04,     &BR_05,     &BR_06,     &BR_07,          &BR_09,
    &BR_11,     &BR_16,     &BR_21,     &BR_23,     &BR_25,     &BR_27,     &BR_28,          &BR_29,
    &BR_30,     &BR_47,     &BR_48,     &BR_CL_01,  &BR_CL_04,  &BR_CL_17,  &BR_CL_18,       &BR_CL_23,
    &BR_CO_04,  &BR_CO_10,  &BR_CO_11,  &BR_CO_12,  &BR_CO_13,  &BR_CO_14,  &BR_CO_15,       &BR_CO_16,
    &BR_CO_17,  &BR_CO_18,  &BR_CO_19,  &BR_CO_25,  &EN_CURRENCY_01, &EN_EXT_01, &EN_EXT_02,
};

}  // namespace belvarn::validation::rules
