// What other readers make of our output: qpdf checks the structure and gives the
// attachment back, poppler lists it and shows the XMP. Inputs are the test helper's
// forms and one PDF/A-3b file made by LibreOffice (testdata/libreoffice-pdfa3b.sh).
// Skips when the tools are absent.

#include "formats/zugferd/embed/embed.hpp"

#include "core/validation/rules/testing/sample_invoice.hpp"
#include "formats/write.hpp"
#include "formats/zugferd/embed/testing.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace belvarn_formats::zugferd::embed {
namespace {

namespace fs = std::filesystem;
using pdf::testing::shell_quoted;
using pdf::testing::slurp;
using testing::Input;
using Validated = belvarn::validation::profile::Validated<belvarn::profiles::En16931>;

// Embeds one sample invoice in many different PDFs and compares what external command-line readers
// report with what embedding should have left there. The test first builds a list of named inputs,
// then writes each result to one temporary file that the next input overwrites. The helper run
// captures a command's standard output and exit code, and the expectations read these; standard
// error is dropped. A refusal by embed ends the test, while a failed expectation lets the
// remaining checks go on.
struct Ran {
    int status = -1;
    std::string out;
};
Ran run(const std::string& command) {
    Ran r;
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    // The status stays -1, which no exited process reports, so a check for 0 fails.
    if (p == nullptr) return r;
    char buf[4096];
    // Appends by count, so zero bytes in an attachment are kept, and reads to the end before
    // pclose waits for the child.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int status = pclose(p);
    // A command ended by a signal has no exit code and counts as -1 too.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

bool have(std::string_view tool) { return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0; }

TEST(EmbedOracle, QpdfAndPopplerReadEveryOutput) {
    if (!have("qpdf") || !have("pdfdetach") || !have("pdfinfo")) GTEST_SKIP() << "no qpdf or poppler-utils";
    const Validated invoice = *Validated::make(belvarn::validation::rules::testing::sample_invoice());
    // The expected attachment, which qpdf must give back byte for byte.
    const std::string cii = write(invoice, Syntax::cii).text;

    std::vector<std::pair<std::string, std::string>> inputs;
    // Two by two by three by two choices make 24 inputs, and the LibreOffice file is the 25th. A
    // name such as "stream info af2 kids" tells which one failed.
    for (const bool stream : {false, true}) {
        for (const bool info : {false, true}) {
            for (const Input::Af af : {Input::Af::none, Input::Af::direct, Input::Af::indirect}) {
                for (const bool kids : {false, true}) {
                    const std::string name = std::string(stream ? "stream" : "table") + (info ? " info" : "") +
                                             " af" + std::to_string(static_cast<int>(af)) + (kids ? " kids" : "");
                    inputs.emplace_back(name, testing::build({.xref_stream = stream, .info = info, .af = af, .kids = kids}));
                }
            }
        }
    }
    const fs::path libreoffice = "checker/formats/zugferd/embed/testdata/libreoffice-pdfa3b.pdf";
    ASSERT_TRUE(fs::exists(libreoffice)) << "run the tests from the repository root";
    inputs.emplace_back("LibreOffice", slurp(libreoffice));

    // The process id keeps test runs at the same time from writing to each other's file.
    const fs::path file = fs::temp_directory_path() / ("belvarn-embed-oracle-" + std::to_string(getpid()) + ".pdf");
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        const auto out = embed(bytes, invoice, {});
        ASSERT_TRUE(out) << to_string(out.error());
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the tools open it.
        std::ofstream(file, std::ios::binary) << *out;
        const std::string quoted = shell_quoted(file);
        const Ran check = run("qpdf --check " + quoted);
        EXPECT_EQ(check.status, 0) << check.out;
        EXPECT_NE(check.out.find("No syntax or stream encoding errors found"), std::string::npos) << check.out;
        const Ran list = run("pdfdetach -list " + quoted);
        // The colon and the line end pin the whole name, so a longer name containing it does not
        // match.
        EXPECT_NE(list.out.find(": factur-x.xml\n"), std::string::npos) << list.out;
        const Ran meta = run("pdfinfo -meta " + quoted);
        EXPECT_NE(meta.out.find("<fx:ConformanceLevel>EN 16931</fx:ConformanceLevel>"), std::string::npos) << meta.out;
        EXPECT_NE(meta.out.find("<pdfaid:part>3</pdfaid:part>"), std::string::npos);
        const Ran attachment = run("qpdf --show-attachment=factur-x.xml " + quoted);
        EXPECT_EQ(attachment.status, 0);
        // Compared inside EXPECT_TRUE so that a failure prints two sizes and not two whole XML
        // documents.
        EXPECT_TRUE(attachment.out == cii) << attachment.out.size() << " bytes, not " << cii.size();
    }
    fs::remove(file);
}

}  // namespace
}  // namespace belvarn_formats::zugferd::embed
