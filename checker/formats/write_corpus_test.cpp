// The XRechnung test suite written as CII and as UBL: schema-valid by xmllint against the
// target's schema, and read back to the same model, accepted, wherever nothing was dropped.

#include "core/invoice/round_trip_testing.hpp"
#include "formats/read.hpp"
#include "formats/record/testing.hpp"
#include "formats/receive/receive.hpp"
#include "formats/write.hpp"
#include "formats/xml/corpus_testing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace belvarn_formats {
namespace {

namespace fs = std::filesystem;
using record::testing::brief;

// The writers write the model's one kind of payment means and no other line documents,
// so these come back as the target syntax has them.
using belvarn::invoice::testing::as_written;

const fs::path suite = xml::corpus::root / "xrechnung-testsuite";
const fs::path schema = "../shared/data/cii/schema/CrossIndustryInvoice_100pD16B.xsd";
const fs::path ubl_invoice_schema = "../shared/data/ubl/schema/maindoc/UBL-Invoice-2.1.xsd";
const fs::path ubl_credit_note_schema = "../shared/data/ubl/schema/maindoc/UBL-CreditNote-2.1.xsd";

// The documents whose CII form drops something, and what: CII has no sub invoice lines,
// no BG-DEX-09 payments and room for one preceding invoice.
const std::map<std::string, std::string, std::less<>> dropping = {
    {"business-cases/extension/04.01a-INVOICE_ubl.xml", "BG-DEX-01"},
    {"business-cases/extension/04.02a-INVOICE_ubl.xml", "BG-DEX-01"},
    {"business-cases/extension/04.03a-INVOICE_ubl.xml", "BG-DEX-01"},
    {"business-cases/extension/04.04a-INVOICE_ubl.xml", "BG-DEX-01"},
    {"business-cases/extension/05.01a-INVOICE_ubl.xml", "BG-DEX-09"},
    {"technical-cases/cius/01.01_comprehensive_test_ubl.xml", "BG-3[1]"},
};

std::vector<std::string> suite_files() {
    std::vector<std::string> out;
    std::ifstream manifest(suite / "manifest.tsv");
    std::string row;
    std::getline(manifest, row);  // the header
    while (std::getline(manifest, row)) {
        if (!row.empty()) out.push_back(row.substr(0, row.find('\t')));
    }
    return out;
}

// xmllint's verdict per file, one process for all of them.
std::map<std::string, bool> validate(const std::vector<fs::path>& files, const fs::path& against) {
    std::map<std::string, bool> verdicts;
    if (files.empty()) return verdicts;
    std::string command = "xmllint --noout --schema '" + against.string() + "'";
    for (const auto& f : files) command += " '" + f.string() + "'";
    command += " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return verdicts;
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get()) != nullptr) output += buffer.data();
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        for (const auto& f : files) {
            if (line == f.string() + " validates") verdicts[f.string()] = true;
            if (line == f.string() + " fails to validate") verdicts[f.string()] = false;
        }
        if (line.find("fails to validate") == std::string::npos && line.find("validates") == std::string::npos) {
            ADD_FAILURE() << line;  // xmllint's complaint, named by file and line
        }
    }
    return verdicts;
}

// Every written file passes xmllint against the schema.
void expect_schema_valid(const std::vector<fs::path>& files, const fs::path& against) {
    const auto verdicts = validate(files, against);
    for (const auto& f : files) {
        SCOPED_TRACE(f.string());
        const auto it = verdicts.find(f.string());
        ASSERT_NE(it, verdicts.end()) << "xmllint said nothing";
        EXPECT_TRUE(it->second);
    }
}

// The written text reads back in its syntax to the expected model, and the receive
// decision under the default policy says what is wanted.
void expect_reads_back(const std::string& text, Syntax syntax, const belvarn::invoice::Invoice& expected,
                       receive::Recommendation want) {
    auto back = read(text);
    ASSERT_TRUE(back.has_value()) << to_string(back.error());
    EXPECT_EQ(back->syntax, syntax);
    EXPECT_TRUE(as_written(back->invoice) == as_written(expected));
    const auto received = receive::assess(std::move(back), receive::Policy{});
    EXPECT_EQ(received.recommendation, want) << to_string(received);
}

TEST(WriteCorpus, XRechnungSuiteAsCiiIsSchemaValidAndReadsBackToTheSameModel) {
    if (!fs::exists(suite / "manifest.tsv") || !fs::exists(schema)) GTEST_SKIP() << "no ../shared corpora";
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xmllint";
    const auto files = suite_files();
    ASSERT_EQ(files.size(), 86u);

    const fs::path out = fs::temp_directory_path() / ("belvarn_write_corpus_" + std::to_string(::getpid()));
    fs::create_directories(out);
    std::vector<fs::path> written_files;
    std::map<std::string, std::string, std::less<>> dropped;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        SCOPED_TRACE(file);
        const auto source = read(xml::corpus::bytes("xrechnung-testsuite/" + file));
        ASSERT_TRUE(source.has_value()) << to_string(source.error());
        const auto written = write_unchecked(source->invoice, Syntax::cii);
        ASSERT_TRUE(written.has_value()) << to_string(written.error());
        written_files.push_back(out / (std::to_string(i) + ".xml"));
        std::ofstream(written_files.back(), std::ios::binary) << written->text;

        const auto drop = std::ranges::find(written->entries, report::Kind::dropped, &report::Entry::kind);
        if (drop != written->entries.end()) {
            dropped[file] = drop->term.value_or(drop->path);
            continue;
        }
        EXPECT_TRUE(written->entries.empty()) << written->entries.front().message;
        expect_reads_back(written->text, Syntax::cii, source->invoice, receive::Recommendation::accept);
    }
    EXPECT_EQ(dropped, dropping);
    expect_schema_valid(written_files, schema);
    std::error_code ec;
    fs::remove_all(out, ec);
}

// The CII documents with a sales order reference (BT-14) and no purchase order reference
// (BT-13): UBL requires cbc:ID beside cbc:SalesOrderID, so it is written empty, and the
// Peppol rules (R008) reject the empty element. They read back to the same model.
const std::set<std::string, std::less<>> empty_order_id = {
    "business-cases/standard/01.02a-INVOICE_uncefact.xml", "business-cases/standard/01.08a-INVOICE_uncefact.xml",
    "business-cases/standard/01.09a-INVOICE_uncefact.xml", "business-cases/standard/01.10a-INVOICE_uncefact.xml",
    "business-cases/standard/01.11a-INVOICE_uncefact.xml", "business-cases/standard/01.12a-INVOICE_uncefact.xml",
    "business-cases/standard/01.13a-INVOICE_uncefact.xml",
};

// What the UBL writer derives for a suite document, and the source's model changed to
// what the written document reads back as: BT-110 absent beside the breakdown is written
// as the sum of BT-117.
std::vector<std::string> derived_in_ubl(std::string_view file, belvarn::invoice::Invoice& source) {
    std::vector<std::string> derived;
    if (empty_order_id.contains(file)) derived.emplace_back("derived BT-13");
    if (file == "technical-cases/cius/01.05_minimal_test_uncefact.xml") {
        derived.emplace_back("derived BT-110 = 0.00");
        source.totals.vat_total = belvarn::amount::InvoiceAmount{};
    }
    return derived;
}

// Every document of the suite, and one CII invoice made a credit note, written as UBL under
// the profile its BT-24 names: sub invoice lines and BG-DEX-09 payments come back too.
TEST(WriteCorpus, XRechnungSuiteAsUblIsSchemaValidAndReadsBackToTheSameModel) {
    if (!fs::exists(suite / "manifest.tsv") || !fs::exists(ubl_invoice_schema)) GTEST_SKIP() << "no ../shared corpora";
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xmllint";
    auto files = suite_files();
    ASSERT_EQ(files.size(), 86u);
    constexpr std::string_view made_credit_note = "business-cases/standard/01.13a-INVOICE_uncefact.xml";
    files.emplace_back(made_credit_note);

    const fs::path out = fs::temp_directory_path() / ("belvarn_write_ubl_corpus_" + std::to_string(::getpid()));
    fs::create_directories(out);
    std::vector<fs::path> invoices;
    std::vector<fs::path> credit_notes;
    std::size_t made = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        SCOPED_TRACE(file);
        auto source = read(xml::corpus::bytes("xrechnung-testsuite/" + file));
        ASSERT_TRUE(source.has_value()) << to_string(source.error());
        if (i == 86) {
            source->invoice.kind = belvarn::invoice::DocumentKind::CreditNote;
            source->invoice.type_code = "381";
            ++made;
        }
        const auto written = write_unchecked(source->invoice, Syntax::ubl);
        ASSERT_TRUE(written.has_value()) << to_string(written.error());
        const bool credit_note = source->invoice.kind == belvarn::invoice::DocumentKind::CreditNote;
        auto& list = credit_note ? credit_notes : invoices;
        list.push_back(out / (std::to_string(i) + ".xml"));
        std::ofstream(list.back(), std::ios::binary) << written->text;

        const bool empty_id = empty_order_id.contains(file);
        EXPECT_EQ(brief(written->entries), derived_in_ubl(file, source->invoice));
        expect_reads_back(written->text, Syntax::ubl, source->invoice,
                          empty_id ? receive::Recommendation::reject : receive::Recommendation::accept);
    }
    EXPECT_EQ(made, 1u);
    EXPECT_FALSE(credit_notes.empty());

    expect_schema_valid(invoices, ubl_invoice_schema);
    expect_schema_valid(credit_notes, ubl_credit_note_schema);
    std::error_code ec;
    fs::remove_all(out, ec);
}

// The 80 documents of the suite's UBL/CII twins, each converted into the other syntax:
// schema-valid, and read back to the source's model and accepted, all but the one document
// whose second preceding invoice CII has no room for; that one is refused unless loss
// is allowed, and then lists the preceding invoice as lost. The seven CII documents with
// a sales order reference and no purchase order reference are rejected as UBL: see
// empty_order_id.
TEST(ConvertCorpus, EachTwinConvertsIntoTheOtherSyntax) {
    if (!fs::exists(suite / "manifest.tsv") || !fs::exists(schema)) GTEST_SKIP() << "no ../shared corpora";
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xmllint";
    const std::vector<std::string> twins = xml::corpus::xrechnung_twins();
    ASSERT_EQ(twins.size(), 80u);
    constexpr std::string_view forced_loss = "technical-cases/cius/01.01_comprehensive_test_ubl.xml";

    const fs::path out = fs::temp_directory_path() / ("belvarn_convert_corpus_" + std::to_string(::getpid()));
    fs::create_directories(out);
    std::map<fs::path, std::vector<fs::path>> by_schema;
    for (std::size_t i = 0; i < twins.size(); ++i) {
        const std::string& file = twins[i];
        SCOPED_TRACE(file);
        const std::string bytes = xml::corpus::bytes("xrechnung-testsuite/" + file);
        const auto source = read(bytes);
        ASSERT_TRUE(source.has_value());
        const Syntax target = source->syntax == Syntax::ubl ? Syntax::cii : Syntax::ubl;

        const auto refused = convert(bytes, target, false);
        const auto converted = convert(bytes, target, true);
        ASSERT_TRUE(converted.has_value()) << to_string(converted.error());
        EXPECT_TRUE(report::is_valid(converted->report));
        const fs::path written = out / (std::to_string(i) + ".xml");
        std::ofstream(written, std::ios::binary) << converted->written.text;
        const bool note = target == Syntax::ubl && source->invoice.kind == belvarn::invoice::DocumentKind::CreditNote;
        by_schema[target == Syntax::cii ? schema : note ? ubl_credit_note_schema : ubl_invoice_schema].push_back(written);

        if (file == forced_loss) {
            ASSERT_FALSE(refused.has_value());
            const auto* lost = std::get_if<ConvertError::Lost>(&refused.error().value);
            ASSERT_NE(lost, nullptr);
            EXPECT_EQ(brief(lost->entries), std::vector<std::string>{"dropped BG-3[1] = PIR0987654321"});
            EXPECT_EQ(brief(converted->lost), brief(lost->entries));
            continue;
        }
        ASSERT_TRUE(refused.has_value()) << to_string(refused.error());
        EXPECT_TRUE(converted->lost.empty());
        belvarn::invoice::Invoice expected = source->invoice;
        const auto derived = target == Syntax::ubl ? derived_in_ubl(file, expected) : std::vector<std::string>{};
        EXPECT_EQ(brief(converted->written.entries), derived);
        // the empty cbc:ID UBL requires beside a sales order reference fails PEPPOL-EN16931-R008
        const bool empty_id = target == Syntax::ubl && empty_order_id.contains(file);
        expect_reads_back(converted->written.text, target, expected,
                          empty_id ? receive::Recommendation::reject : receive::Recommendation::accept);
    }

    for (const auto& [against, files_written] : by_schema) expect_schema_valid(files_written, against);
    std::error_code ec;
    fs::remove_all(out, ec);
}

// CEN's maximal invoice and credit note lose nothing to UBL, and to CII only the second
// preceding invoice: the credit note's project reference (type code 50) is BT-11 whole.
TEST(ConvertCorpus, CensMaximalDocumentsLoseOnlyWhatCiiCannotHold) {
    const std::string dir = "en16931/test/testfiles/";
    if (!fs::exists(xml::corpus::root / dir)) GTEST_SKIP() << "no ../shared corpora";
    for (const std::string name : {"Invoice-Max_content.xml", "CreditNote-Max_content.xml"}) {
        SCOPED_TRACE(name);
        const std::string bytes = xml::corpus::bytes(dir + name);
        const auto ubl = convert(bytes, Syntax::ubl, false);
        ASSERT_TRUE(ubl.has_value()) << to_string(ubl.error());
        const auto project = read(bytes)->invoice.project_reference;
        ASSERT_TRUE(project.has_value());
        EXPECT_EQ(read(ubl->written.text)->invoice.project_reference, project);
        const auto cii = convert(bytes, Syntax::cii, false);
        ASSERT_FALSE(cii.has_value());
        const auto* lost = std::get_if<ConvertError::Lost>(&cii.error().value);
        ASSERT_NE(lost, nullptr);
        EXPECT_EQ(brief(lost->entries), std::vector<std::string>{"dropped BG-3[1] = Preceding invoice no.2"});
    }
}

}  // namespace
}  // namespace belvarn_formats
