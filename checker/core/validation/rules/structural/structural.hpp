/*
 * Ties each rule's id, wording, invoice terms and check function together in a constant Rule
 * record, then collects the addresses of those records in three arrays. A check reads the invoice
 * through a const reference and has Findings as the place for what it finds, so data flows from
 * the model through the check into the findings. The predicates declared first take just the value
 * they judge, which lets a single decision be tried without building an invoice. Declaring a
 * record does not enter it in a list: that is a separate step, and its place in the array, not its
 * place in this header, sets when it runs.
 */
#pragma once
// The EN 16931 rules about parties, addresses, references, allowances, charges,
// items, payment instructions and dates, the code-list rules of the remaining coded
// terms, and the records of the rules the invoice model keeps by its own types.
//
// Three lists, in run order: CHECKED (the records with a check of their own, and
// BR-CO-05 to BR-CO-08), STRUCTURAL_BY_TYPE and DECIMAL_PLACES. The records of the
// last two never report; they stand so that catalogues, explanations and the
// rules-checked count name them.

#include "core/invoice/invoice.hpp"
#include "core/validation/validation.hpp"

#include <array>
#include <string_view>

namespace belvarn::validation::rules::structural {

// Each of the seven parts absent or blank.
bool address_is_empty(const invoice::PostalAddress& address);

// BR-CL-10: outside ICD, unless it is raw "SEPA" and the party may use it (the seller's
// and the payee's identifiers, not the buyer's).
bool identifier_scheme_refused(std::string_view scheme, bool sepa_allowed);
// BR-CL-11: outside ICD.
bool registration_scheme_refused(std::string_view scheme);
// BR-CL-07: an identifier without scheme passes; a scheme outside REFERENCE_QUALIFIER is refused.
bool object_scheme_refused(const invoice::Identifier& identifier);
// BR-CO-09: the first two characters, ASCII letters upper-cased, are "EL" or a COUNTRY code.
bool vat_prefix_refused(std::string_view vat_identifier);
// BR-51: more than ten characters 0 to 9 anywhere in the number.
bool shows_full_card_number(std::string_view primary_account_number);

// The checks; a check shared by two records reports under each record's own id.
namespace check {
// Gives a record with nothing to examine a real function in its check field, so code that walks
// the lists can treat its record like the others instead of testing for an absent check. Of the 92
// records here 41 point to it: the 16 held by type, the 21 on decimals and the four BR-CO-05 to
// BR-CO-08.
void silent(const invoice::Invoice&, Findings&);  // what the model's types or nobody examines

// The checks have one common signature because their addresses are stored in the same field of
// Rule. A change to the parameters has to be made here, in the definitions and in the field's type
// together. A record needs only the declaration, so a check without a definition shows up when
// linking, not when this header is compiled.
void br_08(const invoice::Invoice&, Findings&);
void br_10(const invoice::Invoice&, Findings&);
void br_17(const invoice::Invoice&, Findings&);
void br_18(const invoice::Invoice&, Findings&);
void br_19(const invoice::Invoice&, Findings&);
void br_20(const invoice::Invoice&, Findings&);
void br_56(const invoice::Invoice&, Findings&);
void br_57(const invoice::Invoice&, Findings&);
void br_62(const invoice::Invoice&, Findings&);
void br_63(const invoice::Invoice&, Findings&);
void br_co_26(const invoice::Invoice&, Findings&);
// The test for one identifier is vat_prefix_refused. With "el123456789" it takes "el", upper-cases
// it to "EL" and accepts it through the special case, while "DE123456789" is accepted because DE
// is a COUNTRY code. Only the prefix is judged, so the characters after the first two have no
// influence on the result.
void br_co_09(const invoice::Invoice&, Findings&);
void br_52(const invoice::Invoice&, Findings&);
void br_55(const invoice::Invoice&, Findings&);

// Reached through two records, and it is given no rule id as an argument. It must therefore not
// report under a fixed id of its own. One document level allowance with neither reason nor reason
// code breaks both BR-33 and BR-CO-21, and so is reported once under each.
void allowance_reason(const invoice::Invoice&, Findings&);       // BR-33, BR-CO-21
void charge_reason(const invoice::Invoice&, Findings&);          // BR-38, BR-CO-22
// Separate from allowance_reason because line allowances are another group with other terms:
// BT-139 and BT-140 here, BT-97 and BT-98 on the document. A change to what counts as a reason
// usually has to be considered in all four reason checks.
void line_allowance_reason(const invoice::Invoice&, Findings&);  // BR-42, BR-CO-23
void line_charge_reason(const invoice::Invoice&, Findings&);     // BR-44, BR-CO-24
void br_54(const invoice::Invoice&, Findings&);
void br_64(const invoice::Invoice&, Findings&);
void br_65(const invoice::Invoice&, Findings&);
void br_co_20(const invoice::Invoice&, Findings&);

void br_49(const invoice::Invoice&, Findings&);
void br_50(const invoice::Invoice&, Findings&);
// The decision for one number is shows_full_card_number, which counts digits and ignores whatever
// stands between them. "123456******1234" shows 6 + 4 = 10 digits and passes; one more visible
// digit makes 11 and is refused. Spaces or masking signs do not change the count.
void br_51(const invoice::Invoice&, Findings&);
void br_61(const invoice::Invoice&, Findings&);

void br_53(const invoice::Invoice&, Findings&);
void br_co_03(const invoice::Invoice&, Findings&);
// This check and br_ic_12 depend on the VAT breakdown: by their texts they concern only invoices
// with an intra-community supply category there. An invoice without that category may leave
// delivery date, period and country blank as far as these two are concerned.
void br_ic_11(const invoice::Invoice&, Findings&);
void br_ic_12(const invoice::Invoice&, Findings&);

// The code-list checks ask whether a given code or scheme belongs to its list, which is a
// different question from whether it is there at all. Presence has its own rules, such as BR-49
// for the payment means code and BR-62 for the seller's endpoint scheme, so the two kinds should
// stay apart when one is changed.
void br_cl_05(const invoice::Invoice&, Findings&);
void br_cl_06(const invoice::Invoice&, Findings&);
void br_cl_07(const invoice::Invoice&, Findings&);
void br_cl_08(const invoice::Invoice&, Findings&);
// Works on three parties with one exception between them. By the contract of
// identifier_scheme_refused, raw "SEPA" is outside ICD yet accepted for the seller and the payee,
// while the same scheme on the buyer's identifier is refused. The sepa_allowed argument carries
// that difference.
void br_cl_10(const invoice::Invoice&, Findings&);
void br_cl_11(const invoice::Invoice&, Findings&);
void br_cl_13(const invoice::Invoice&, Findings&);
void br_cl_14(const invoice::Invoice&, Findings&);
void br_cl_15(const invoice::Invoice&, Findings&);
void br_cl_16(const invoice::Invoice&, Findings&);
void br_cl_19(const invoice::Invoice&, Findings&);
void br_cl_20(const invoice::Invoice&, Findings&);
void br_cl_21(const invoice::Invoice&, Findings&);
void br_cl_22(const invoice::Invoice&, Findings&);
void br_cl_24(const invoice::Invoice&, Findings&);
void br_cl_25(const invoice::Invoice&, Findings&);
void br_cl_26(const invoice::Invoice&, Findings&);
}  // namespace check

// ---- parties, addresses and references ----

inline constexpr Rule BR_08{.id = "BR-08",
                            .text = "An Invoice shall contain the Seller postal address.",
                            .check = check::br_08};
// The text names only a group, BG-8, and no single term, so .terms is left out and keeps the
// default of Rule. The same holds for BR_08 and BR_19. An address counts as empty only when all
// seven parts are absent or blank, so by address_is_empty a city alone already makes it an
// address.
inline constexpr Rule BR_10{.id = "BR-10",
                            .text = "An Invoice shall contain the Buyer postal address (BG-8).",
                            .check = check::br_10};
// Applies only when the invoice names a payee. If payment goes to the seller there is no BG-10 and
// BT-59 is not asked for. The finding belongs to the name, hence term 59 and not the group.
inline constexpr Rule BR_17{.id = "BR-17",
                            .text = "The Payee name (BT-59) shall be provided in the Invoice, if the Payee (BG-10) "
                                    "is different from the Seller (BG-4).",
                            .terms = term_list<59>,
                            .check = check::br_17};
// First of four rules on the seller's tax representative, together with BR_19, BR_20 and BR_56.
// They ask for name, address, country and VAT identifier, and all depend on the representative
// being present. An invoice without one owes none of the four.
inline constexpr Rule BR_18{.id = "BR-18",
                            .text = "The Seller tax representative name (BT-62) shall be provided in the Invoice, if "
                                    "the Seller (BG-4) has a Seller tax representative party (BG-11).",
                            .terms = term_list<62>,
                            .check = check::br_18};
// Asks for an address as such, while BR_20 asks for one particular part of it. By the two texts, a
// representative address with only a city meets this rule and still fails BR_20, so neither record
// makes the other redundant.
inline constexpr Rule BR_19{.id = "BR-19",
                            .text = "The Seller tax representative postal address (BG-12) shall be provided in the "
                                    "Invoice, if the Seller (BG-4) has a Seller tax representative party (BG-11).",
                            .check = check::br_19};
inline constexpr Rule BR_20{.id = "BR-20",
                            .text = "The Seller tax representative postal address (BG-12) shall contain a Tax "
                                    "representative country code (BT-69), if the Seller (BG-4) has a Seller tax "
                                    "representative party (BG-11).",
                            .terms = term_list<69>,
                            .check = check::br_20};
// The VAT identifier is what the representative is named for, so by this text it has no
// alternative such as a registration number. BR_CO_09 covers the same BT-63 but looks at its
// prefix, not at its presence.
inline constexpr Rule BR_56{.id = "BR-56",
                            .text = "Each Seller tax representative party (BG-11) shall have a Seller tax "
                                    "representative VAT identifier (BT-63).",
                            .terms = term_list<63>,
                            .check = check::br_56};
// Depends on a deliver to address being given, unlike BR_IC_12, which names the same BT-80 but
// depends on the VAT category. An intra-community invoice without any delivery address gives this
// rule nothing to demand, and BR_IC_12 is the one that still asks for the country.
inline constexpr Rule BR_57{.id = "BR-57",
                            .text = "Each Deliver to address (BG-15) shall contain a Deliver to country code (BT-80).",
                            .terms = term_list<80>,
                            .check = check::br_57};
// Covers only whether the scheme is present. Whether the scheme is a known one is the matter of
// BR_CL_25, which names the same BT-34. BR_63 stands in the same relation to BR_CL_25 for the
// buyer's BT-49.
inline constexpr Rule BR_62{.id = "BR-62",
                            .text = "The Seller electronic address (BT-34) shall have a Scheme identifier.",
                            .terms = term_list<34>,
                            .check = check::br_62};
inline constexpr Rule BR_63{.id = "BR-63",
                            .text = "The Buyer electronic address (BT-49) shall have a Scheme identifier.",
                            .terms = term_list<49>,
                            .check = check::br_63};
// The three terms are alternatives: one of them is enough, and only a seller with none of them
// breaks the rule. All three are listed because filling in any one of them would settle the
// finding.
inline constexpr Rule BR_CO_26{
    .id = "BR-CO-26",
    .text = "In order for the buyer to automatically identify a supplier, the Seller identifier (BT-29), the Seller "
            "legal registration identifier (BT-30) and/or the Seller VAT identifier (BT-31) shall be present.",
    .terms = term_list<29, 30, 31>,
    .check = check::br_co_26};
// One record for three parties' identifiers, so the terms list seller, buyer and tax
// representative. The rule concerns identifiers that are given. The extra prefix is needed because
// the ISO code of Greece is GR, whereas its VAT identifiers begin with EL.
inline constexpr Rule BR_CO_09{
    .id = "BR-CO-09",
    .text = "The Seller VAT identifier (BT-31), the Seller tax representative VAT identifier (BT-63) and the Buyer "
            "VAT identifier (BT-48) shall have a prefix in accordance with ISO code ISO 3166-1 alpha-2 by which the "
            "country of issue may be identified. Nevertheless, Greece may use the prefix 'EL'.",
    .terms = term_list<31, 48, 63>,
    .check = check::br_co_09};
// Applies to each supporting document separately, so an invoice without supporting documents has
// nothing to fulfil, and one complete document does not make up for another without BT-122.
inline constexpr Rule BR_52{.id = "BR-52",
                            .text = "Each Additional supporting document (BG-24) shall contain a Supporting document "
                                    "reference (BT-122).",
                            .terms = term_list<122>,
                            .check = check::br_52};
// The group may occur more than once, and each occurrence needs its own BT-25. A preceding invoice
// given by its date alone does not identify that invoice and so does not meet the rule.
inline constexpr Rule BR_55{.id = "BR-55",
                            .text = "Each Preceding Invoice reference (BG-3) shall contain a Preceding Invoice "
                                    "reference (BT-25).",
                            .terms = term_list<25>,
                            .check = check::br_55};

// ---- allowances, charges, lines and items ----

inline constexpr Rule BR_33{.id = "BR-33",
                            .text = "Each Document level allowance (BG-20) shall have a Document level allowance "
                                    "reason (BT-97) or a Document level allowance reason code (BT-98).",
                            .terms = term_list<97, 98>,
                            .check = check::allowance_reason};
// Asks for the same thing as BR_33 and uses the same function. Both records stay because each id
// is published in its own right, and both stand in CHECKED. Dropping one as a duplicate would
// remove its id from the findings and lower the number of rules checked.
inline constexpr Rule BR_CO_21{.id = "BR-CO-21",
                               .text = "Each Document level allowance (BG-20) shall contain a Document level "
                                       "allowance reason (BT-97) or a Document level allowance reason code (BT-98), "
                                       "or both.",
                               .terms = term_list<97, 98>,
                               .check = check::allowance_reason};
// A reason or a code is enough, and giving both is allowed as well. Whether the two agree is the
// separate subject of BR_CO_06, whose check is silent, so contradictory values do not lead to a
// finding from either record.
inline constexpr Rule BR_38{.id = "BR-38",
                            .text = "Each Document level charge (BG-21) shall have a Document level charge reason "
                                    "(BT-104) or a Document level charge reason code (BT-105).",
                            .terms = term_list<104, 105>,
                            .check = check::charge_reason};
inline constexpr Rule BR_CO_22{.id = "BR-CO-22",
                               .text = "Each Document level charge (BG-21) shall contain a Document level charge "
                                       "reason (BT-104) or a Document level charge reason code (BT-105), or both.",
                               .terms = term_list<104, 105>,
                               .check = check::charge_reason};
// Judged per line allowance: a reason on one allowance does not serve another on the same line,
// nor does a reason given at document level.
inline constexpr Rule BR_42{.id = "BR-42",
                            .text = "Each Invoice line allowance (BG-27) shall have an Invoice line allowance reason "
                                    "(BT-139) or an Invoice line allowance reason code (BT-140).",
                            .terms = term_list<139>,
                            .check = check::line_allowance_reason};
inline constexpr Rule BR_CO_23{.id = "BR-CO-23",
                               .text = "Each Invoice line allowance (BG-27) shall contain an Invoice line allowance "
                                       "reason (BT-139) or an Invoice line allowance reason code (BT-140), or both.",
                               .terms = term_list<139, 140>,
                               .check = check::line_allowance_reason};
inline constexpr Rule BR_44{.id = "BR-44",
                            .text = "Each Invoice line charge shall have an Invoice line charge reason or an invoice "
                                    "line allowance reason code.",
                            .terms = term_list<144>,
                            .check = check::line_charge_reason};
inline constexpr Rule BR_CO_24{.id = "BR-CO-24",
                               .text = "Each Invoice line charge (BG-28) shall contain an Invoice line charge reason "
                                       "(BT-144) or an Invoice line charge reason code (BT-145), or both.",
                               .terms = term_list<144, 145>,
                               .check = check::line_charge_reason};
// Both halves are needed, in contrast to the reason rules above, where one of two is enough. An
// attribute with the name "Colour" and no value breaks the rule just as a value without a name
// does, which is why both terms are listed.
inline constexpr Rule BR_54{.id = "BR-54",
                            .text = "Each Item attribute (BG-32) shall contain an Item attribute name (BT-160) and an "
                                    "Item attribute value (BT-161).",
                            .terms = term_list<160, 161>,
                            .check = check::br_54};
// An item without a standard identifier is not affected, since the scheme is only asked for where
// there is an identifier to explain. BR_CL_21 is the partner rule that compares the scheme with
// the ICD list.
inline constexpr Rule BR_64{.id = "BR-64",
                            .text = "The Item standard identifier (BT-157) shall have a Scheme identifier.",
                            .terms = term_list<157>,
                            .check = check::br_64};
// The scheme tells which classification the code comes from, and the same characters can mean
// different things in two of them. Its list is UNTDID 7143, tested under BR_CL_13, and not the ICD
// list used for BT-157.
inline constexpr Rule BR_65{.id = "BR-65",
                            .text = "The Item classification identifier (BT-158) shall have a Scheme identifier.",
                            .terms = term_list<158>,
                            .check = check::br_65};
// One of the two dates is enough, so a period that is open at either end is valid here. The text
// says nothing about the start coming before the end, and this record should not be taken as a
// test of that order.
inline constexpr Rule BR_CO_20{.id = "BR-CO-20",
                               .text = "If Invoice line period (BG-26) is used, the Invoice line period start date "
                                       "(BT-134) or the Invoice line period end date (BT-135) shall be filled, or "
                                       "both.",
                               .terms = term_list<134, 135>,
                               .check = check::br_co_20};

// ---- payment instructions ----

inline constexpr Rule BR_49{.id = "BR-49",
                            .text = "A Payment instruction (BG-16) shall specify the Payment means type code (BT-81).",
                            .terms = term_list<81>,
                            .check = check::br_49};
// Shares BT-84 with BR_61 but starts from something else: here it is the credit transfer group
// being present, there it is the meaning of the payment means code. An invoice with a credit
// transfer code and no credit transfer group is a matter for BR_61 alone.
inline constexpr Rule BR_50{.id = "BR-50",
                            .text = "A Payment account identifier (BT-84) shall be present if Credit transfer (BG-17) "
                                    "information is provided in the Invoice.",
                            .terms = term_list<84>,
                            .check = check::br_50};
inline constexpr Rule BR_51{
    .id = "BR-51",
    .text = "In accordance with card payments security standards an invoice should never include a full card primary "
            "account number (BT-87). At the moment PCI Security Standards Council has defined that the first 6 "
            "digits and last 4 digits are the maximum number of digits to be shown.",
    .terms = term_list<87>,
    .check = check::br_51,
    .severity = Severity::warning};
// Depends on the code in BT-81, so an invoice paid by card or in cash owes no account identifier
// under this rule. The finding names BT-84, the missing value, and not BT-81, which only triggers
// it.
inline constexpr Rule BR_61{
    .id = "BR-61",
    .text = "If the Payment means type code (BT-81) means SEPA credit transfer, Local credit transfer or Non-SEPA "
            "international credit transfer, the Payment account identifier (BT-84) shall be present.",
    .terms = term_list<84>,
    .check = check::br_61};

// ---- dates, currencies and intra-community supply ----

inline constexpr Rule BR_53{.id = "BR-53",
                            .text = "If the VAT accounting currency code (BT-6) is present, then the Invoice total VAT "
                                    "amount in accounting currency (BT-111) shall be provided.",
                            .terms = term_list<6, 111>,
                            .check = check::br_53};
// Forbids the two values together but demands neither: with both absent, or with just one given,
// the rule is met. Both terms are listed because removing either one settles the conflict.
inline constexpr Rule BR_CO_03{.id = "BR-CO-03",
                               .text = "Value added tax point date (BT-7) and Value added tax point date code (BT-8) "
                                       "are mutually exclusive.",
                               .terms = term_list<7, 8>,
                               .check = check::br_co_03};
// Either the delivery date or the invoicing period is enough. Terms are single numbered values and
// the period is a group, so the record stands for it with BT-73, the start date, beside BT-72.
inline constexpr Rule BR_IC_11{
    .id = "BR-IC-11",
    .text = "In an Invoice with a VAT breakdown (BG-23) where the VAT category code (BT-118) is \"Intra-community "
            "supply\" the Actual delivery date (BT-72) or the Invoicing period (BG-14) shall not be blank.",
    .terms = term_list<72, 73>,
    .check = check::br_ic_11};
// Has no alternative, unlike BR_IC_11: a delivery date does not replace the country. An
// intra-community invoice can therefore meet BR_IC_11 and still be reported here.
inline constexpr Rule BR_IC_12{
    .id = "BR-IC-12",
    .text = "In an Invoice with a VAT breakdown (BG-23) where the VAT category code (BT-118) is \"Intra-community "
            "supply\" the Deliver to country code (BT-80) shall not be blank.",
    .terms = term_list<80>,
    .check = check::br_ic_12};

// ---- code lists (the artefacts' rules) ----

inline constexpr Rule BR_CL_05{.id = "BR-CL-05",
                               .text = "Tax currency code MUST be coded using ISO code list 4217 alpha-3.",
                               .terms = term_list<6>,
                               .check = check::br_cl_05,
                               .basis = Basis::artefact};
// A restriction means that only some codes of the full list are allowed. A code that does exist in
// UNTDID 2005 can still be refused, so this check must not be widened to the complete list.
inline constexpr Rule BR_CL_06{.id = "BR-CL-06",
                               .text = "Value added tax point date code MUST be coded using a restriction of UNTDID "
                                       "2005.",
                               .terms = term_list<8>,
                               .check = check::br_cl_06,
                               .basis = Basis::artefact};
// Covers the invoiced object on the document, BT-18, and on the line, BT-128. By
// object_scheme_refused an identifier without a scheme passes, so this rule never forces a scheme
// to be given; it only limits which one may be used.
inline constexpr Rule BR_CL_07{.id = "BR-CL-07",
                               .text = "Object identifier identification scheme identifier MUST be coded using a "
                                       "restriction of UNTDID 1153.",
                               .terms = term_list<18, 128>,
                               .check = check::br_cl_07,
                               .basis = Basis::artefact};
inline constexpr Rule BR_CL_08{.id = "BR-CL-08",
                               .text = "Invoiced note subject code shall be coded using UNCL4451.",
                               .terms = term_list<21>,
                               .check = check::br_cl_08,
                               .basis = Basis::artefact};
// Deals with the identifiers of seller, buyer and payee, while BR_CL_11 deals with the legal
// registration identifiers of BT-30, BT-47 and BT-61. Both compare with ICD, but only this rule
// has the "SEPA" exception, so the two predicates cannot simply be merged.
inline constexpr Rule BR_CL_10{.id = "BR-CL-10",
                               .text = "Any identifier identification scheme identifier MUST be coded using one of the "
                                       "ISO 6523 ICD list.",
                               .terms = term_list<29, 46, 60>,
                               .check = check::br_cl_10,
                               .basis = Basis::artefact};
// registration_scheme_refused has no parameter for an exception: raw "SEPA" is refused here for
// the seller too, although the same scheme is accepted on the seller's identifier under BR_CL_10.
inline constexpr Rule BR_CL_11{.id = "BR-CL-11",
                               .text = "Any registration identifier identification scheme identifier MUST be coded "
                                       "using one of the ISO 6523 ICD list.",
                               .terms = term_list<30, 47, 61>,
                               .check = check::br_cl_11,
                               .basis = Basis::artefact};
inline constexpr Rule BR_CL_13{.id = "BR-CL-13",
                               .text = "Item classification identifier identification scheme identifier MUST be coded "
                                       "using one of the UNTDID 7143 list.",
                               .terms = term_list<158>,
                               .check = check::br_cl_13,
                               .basis = Basis::artefact};
// Has exactly the same text as BR_CL_15, so only the id and the terms tell a reader which country
// is meant: here those of the parties' addresses, there the item's country of origin in BT-159.
inline constexpr Rule BR_CL_14{.id = "BR-CL-14",
                               .text = "Country codes in an invoice MUST be coded using ISO code list 3166-1.",
                               .terms = term_list<40, 55>,
                               .check = check::br_cl_14,
                               .basis = Basis::artefact};
inline constexpr Rule BR_CL_15{.id = "BR-CL-15",
                               .text = "Country codes in an invoice MUST be coded using ISO code list 3166-1.",
                               .terms = term_list<159>,
                               .check = check::br_cl_15,
                               .basis = Basis::artefact};
inline constexpr Rule BR_CL_16{.id = "BR-CL-16",
                               .text = "Payment means in an invoice MUST be coded using UNCL4461 code list.",
                               .terms = term_list<81>,
                               .check = check::br_cl_16,
                               .basis = Basis::artefact};
// Allowances and charges use different lists, UNCL 5189 here and UNCL 7161 in BR_CL_20. A code
// such as 95 is an allowance reason and FC a charge reason, so using one list for both would
// refuse correct codes.
inline constexpr Rule BR_CL_19{.id = "BR-CL-19",
                               .text = "Coded allowance reasons MUST belong to the UNCL 5189 code list.",
                               .terms = term_list<98>,
                               .check = check::br_cl_19,
                               .basis = Basis::artefact};
inline constexpr Rule BR_CL_20{.id = "BR-CL-20",
                               .text = "Coded charge reasons MUST belong to the UNCL 7161 code list.",
                               .terms = term_list<105>,
                               .check = check::br_cl_20,
                               .basis = Basis::artefact};
inline constexpr Rule BR_CL_21{.id = "BR-CL-21",
                               .text = "Item standard identifier scheme identifier MUST belong to the ISO 6523 ICD "
                                       "code list.",
                               .terms = term_list<157>,
                               .check = check::br_cl_21,
                               .basis = Basis::artefact};
inline constexpr Rule BR_CL_22{.id = "BR-CL-22",
                               .text = "Tax exemption reason code identifier scheme identifier MUST belong to the CEF "
                                       "VATEX code list.",
                               .terms = term_list<121>,
                               .check = check::br_cl_22,
                               .basis = Basis::artefact};
// The text speaks of an attribute and names no numbered term, so the record has none either.
// BR_CL_26 leaves out .terms for the same reason.
inline constexpr Rule BR_CL_24{.id = "BR-CL-24",
                               .text = "For Mime code in attribute use MIMEMediaType.",
                               .check = check::br_cl_24,
                               .basis = Basis::artefact};
// Endpoints use the EAS list, not ICD. A scheme that is valid for an electronic address is
// therefore not automatically valid for a party identifier under BR_CL_10, and the lookup must not
// be shared between them.
inline constexpr Rule BR_CL_25{.id = "BR-CL-25",
                               .text = "Endpoint identifier scheme identifier MUST belong to the CEF EAS code list.",
                               .terms = term_list<34, 49>,
                               .check = check::br_cl_25,
                               .basis = Basis::artefact};
inline constexpr Rule BR_CL_26{.id = "BR-CL-26",
                               .text = "Delivery location identifier scheme identifier MUST belong to the ISO 6523 ICD "
                                       "code list.",
                               .check = check::br_cl_26,
                               .basis = Basis::artefact};

// ---- not examined: whether a reason code and a reason text mean the same ----

inline constexpr Rule BR_CO_05{.id = "BR-CO-05",
                               .text = "Document level allowance reason code (BT-98) and Document level allowance "
                                       "reason (BT-97) shall indicate the same type of allowance.",
                               .check = check::silent};
// Comparing a code with free text would mean understanding the text, so nothing is decided here.
// The record stands in CHECKED although its check is silent, which means that a place in that list
// alone does not prove that a rule is examined.
inline constexpr Rule BR_CO_06{.id = "BR-CO-06",
                               .text = "Document level charge reason code (BT-105) and Document level charge reason "
                                       "(BT-104) shall indicate the same type of charge.",
                               .check = check::silent};
inline constexpr Rule BR_CO_07{.id = "BR-CO-07",
                               .text = "Invoice line allowance reason code (BT-140) and Invoice line allowance reason "
                                       "(BT-139) shall indicate the same type of allowance reason.",
                               .check = check::silent};
inline constexpr Rule BR_CO_08{.id = "BR-CO-08",
                               .text = "Invoice line charge reason code (BT-145) and Invoice line charge reason "
                                       "(BT-144) shall indicate the same type of charge reason.",
                               .check = check::silent};

// ---- held by the model's types: required fields, and the readers' currency attribute ----

inline constexpr Rule BR_CL_03{.id = "BR-CL-03",
                               .text = "currencyID MUST be coded using ISO code list 4217 alpha-3.",
                               .check = check::silent};
// BR_12 to BR_15 concern the totals, which are required fields and so always hold some value once
// an invoice exists. Absence can no longer be seen at this stage. If one of these fields became
// optional, its record would need a real check and a place in CHECKED, or a missing total would
// pass unnoticed.
inline constexpr Rule BR_12{.id = "BR-12",
                            .text = "An Invoice shall have the Sum of Invoice line net amount (BT-106).",
                            .terms = term_list<106>,
                            .check = check::silent};
inline constexpr Rule BR_13{.id = "BR-13",
                            .text = "An Invoice shall have the Invoice total amount without VAT (BT-109).",
                            .terms = term_list<109>,
                            .check = check::silent};
inline constexpr Rule BR_14{.id = "BR-14",
                            .text = "An Invoice shall have the Invoice total amount with VAT (BT-112).",
                            .terms = term_list<112>,
                            .check = check::silent};
inline constexpr Rule BR_15{.id = "BR-15",
                            .text = "An Invoice shall have the Amount due for payment (BT-115).",
                            .terms = term_list<115>,
                            .check = check::silent};
inline constexpr Rule BR_22{.id = "BR-22",
                            .text = "Each Invoice line (BG-25) shall have an Invoiced quantity (BT-129).",
                            .terms = term_list<129>,
                            .check = check::silent};
// The same BT-131 is named again by BR_DEC_23. This record is about the amount being there, that
// one about its decimals, and each rests on a different property of the model: the required field
// and the amount type.
inline constexpr Rule BR_24{.id = "BR-24",
                            .text = "Each Invoice line (BG-25) shall have an Invoice line net amount (BT-131).",
                            .terms = term_list<131>,
                            .check = check::silent};
inline constexpr Rule BR_26{.id = "BR-26",
                            .text = "Each Invoice line (BG-25) shall contain the Item net price (BT-146).",
                            .terms = term_list<146>,
                            .check = check::silent};
inline constexpr Rule BR_31{.id = "BR-31",
                            .text = "Each Document level allowance (BG-20) shall have a Document level allowance "
                                    "amount (BT-92).",
                            .terms = term_list<92>,
                            .check = check::silent};
// Being held by the type covers only the presence of a category. Whether the category suits the
// rate or the breakdown is outside this rule.
inline constexpr Rule BR_32{.id = "BR-32",
                            .text = "Each Document level allowance (BG-20) shall have a Document level allowance VAT "
                                    "category code (BT-95).",
                            .terms = term_list<95>,
                            .check = check::silent};
inline constexpr Rule BR_36{.id = "BR-36",
                            .text = "Each Document level charge (BG-21) shall have a Document level charge amount "
                                    "(BT-99).",
                            .terms = term_list<99>,
                            .check = check::silent};
inline constexpr Rule BR_37{.id = "BR-37",
                            .text = "Each Document level charge (BG-21) shall have a Document level charge VAT "
                                    "category code (BT-102).",
                            .terms = term_list<102>,
                            .check = check::silent};
inline constexpr Rule BR_41{.id = "BR-41",
                            .text = "Each Invoice line allowance (BG-27) shall have an Invoice line allowance amount "
                                    "(BT-136).",
                            .terms = term_list<136>,
                            .check = check::silent};
inline constexpr Rule BR_43{.id = "BR-43",
                            .text = "Each Invoice line charge (BG-28) shall have an Invoice line charge amount "
                                    "(BT-141).",
                            .terms = term_list<141>,
                            .check = check::silent};
// Applies to every entry of the VAT breakdown, but not to the question whether there is a
// breakdown at all. BR_46 does the same for the tax amount, so an entry cannot exist with only
// half of the pair.
inline constexpr Rule BR_45{.id = "BR-45",
                            .text = "Each VAT breakdown (BG-23) shall have a VAT category taxable amount (BT-116).",
                            .terms = term_list<116>,
                            .check = check::silent};
inline constexpr Rule BR_46{.id = "BR-46",
                            .text = "Each VAT breakdown (BG-23) shall have a VAT category tax amount (BT-117).",
                            .terms = term_list<117>,
                            .check = check::silent};

// ---- held by InvoiceAmount, which has exactly two decimals ----

inline constexpr Rule BR_DEC_01{.id = "BR-DEC-01",
                                .text = "The allowed maximum number of decimals for the Document level allowance "
                                        "amount (BT-92) is 2.",
                                .check = check::silent};
// The base amount may be left out, and then there are no decimals to judge. If it is given it is
// an InvoiceAmount like the amount itself, so 12.5 is held as 12.50 and a third decimal has no
// place in it.
inline constexpr Rule BR_DEC_02{.id = "BR-DEC-02",
                                .text = "The allowed maximum number of decimals for the Document level allowance base "
                                        "amount (BT-93) is 2.",
                                .check = check::silent};
// The ids jump from 02 to 05, and later 07, 08, 21, 22 and 26 are absent as well. They are
// published numbers that users look up, so the gaps must not be closed by renumbering.
inline constexpr Rule BR_DEC_05{.id = "BR-DEC-05",
                                .text = "The allowed maximum number of decimals for the Document level charge amount "
                                        "(BT-99) is 2.",
                                .check = check::silent};
inline constexpr Rule BR_DEC_06{.id = "BR-DEC-06",
                                .text = "The allowed maximum number of decimals for the Document level charge base "
                                        "amount (BT-100) is 2.",
                                .check = check::silent};
inline constexpr Rule BR_DEC_09{.id = "BR-DEC-09",
                                .text = "The allowed maximum number of decimals for the Sum of Invoice line net amount "
                                        "(BT-106) is 2.",
                                .check = check::silent};
inline constexpr Rule BR_DEC_10{.id = "BR-DEC-10",
                                .text = "The allowed maximum number of decimals for the Sum of allowances on document "
                                        "level (BT-107) is 2.",
                                .check = check::silent};
inline constexpr Rule BR_DEC_11{.id = "BR-DEC-11",
                                .text = "The allowed maximum number of decimals for the Sum of charges on document "
                                        "level (BT-108) is 2.",
                                .check = check::silent};
inline constexpr Rule BR_DEC_12{.id = "BR-DEC-12",
                                .text = "The allowed maximum number of decimals for the Invoice total amount without "
                                        "VAT (BT-109) is 2.",
                                .check = check::silent};
inline constexpr Rule BR_DEC_13{.id = "BR-DEC-13",
                                .text = "The allowed maximum number of decimals for the Invoice total VAT amount "
                                        "(BT-110) is 2.",
                                .check = check::silent};
inline constexpr Rule BR_DEC_14{.id = "BR-DEC-14",
                                .text = "The allowed maximum number of decimals for the Invoice total amount with VAT "
                                        "(BT-112) is 2.",
                                .check = check::silent};
// This amount is in the accounting currency, not the invoice currency, and still has the limit of
// two decimals. The limit comes with the amount type and does not depend on the currency.
inline constexpr Rule BR_DEC_15{.id = "BR-DEC-15",
                                .text = "The allowed maximum number of decimals for the Invoice total VAT amount in "
                                        "accounting currency (BT-111) is 2.",
                                .check = check::silent};
inline constexpr Rule BR_DEC_16{.id = "BR-DEC-16",
                                .text = "The allowed maximum number of decimals for the Paid amount (BT-113) is 2.",
                                .check = check::silent};
inline constexpr Rule BR_DEC_17{.id = "BR-DEC-17",
                                .text = "The allowed maximum number of decimals for the Rounding amount (BT-114) is 2.",
                                .check = check::silent};
inline constexpr Rule BR_DEC_18{.id = "BR-DEC-18",
                                .text = "The allowed maximum number of decimals for the Amount due for payment "
                                        "(BT-115) is 2.",
                                .check = check::silent};
inline constexpr Rule BR_DEC_19{.id = "BR-DEC-19",
                                .text = "The allowed maximum number of decimals for the VAT category taxable amount "
                                        "(BT-116) is 2.",
                                .check = check::silent};
inline constexpr Rule BR_DEC_20{.id = "BR-DEC-20",
                                .text = "The allowed maximum number of decimals for the VAT category tax amount "
                                        "(BT-117) is 2.",
                                .check = check::silent};
inline constexpr Rule BR_DEC_23{.id = "BR-DEC-23",
                                .text = "The allowed maximum number of decimals for the Invoice line net amount "
                                        "(BT-131) is 2.",
                                .check = check::silent};
inline constexpr Rule BR_DEC_24{.id = "BR-DEC-24",
                                .text = "The allowed maximum number of decimals for the Invoice line allowance amount "
                                        "(BT-136) is 2.",
                                .check = check::silent};
inline constexpr Rule BR_DEC_25{.id = "BR-DEC-25",
                                .text = "The allowed maximum number of decimals for the Invoice line allowance base "
                                        "amount (BT-137) is 2.",
                                .check = check::silent};
inline constexpr Rule BR_DEC_27{.id = "BR-DEC-27",
                                .text = "The allowed maximum number of decimals for the Invoice line charge amount "
                                        "(BT-141) is 2.",
                                .check = check::silent};
inline constexpr Rule BR_DEC_28{.id = "BR-DEC-28",
                                .text = "The allowed maximum number of decimals for the Invoice line charge base "
                                        "amount (BT-142) is 2.",
                                .check = check::silent};

// ---- the lists, in run order ----

inline constexpr std::array<const Rule*, 55> CHECKED{
    &BR_CL_05, &BR_CL_07, &BR_CL_08, &BR_CO_05, &BR_CO_06, &BR_CO_07, &BR_CO_08, &BR_17,    &BR_18,
    &BR_19,    &BR_20,    &BR_33,    &BR_38,    &BR_42,    &BR_44,    &BR_50,    &BR_54,    &BR_56,
    &BR_CL_10, &BR_CL_11, &BR_CL_13, &BR_CL_15, &BR_CL_21, &BR_CL_24, &BR_CL_25, &BR_CL_26, &BR_CO_20,
    &BR_IC_11, &BR_IC_12, &BR_08,    &BR_10,    &BR_49,    &BR_51,    &BR_52,    &BR_53,    &BR_55,
    &BR_57,    &BR_61,    &BR_62,    &BR_63,    &BR_64,    &BR_65,    &BR_CL_06, &BR_CL_14, &BR_CL_16,
    &BR_CL_19, &BR_CL_20, &BR_CL_22, &BR_CO_03, &BR_CO_09, &BR_CO_21, &BR_CO_22, &BR_CO_23, &BR_CO_24,
    &BR_CO_26,
};

// The count must match the entries, here 8 + 8 = 16. Too small a count does not compile, but too
// large a one does and leaves null pointers at the end, which a loop over the list would then
// follow. A new record therefore needs its entry and a higher count in the same change.
inline constexpr std::array<const Rule*, 16> STRUCTURAL_BY_TYPE{
    &BR_CL_03, &BR_12, &BR_13, &BR_14, &BR_15, &BR_22, &BR_24, &BR_26,
    &BR_31,    &BR_32, &BR_36, &BR_37, &BR_41, &BR_43, &BR_45, &BR_46,
};

// Kept apart from STRUCTURAL_BY_TYPE because the guarantee is another one: these 21 rest on
// InvoiceAmount alone. If that type ever allowed more than two decimals, this whole list would
// lose its ground at once, while the required fields behind the other list would still hold.
inline constexpr std::array<const Rule*, 21> DECIMAL_PLACES{
    &BR_DEC_01, &BR_DEC_02, &BR_DEC_05, &BR_DEC_06, &BR_DEC_09, &BR_DEC_10, &BR_DEC_11,
    &BR_DEC_12, &BR_DEC_13, &BR_DEC_14, &BR_DEC_15, &BR_DEC_16, &BR_DEC_17, &BR_DEC_18,
    &BR_DEC_19, &BR_DEC_20, &BR_DEC_23, &BR_DEC_24, &BR_DEC_25, &BR_DEC_27, &BR_DEC_28,
};

}  // namespace belvarn::validation::rules::structural
