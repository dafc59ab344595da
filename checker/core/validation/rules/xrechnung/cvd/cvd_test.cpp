/*
 * Tests the CVD records and what their checks report. A valid base invoice is built once per run
 * of the mutation test, and each case alters its own copy of it. The complete list of findings is
 * compared, so a surplus finding fails a case just as a missing one does. All rules of the family
 * run on every case, which is why some single changes expect findings from several rules.
 */
#include "core/validation/rules/xrechnung/cvd/cvd.hpp"

#include "core/invoice/invoice.hpp"
#include "core/validation/rules/testing/mutations.hpp"
#include "core/validation/rules/testing/records.hpp"
#include "core/validation/rules/testing/sample_invoice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace belvarn::validation::rules::xrechnung::cvd {
namespace {

using namespace invoice;
using testing::labels;

// Passing std::nullopt gives a classification with no scheme at all, which the rules treat
// differently from an unknown one.
Identifier classified(std::string id, std::optional<std::string> scheme) {
    return Identifier{.content = std::move(id), .scheme = std::move(scheme)};
}
ItemAttribute attribute(std::string name, std::optional<std::string> value) {
    return ItemAttribute{.name = std::move(name), .value = std::move(value)};
}

// The sample invoice declaring one clean M1 vehicle, under a contract and a tender.
Invoice cvd_invoice() {
    Invoice inv = testing::sample_invoice();
    // The sample leaves both references unset, and the first two rules would report that in every
    // case.
    inv.contract_reference = "V-2024-17";
    inv.tender_reference = "LOS-3";
    // One CVD classification and one cva attribute on the same line satisfy the rule for a
    // declaring line and both "exactly one" rules.
    inv.lines[0].item.classification_identifiers = {classified("M1", "CVD")};
    inv.lines[0].item.attributes = {attribute("cva", "clean")};
    return inv;
}

// Ids, terms and texts are written out again here, so an accidental edit to a record shows up as a
// difference. Rows must follow the order of RULES, since they are compared index by index.
TEST(CvdRules, RecordsAsCatalogued) {
    using enum Severity;
    constexpr Basis artefact = Basis::artefact;
    const testing::Record records[] = {
        {&BR_DE_CVD_01, "BR-DE-CVD-01", {12}, fatal, artefact,
         "Das Element \"Contract reference\" (BT-12) muss übermittelt werden."},
        {&BR_DE_CVD_02, "BR-DE-CVD-02", {17}, fatal, artefact,
         "Das Element \"Tender or lot reference\" (BT-17) muss übermittelt werden."},
        {&BR_DE_CVD_03, "BR-DE-CVD-03", {158, 160}, fatal, artefact,
         "In einer Rechnung muss mindestens eine INVOICE LINE (BG-25) enthalten sein, in der der Scheme "
         "identifier von BT-158 'CVD' ist und BT-160 den Wert 'cva' hat."},
        {&BR_DE_CVD_04, "BR-DE-CVD-04", {158}, fatal, artefact,
         "Ein \"Item classification identifier\" (BT-158) mit dem Scheme identifier 'CVD' muss einen Wert aus "
         "der Liste der Fahrzeugklassen enthalten."},
        {&BR_DE_CVD_05, "BR-DE-CVD-05", {161}, fatal, artefact,
         "Wenn \"Item attribute name\" (BT-160) den Wert 'cva' hat, muss BT-161 einen der Werte 'clean', "
         "'zero-emission' oder 'other' enthalten."},
        {&BR_TMP_CVD_01, "BR-TMP-CVD-01", {158}, fatal, artefact,
         "Das Bildungsschema für \"Item classification identifier\" (BT-158) ist aus der Codeliste UNTDID "
         "7143, erweitert um 'CVD'."},
        {&BR_DE_CVD_06_A, "BR-DE-CVD-06-a", {158, 160}, fatal, artefact,
         "Wenn der Scheme identifier von BT-158 den Wert 'CVD' hat, muss genau ein BT-160 mit dem Wert 'cva' "
         "in derselben Rechnungsposition angegeben sein."},
        {&BR_DE_CVD_06_B, "BR-DE-CVD-06-b", {158, 160}, fatal, artefact,
         "Wenn BT-160 mit dem Wert 'cva' angegeben ist, muss in derselben Rechnungsposition genau ein BT-158 "
         "mit dem Scheme identifier 'CVD' angegeben sein."},
    };
    testing::expect_records(records, RULES);
}

// Expected labels are ordered by location and then by rule id, not by the order of RULES: 06-b at
// BT-158 stands before 06-a at BT-160 on the same line. The lambdas must capture nothing, because
// Mutation holds a plain function pointer.
TEST(CvdRules, MutationsGiveExactFindings) {
    const testing::Mutation cases[] = {
        {"as declared", [](Invoice&) {}, {}},
        {"all vehicle classes and kinds",
         [](Invoice& i) {
             // Copies the first line until there are six, one per class. The totals no longer
             // match the lines, which does not matter here as only the CVD rules run.
             i.lines.resize(6, i.lines[0]);
             const char* classes[] = {"M1", "M2", "M3", "N1", "N2", "N3"};
             // The first three entries cover the three kinds; the rest only fill up the lines.
             const char* kinds[] = {"clean", "zero-emission", "other", "clean", "clean", "clean"};
             for (std::size_t k = 0; k < 6; ++k) {
                 i.lines[k].item.classification_identifiers = {classified(classes[k], "CVD")};
                 i.lines[k].item.attributes = {attribute("cva", kinds[k])};
             }
         },
         {}},
        {"no contract, blank tender",
         [](Invoice& i) {
             // An unset and a blank reference take the two different branches of the same check.
             i.contract_reference.reset();
             i.tender_reference = "  ";
         },
         {"BR-DE-CVD-01 BT-12", "BR-DE-CVD-02 BT-17"}},
        {"contract of spaces", [](Invoice& i) { i.contract_reference = " \t "; }, {"BR-DE-CVD-01 BT-12"}},
        {"lower-case vehicle class",
         [](Invoice& i) { i.lines[0].item.classification_identifiers[0].content = "m1"; },
         {"BR-DE-CVD-04 BG-25[0]/BT-158"}},
        {"kind in capitals",
         [](Invoice& i) { i.lines[0].item.attributes[0].value = "Clean"; },
         {"BR-DE-CVD-05 BG-25[0]/BT-161"}},
        {"cva without value",
         [](Invoice& i) { i.lines[0].item.attributes[0].value.reset(); },
         {"BR-DE-CVD-05 BG-25[0]/BT-161"}},
        {"no declaring line at all",
         [](Invoice& i) {
             // With both marks gone, neither "exactly one" rule applies, so only the invoice-wide
             // rule reports, without a line index.
             i.lines[0].item.classification_identifiers.clear();
             i.lines[0].item.attributes.clear();
         },
         {"BR-DE-CVD-03 BT-158"}},
        {"classification and attribute on different lines",
         [](Invoice& i) {
             i.lines.push_back(i.lines[0]);
             i.lines[0].item.attributes.clear();
             i.lines[1].item.classification_identifiers.clear();
         },
         {"BR-DE-CVD-03 BT-158", "BR-DE-CVD-06-a BG-25[0]/BT-160", "BR-DE-CVD-06-b BG-25[1]/BT-158"}},
        {"a second line without either", [](Invoice& i) { i.lines.push_back(testing::sample_invoice().lines[0]); }, {}},
        {"two cva attributes",
         [](Invoice& i) { i.lines[0].item.attributes.push_back(attribute("cva", "other")); },
         {"BR-DE-CVD-06-a BG-25[0]/BT-160"}},
        {"two CVD classifications",
         [](Invoice& i) { i.lines[0].item.classification_identifiers.push_back(classified("N1", "CVD")); },
         {"BR-DE-CVD-06-b BG-25[0]/BT-158"}},
        {"each bad classification and attribute counts",
         [](Invoice& i) {
             // Bad values still count as marks, so the line is a declaring one and rule 03 stays
             // silent. Two bad classes and two bad kinds give two findings each, while the counts
             // of two give one finding for 06-a and one for 06-b, six in all.
             i.lines[0].item.classification_identifiers = {classified("X", "CVD"), classified("Y", "CVD")};
             i.lines[0].item.attributes = {attribute("cva", "a"), attribute("cva", "b")};
         },
         {"BR-DE-CVD-04 BG-25[0]/BT-158", "BR-DE-CVD-04 BG-25[0]/BT-158", "BR-DE-CVD-06-b BG-25[0]/BT-158",
          "BR-DE-CVD-06-a BG-25[0]/BT-160", "BR-DE-CVD-05 BG-25[0]/BT-161", "BR-DE-CVD-05 BG-25[0]/BT-161"}},
        {"scheme cvd in lower case is looked up in UNTDID 7143",
         [](Invoice& i) { i.lines[0].item.classification_identifiers[0].scheme = "cvd"; },
         {"BR-DE-CVD-03 BT-158", "BR-DE-CVD-06-b BG-25[0]/BT-158", "BR-TMP-CVD-01 BG-25[0]/BT-158"}},
        {"another listed scheme beside CVD",
         [](Invoice& i) { i.lines[0].item.classification_identifiers.push_back(classified("43211503", "STI")); },
         {}},
        {"unlisted scheme",
         [](Invoice& i) { i.lines[0].item.classification_identifiers.push_back(classified("1", "XX")); },
         {"BR-TMP-CVD-01 BG-25[0]/BT-158"}},
        {"classification without scheme",
         [](Invoice& i) { i.lines[0].item.classification_identifiers.push_back(classified("1", std::nullopt)); },
         {}},
        {"attribute name CVA is no cva attribute",
         [](Invoice& i) { i.lines[0].item.attributes[0].name = "CVA"; },
         {"BR-DE-CVD-03 BT-158", "BR-DE-CVD-06-a BG-25[0]/BT-160"}},
    };
    testing::expect_mutations(cvd_invoice(), RULES, cases);
}

}  // namespace
}  // namespace belvarn::validation::rules::xrechnung::cvd
