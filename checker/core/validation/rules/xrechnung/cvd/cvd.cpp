/*
 * Checks the vehicle declaration of an invoice and pushes a finding for each breach, located by
 * term and, where one line is at fault, by line index. Two predicates settle what counts as a CVD
 * classification and a cva attribute; the line checks all go through them and so agree. The checks
 * only read the invoice and do not depend on each other, so one mistake can give findings from
 * several rules. The Rule constants at the end tie each check to its id, text and terms.
 */
#include "core/validation/rules/xrechnung/cvd/cvd.hpp"

#include "core/codes/codes.hpp"
#include "core/codes/generated/item_classification.hpp"
#include "core/invoice/invoice.hpp"
#include "core/text/text.hpp"
#include "core/validation/rules/xrechnung/paths.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace belvarn::validation::rules::xrechnung::cvd {
namespace {

using bt::Group;
using bt::Path;
using namespace paths;
using invoice::Invoice;

// Compared raw: "cvd" and "CVA" name neither.
bool is_cvd(const identifier::Identifier& c) { return c.scheme == "CVD"; }
bool is_cva(const invoice::ItemAttribute& a) { return a.name == "cva"; }

// A classification without a scheme compares unequal to "CVD" and is not counted. The cast is
// there because count_if returns a signed type.
std::size_t cvd_count(const invoice::InvoiceLine& line) {
    return static_cast<std::size_t>(std::ranges::count_if(line.item.classification_identifiers, is_cvd));
}
std::size_t cva_count(const invoice::InvoiceLine& line) {
    return static_cast<std::size_t>(std::ranges::count_if(line.item.attributes, is_cva));
}

// Shared check for a reference that must be present and not blank. The member and the term number
// are template arguments, so each instance is a plain function that fits Rule::check.
template <auto Reference, std::uint16_t Term>
void required_reference(const Invoice& inv, Findings& f) {
    const auto& reference = inv.*Reference;
    // The presence test has to come first, as an empty optional must not be dereferenced.
    if (!reference || text::is_blank(*reference)) f.push(term(Term));
}

void br_de_cvd_03(const Invoice& inv, Findings& f) {
    const bool declared =
        std::ranges::any_of(inv.lines, [](const auto& l) { return cvd_count(l) > 0 && cva_count(l) > 0; });
    if (!declared) f.push(term(158));
}

// Both lists must stay in byte order, or the static_assert below stops the build.
constexpr std::array<std::string_view, 6> vehicle_classes{"M1", "M2", "M3", "N1", "N2", "N3"};
constexpr std::array<std::string_view, 3> vehicle_kinds{"clean", "other", "zero-emission"};
static_assert(std::ranges::is_sorted(vehicle_classes) && std::ranges::is_sorted(vehicle_kinds));

// Gives one finding per bad code, so two on the same line yield the same path twice. The match is
// exact: "m1" is reported.
void br_de_cvd_04(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        for (const auto& c : inv.lines[i].item.classification_identifiers)
            if (is_cvd(c) && !codes::contains(vehicle_classes, c.content)) f.push(at(Group::BG_25, i, 158));
}

// A missing value is reported like an unlisted one; testing for it first keeps the dereference
// valid.
void br_de_cvd_05(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        for (const auto& a : inv.lines[i].item.attributes)
            if (is_cva(a) && (!a.value || !codes::contains(vehicle_kinds, *a.value))) f.push(at(Group::BG_25, i, 161));
}

// Passes over classifications without a scheme and those of scheme CVD, which is accepted beside
// the generated list. "cvd" is not exempt and is looked up like any other scheme.
void br_tmp_cvd_01(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        for (const auto& c : inv.lines[i].item.classification_identifiers)
            if (c.scheme && !is_cvd(c) && !codes::contains(codes::generated::ITEM_CLASSIFICATION_CODES, *c.scheme))
                f.push(at(Group::BG_25, i, 158));
}

// Fails on no cva as well as on two, with one finding per line. Two CVD classifications beside one
// cva pass here and are caught by the mirror check below.
void br_de_cvd_06_a(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        if (cvd_count(inv.lines[i]) > 0 && cva_count(inv.lines[i]) != 1) f.push(at(Group::BG_25, i, 160));
}

// Lines without a cva attribute are skipped. With two of each, this check and the one above both
// report the line.
void br_de_cvd_06_b(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        if (cva_count(inv.lines[i]) > 0 && cvd_count(inv.lines[i]) != 1) f.push(at(Group::BG_25, i, 158));
}

constexpr Basis artefact = Basis::artefact;
constexpr Severity fatal = Severity::fatal;

}  // namespace

// A constexpr object at namespace scope would be local to this file; the extern declarations in
// the header give these records external linkage, so that include must stay. The term number
// appears twice, in terms and in the check's template argument, and the two must agree.
constexpr Rule BR_DE_CVD_01{.id = "BR-DE-CVD-01",
                            .text = "Das Element \"Contract reference\" (BT-12) muss übermittelt werden.",
                            .terms = term_list<12>, .check = required_reference<&Invoice::contract_reference, 12>,
                            .basis = artefact, .severity = fatal};
constexpr Rule BR_DE_CVD_02{.id = "BR-DE-CVD-02",
                            .text = "Das Element \"Tender or lot reference\" (BT-17) muss übermittelt werden.",
                            .terms = term_list<17>, .check = required_reference<&Invoice::tender_reference, 17>,
                            .basis = artefact, .severity = fatal};
// The record lists both terms, but the check reports at BT-158 only.
constexpr Rule BR_DE_CVD_03{.id = "BR-DE-CVD-03",
                            .text = "In einer Rechnung muss mindestens eine INVOICE LINE (BG-25) enthalten sein, in "
                                    "der der Scheme identifier von BT-158 'CVD' ist und BT-160 den Wert 'cva' hat.",
                            .terms = term_list<158, 160>, .check = br_de_cvd_03, .basis = artefact, .severity = fatal};
constexpr Rule BR_DE_CVD_04{.id = "BR-DE-CVD-04",
                            .text = "Ein \"Item classification identifier\" (BT-158) mit dem Scheme identifier 'CVD' "
                                    "muss einen Wert aus der Liste der Fahrzeugklassen enthalten.",
                            .terms = term_list<158>, .check = br_de_cvd_04, .basis = artefact, .severity = fatal};
constexpr Rule BR_DE_CVD_05{.id = "BR-DE-CVD-05",
                            .text = "Wenn \"Item attribute name\" (BT-160) den Wert 'cva' hat, muss BT-161 einen der "
                                    "Werte 'clean', 'zero-emission' oder 'other' enthalten.",
                            .terms = term_list<161>, .check = br_de_cvd_05, .basis = artefact, .severity = fatal};
constexpr Rule BR_TMP_CVD_01{.id = "BR-TMP-CVD-01",
                             .text = "Das Bildungsschema für \"Item classification identifier\" (BT-158) ist aus der "
                                     "Codeliste UNTDID 7143, erweitert um 'CVD'.",
                             .terms = term_list<158>, .check = br_tmp_cvd_01, .basis = artefact, .severity = fatal};
constexpr Rule BR_DE_CVD_06_A{.id = "BR-DE-CVD-06-a",
                              .text = "Wenn der Scheme identifier von BT-158 den Wert 'CVD' hat, muss genau ein "
                                      "BT-160 mit dem Wert 'cva' in derselben Rechnungsposition angegeben sein.",
                              .terms = term_list<158, 160>, .check = br_de_cvd_06_a, .basis = artefact,
                              .severity = fatal};
constexpr Rule BR_DE_CVD_06_B{.id = "BR-DE-CVD-06-b",
                              .text = "Wenn BT-160 mit dem Wert 'cva' angegeben ist, muss in derselben "
                                      "Rechnungsposition genau ein BT-158 mit dem Scheme identifier 'CVD' angegeben "
                                      "sein.",
                              .terms = term_list<158, 160>, .check = br_de_cvd_06_b, .basis = artefact,
                              .severity = fatal};

}  // namespace belvarn::validation::rules::xrechnung::cvd
