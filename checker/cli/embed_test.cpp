// embed as a child process: how each input is read, the refusals with their texts and
// statuses, and the output file written on success or left alone.
#include "cli/embed.hpp"
#include "cli/process_testing.hpp"
#include "cli/run.hpp"
#include "cli/testing.hpp"
#include "core/invoice/round_trip_testing.hpp"
#include "core/json/json.hpp"
#include "core/profiles/profiles.hpp"
#include "formats/pdf/pdf_testing.hpp"
#include "formats/zugferd/embed/testing.hpp"
#include "formats/read.hpp"
#include "formats/write.hpp"
#include "formats/zugferd/extract/extract.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

using namespace belvarn_cli::testing;
using belvarn_formats::pdf::testing::shell_quoted;
namespace made = belvarn_formats::zugferd::embed::testing;

// A PDF/A-3b file as LibreOffice Writer exports it; the command that made it lies beside it.
constexpr std::string_view libreoffice_pdfa3 = "checker/formats/zugferd/embed/testdata/libreoffice-pdfa3b.pdf";

// A one-page PDF/A file of the embedding tests whose packet declares the part given.
std::string pdfa(std::string_view part) {
    return made::build({.packet = made::packet(part)});
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The report a rejected invoice is shown with: its validation under the profile.
std::string report_of(std::string_view document, const belvarn::validation::profile::Profile& profile) {
    const auto read = belvarn_formats::read(document);
    if (!read) return "unreadable";
    return belvarn::validation::to_string(profile.validate(read->invoice));
}

TEST(Embed, TheInvoiceIsJsonByItsFirstNonBlankByte) {
    struct Case {
        std::string_view bytes;
        bool json;
    };
    const Case cases[] = {
        {"{", true},        {" \t\r\n{\"belvarn\"", true},
        {"", false},        {" \t\r\n", false},
        {"<Invoice/>", false}, {"\n  <?xml version=\"1.0\"?>", false},
        {"\f{", false},  // only tab, line feed, carriage return and space are skipped
        {"\xEF\xBB\xBF{", false},  // a byte-order mark is a byte like any other
        {"[{}]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(belvarn::text::quoted(c.bytes));
        EXPECT_EQ(belvarn_cli::is_invoice_json(c.bytes), c.json);
    }
}

// Every row starts from an -o file holding "kept": a refusal or an error leaves it so,
// byte for byte; nothing ever goes to standard output.
TEST(Embed, StreamsStatusesAndTheOutputFile) {
    const Scratch scratch("embed_rows");
    const std::string accepted = slurp(fixture("accepted.xml"));
    const std::string rejected = slurp(fixture("rejected.xml"));
    const auto read = belvarn_formats::read(accepted);
    ASSERT_TRUE(read);
    const auto ubl = belvarn_formats::convert(accepted, belvarn_formats::Syntax::ubl, false);
    ASSERT_TRUE(ubl);
    const std::string no_bt24 = replaced(accepted, "<ram:ID>urn:cen.eu:en16931:2017</ram:ID>", "");

    const std::string pdf = scratch.put("in.pdf", pdfa("3"));
    const std::string pdfa2 = scratch.put("pdfa2.pdf", pdfa("2"));
    const std::string encrypted = scratch.put(
        "encrypted.pdf", replaced(pdfa("3"), "/Root 1 0 R", "/Root 1 0 R /Encrypt << /Filter /Standard >>"));
    const std::string not_pdf = scratch.put("not.pdf", "just text");
    const std::string cii = scratch.put("invoice.xml", accepted);
    // named for what they are not: the first non-blank byte decides
    const std::string json = scratch.put("json.xml", belvarn::invoice::testing::pretty_text(read->invoice));
    // white space may not precede an XML declaration, only the root
    const std::string& ubl_text = ubl->written.text;
    ASSERT_TRUE(ubl_text.starts_with("<?xml"));
    const std::string ubl_file = scratch.put("ubl.json", "\n\t  " + ubl_text.substr(ubl_text.find("?>") + 2));
    const std::string invalid = scratch.put("rejected.xml", rejected);
    const std::string missing_bt24 = scratch.put("no-bt24.xml", no_bt24);
    const std::string unknown_bt24 =
        scratch.put("unknown-bt24.xml", replaced(accepted, "urn:cen.eu:en16931:2017", "urn:example:nobody"));
    const std::string peppol_bt24 = scratch.put(
        "peppol.xml", replaced(accepted, "urn:cen.eu:en16931:2017",
                               "urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0"));
    const std::string text = scratch.put("text.xml", "hello");
    const std::string bad_json = scratch.put("bad.json", "  {\"belvarn\": \"0.10\"");
    const std::string missing = (scratch.dir / "missing.xml").string();
    const std::string out = (scratch.dir / "out.pdf").string();

    const auto empty_read = belvarn_formats::read("");
    ASSERT_FALSE(empty_read);
    const auto bad_json_read = belvarn::invoice::Invoice::deserialize(slurp(bad_json));
    ASSERT_FALSE(bad_json_read);
    const auto unknown_profile = belvarn_cli::resolve("nonsense");
    ASSERT_FALSE(unknown_profile);
    const std::string bt24 = ": BT-24 names no profile this build knows; pass --profile en16931 or xrechnung\n";
    const std::string peppol = ": Peppol BIS Billing 3.0";
    const std::string carrier = " has no ZUGFeRD / Factur-X carrier; embed writes EN 16931 and XRechnung\n";
    const std::string no_such = "belvarn: " + missing + ": No such file or directory\n";
    const std::string invalid_line = ": not embedded — the invoice is not valid\n";
    const std::string pdfa_text =
        "the PDF declares PDF/A-2 — a hybrid invoice must be PDF/A-3, and embed does not convert to PDF/A";

    struct Case {
        std::vector<std::string> args;  // -o and the output are added
        std::string input = "/dev/null";
        std::string output;  // empty: out
        int status = 0;
        std::string err;
        bool err_is_prefix = false;
    };
    const Case cases[] = {
        // embedded: nothing printed, the file written
        {.args = {"embed", pdf, cii}},
        {.args = {"embed", pdf, json}},
        {.args = {"embed", pdf, ubl_file}},
        {.args = {"embed", "-", cii}, .input = pdf},
        {.args = {"embed", "--relationship", "source", pdf, cii}},
        {.args = {"embed", "--profile", "EN 16931", pdf, cii}},
        // inputs that cannot be read: both are read before anything is judged
        {.args = {"embed", missing, cii}, .status = 2, .err = no_such},
        {.args = {"embed", not_pdf, missing}, .status = 2, .err = no_such},
        {.args = {"embed", "--profile", "nonsense", pdf, missing}, .status = 2, .err = no_such},
        {.args = {"embed", pdf, scratch.dir.string()},
         .status = 2,
         .err = "belvarn: " + scratch.dir.string() + ": Is a directory\n"},
        // with both "-" the PDF takes standard input and the invoice is empty
        {.args = {"embed", "-", "-"},
         .input = cii,
         .status = 2,
         .err = "belvarn: -: " + belvarn_formats::to_string(empty_read.error()) + "\n"},
        {.args = {"embed", pdf, text},
         .status = 2,
         .err = "belvarn: " + text + ": " + belvarn_formats::to_string(belvarn_formats::read("hello").error()) + "\n"},
        {.args = {"embed", pdf, bad_json},
         .status = 2,
         .err = "belvarn: " + bad_json + ": " + belvarn::json::to_string(bad_json_read.error()) + "\n"},
        {.args = {"embed", "--profile", "nonsense", pdf, cii},
         .status = 2,
         .err = "belvarn: " + unknown_profile.error() + "\n"},
        {.args = {"embed", pdf, cii},
         .output = (scratch.dir / "no-such-dir" / "out.pdf").string(),
         .status = 2,
         .err = "belvarn: " + (scratch.dir / "no-such-dir" / "out.pdf").string() + ": No such file or directory\n"},
        // the profile
        {.args = {"embed", pdf, missing_bt24}, .status = 1, .err = "belvarn: " + missing_bt24 + bt24},
        {.args = {"embed", pdf, unknown_bt24}, .status = 1, .err = "belvarn: " + unknown_bt24 + bt24},
        // named, it goes on: to the validation, which wants BT-24
        {.args = {"embed", "--profile", "en16931", pdf, missing_bt24},
         .status = 1,
         .err = "belvarn: " + missing_bt24 + invalid_line + report_of(no_bt24, belvarn::profiles::EN16931) + "\n"},
        {.args = {"embed", "--profile", "peppol", pdf, cii}, .status = 1, .err = "belvarn: " + cii + peppol + carrier},
        {.args = {"embed", pdf, peppol_bt24}, .status = 1, .err = "belvarn: " + peppol_bt24 + peppol + carrier},
        {.args = {"embed", "--profile", "xrechnung-cvd", pdf, cii},
         .status = 1,
         .err = "belvarn: " + cii + ": XRechnung 3.0 CVD" + carrier},
        // validated under the profile chosen
        {.args = {"embed", pdf, invalid},
         .status = 1,
         .err = "belvarn: " + invalid + invalid_line + report_of(rejected, belvarn::profiles::EN16931) + "\n"},
        {.args = {"embed", "--profile", "xrechnung", pdf, cii},
         .status = 1,
         .err = "belvarn: " + cii + invalid_line + report_of(accepted, belvarn::profiles::XRECHNUNG) + "\n"},
        // the embedder's refusals name the PDF
        {.args = {"embed", pdfa2, cii},
         .status = 1,
         .err = "belvarn: " + pdfa2 + ": not embedded: " + pdfa_text + "\n"},
        {.args = {"embed", encrypted, cii},
         .status = 1,
         .err = "belvarn: " + encrypted + ": not embedded: the PDF is encrypted, which PDF/A forbids\n"},
        {.args = {"embed", not_pdf, cii},
         .status = 1,
         .err = "belvarn: " + not_pdf + ": not embedded: not a readable PDF: ",
         .err_is_prefix = true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", c.output.empty() ? out : c.output});
        SCOPED_TRACE(joined(args) + " < " + c.input);
        scratch.put("out.pdf", "kept");
        const Ran got = run(args, c.input);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.out, "");
        if (c.err_is_prefix) {
            EXPECT_TRUE(got.err.starts_with(c.err)) << got.err;
            EXPECT_EQ(got.err.find('\n'), got.err.size() - 1) << got.err;
        } else {
            EXPECT_EQ(got.err, c.err);
        }
        const std::string written = slurp(out);
        if (c.status != 0) {
            EXPECT_EQ(written, "kept");
            continue;
        }
        // the input unchanged in front of its update, and the invoice inside
        EXPECT_TRUE(written.starts_with(slurp(pdf))) << written.size();
        const auto extracted = belvarn_formats::zugferd::extract::extract(written, {});
        ASSERT_TRUE(extracted) << belvarn_formats::zugferd::to_string(extracted.error());
        EXPECT_EQ(extracted->filename, "factur-x.xml");
        EXPECT_EQ(extracted->divergences.size(), 0u);
        EXPECT_EQ(extracted->relationship, args[1] == "--relationship" ? "Source" : "Alternative");
    }
}

// The output may be the PDF read: it is replaced whole once the update is made, and the
// file, now a hybrid invoice, takes no second one.
TEST(Embed, IntoThePdfItselfOnceOnly) {
    const Scratch scratch("embed_twice");
    const std::string original = pdfa("3");
    const std::string pdf = scratch.put("in.pdf", original);
    const std::string cii = fixture("accepted.xml");
    const Ran first = run({"embed", pdf, cii, "-o", pdf});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.err, "");
    const std::string hybrid = slurp(pdf);
    EXPECT_TRUE(hybrid.starts_with(original));
    EXPECT_GT(hybrid.size(), original.size());

    const Ran second = run({"embed", pdf, cii, "-o", pdf});
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err, "belvarn: " + pdf +
                              ": not embedded: the PDF already carries invoice metadata in the namespace "
                              "\"urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#\"; embedding a second invoice "
                              "is refused\n");
    EXPECT_EQ(slurp(pdf), hybrid);
    EXPECT_EQ(scratch.names(), std::vector<std::string>{"in.pdf"});
}

// A Factur-X file of the public corpus already is a hybrid invoice; its own payload,
// read from it as the invoice, cannot go in a second time.
TEST(Embed, RefusesAFacturXFileOfTheCorpus) {
    const std::filesystem::path file = "../shared/corpora/zugferd/XML-Rechnung/FX/EN16931_Einfach.pdf";
    if (!std::filesystem::is_regular_file(file)) GTEST_SKIP() << "no corpus file " << file;
    const Scratch scratch("embed_corpus");
    const std::string out = scratch.put("out.pdf", "kept");
    const Ran got = run({"embed", file.string(), file.string(), "-o", out});
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, "belvarn: " + file.string() +
                           ": not embedded: the PDF already carries invoice metadata in the namespace "
                           "\"urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#\"; embedding a second invoice "
                           "is refused\n");
    EXPECT_EQ(slurp(out), "kept");
}

// ---- the outside view: other tools read what embed writes

// A shell command's standard output, or none when it fails.
std::optional<std::string> shell(const std::string& command, const std::filesystem::path& out) {
    std::filesystem::remove(out);
    if (std::system((command + " >" + shell_quoted(out) + " 2>/dev/null").c_str()) != 0) return std::nullopt;
    return slurp(out);
}

// The entries of the report's container layer, or "no container layer".
std::string container_entries(std::string_view json) {
    const auto value = belvarn::json::parse(json, {});
    if (!value) return "not JSON";
    const auto& reports = std::get<belvarn::json::Array>(value->data);
    if (reports.size() != 1) return "not one report";
    const auto& report = std::get<belvarn::json::Object>(reports[0].data);
    const auto layers = std::ranges::find(report, std::string("layers"), &belvarn::json::Member::key);
    if (layers == report.end()) return "no layers";
    for (const auto& layer : std::get<belvarn::json::Array>(layers->value.data)) {
        const auto& members = std::get<belvarn::json::Object>(layer.data);
        const auto name = std::ranges::find(members, std::string("name"), &belvarn::json::Member::key);
        if (name == members.end() || std::get<std::string>(name->value.data) != "container") continue;
        const auto entries = std::ranges::find(members, std::string("entries"), &belvarn::json::Member::key);
        if (entries == members.end()) return "no entries";
        return std::to_string(std::get<belvarn::json::Array>(entries->value.data).size()) + " entries";
    }
    return "no container layer";
}

// Public invoices, UBL and CII, XRechnung and EN 16931, an invoice and a credit note,
// each embedded into PDF/A-3 files of four makings: qpdf finds the files sound,
// poppler lists the invoice under its name, extract gives what qpdf gives, and the
// hybrid validates with nothing to say about its container.
TEST(Embed, OtherToolsReadWhatItWrites) {
    const std::filesystem::path corpora = "../shared/corpora";
    if (!std::filesystem::is_directory(corpora)) GTEST_SKIP() << "no corpora at " << corpora;
    if (std::system("command -v qpdf >/dev/null && command -v pdfdetach >/dev/null") != 0) {
        GTEST_SKIP() << "no qpdf or pdfdetach (scripts/setup installs them)";
    }
    const Scratch scratch("embed_outside");
    const std::string table = scratch.put("table.pdf", made::build({}));
    const std::string stream = scratch.put("xref-stream.pdf", made::build({.xref_stream = true, .info = false}));
    // qpdf's own form: the catalogue inside an object stream
    const std::string objects = (scratch.dir / "object-streams.pdf").string();
    const std::string generate = "qpdf --object-streams=generate " + shell_quoted(table) + " " + shell_quoted(objects);
    ASSERT_EQ(std::system(generate.c_str()), 0);
    const std::string pdfs[] = {table, stream, objects, std::string(libreoffice_pdfa3)};

    const std::string_view invoices[] = {
        "xrechnung-testsuite/business-cases/standard/01.01a-INVOICE_uncefact.xml",
        "xrechnung-testsuite/business-cases/standard/01.01a-INVOICE_ubl.xml",
        "en16931/cii/examples/CII_example2.xml",
        "en16931/ubl/examples/ubl-tc434-creditnote1.xml",
    };
    const auto tmp = scratch.dir / "tool.out";
    for (const std::string_view name : invoices) {
        const std::string invoice = (corpora / name).string();
        const auto read = belvarn_formats::read(slurp(invoice));
        ASSERT_TRUE(read) << invoice;
        const auto declared = belvarn::profiles::classify(read->invoice.specification_id);
        const auto* known = std::get_if<belvarn::profiles::Known>(&declared);
        ASSERT_NE(known, nullptr) << invoice;
        const std::string file = known->profile == &belvarn::profiles::XRECHNUNG ? "xrechnung.xml" : "factur-x.xml";
        for (const std::string& pdf : pdfs) {
            SCOPED_TRACE(invoice + " into " + pdf);
            const std::string out = (scratch.dir / "hybrid.pdf").string();
            const Ran embedded = run({"embed", pdf, invoice, "-o", out});
            ASSERT_EQ(embedded.status, 0) << embedded.err;
            EXPECT_EQ(embedded.err, "");

            const auto check = shell("qpdf --check " + shell_quoted(out), tmp);
            ASSERT_TRUE(check) << "qpdf --check fails";
            EXPECT_EQ(check->find("WARNING"), std::string::npos) << *check;
            EXPECT_NE(check->find("No syntax or stream encoding errors found"), std::string::npos) << *check;

            const auto listed = shell("pdfdetach -list " + shell_quoted(out), tmp);
            ASSERT_TRUE(listed);
            EXPECT_NE(listed->find(": " + file + "\n"), std::string::npos) << *listed;

            const auto attachment = shell("qpdf --show-attachment=" + file + " " + shell_quoted(out), tmp);
            ASSERT_TRUE(attachment);
            const Ran extracted = run({"extract", out});
            EXPECT_EQ(extracted.status, 0);
            EXPECT_EQ(extracted.err, "");
            EXPECT_EQ(extracted.out, *attachment);

            const Ran validated = run({"validate", "--format", "json", out});
            EXPECT_EQ(validated.status, 0) << validated.out;
            EXPECT_EQ(container_entries(validated.out), "0 entries");
        }
    }
}

}  // namespace
