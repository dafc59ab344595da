// The corpus of real hybrids: every payload byte-equal to what qpdf and pdfdetach
// take out, the XMP facts equal to the manifest's columns, and the valid Factur-X
// samples free of divergences.

#include "formats/zugferd/extract/extract.hpp"

#include "core/text/text.hpp"
#include "formats/pdf/pdf_testing.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace belvarn_formats::zugferd::extract {
namespace {

namespace fs = std::filesystem;
using pdf::testing::shell_quoted;
using pdf::testing::slurp;

// The path is relative, so the test finds the corpus only when run from a directory with ../shared
// beside it; elsewhere it skips.
const fs::path corpus = "../shared/corpora/zugferd";

struct Row {
    std::string path;
    std::string attachments;  // names joined by "|"
    std::string payload;      // the payload's name, "-" for none
    std::string level, file_name, version, pdfa;
};

// Cells are cut at tabs and empty ones are kept, so the column numbers used below stay fixed. The
// text after the last tab is the final cell.
std::vector<Row> manifest() {
    std::vector<Row> rows;
    std::istringstream in(slurp(corpus / "manifest.tsv"));
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            cells.push_back(line.substr(from, tab - from));
        cells.push_back(line.substr(from));
        // Column 8 is read below, so a row needs nine cells. The size is tested first, and a line
        // gives at least one cell, so cells[0] exists.
        if (cells.size() < 9 || !belvarn::text::ascii_lower(cells[0]).ends_with(".pdf")) continue;
        // The fields are filled by position: the payload comes from column 8, ahead of columns 4
        // to 7.
        rows.push_back({cells[0], cells[2], cells[8], cells[4], cells[5], cells[6], cells[7]});
    }
    return rows;
}

// Both markers for a missing value become nullopt, so a cell compares directly with the optional
// fields of the XMP.
std::optional<std::string> fact(const std::string& cell) {
    if (cell == "-" || cell == "(absent)") return std::nullopt;
    return cell;
}

// The command goes to the shell as it is, so callers quote their own arguments. A failing command
// returns "(failed)", which then shows up as a mismatch in the caller's comparison.
std::string run_to_file(const std::string& command, const fs::path& out) {
    // Without this, output left from the previous row could be taken for this one's.
    fs::remove(out);
    if (std::system((command + " >" + shell_quoted(out) + " 2>/dev/null").c_str()) != 0) return "(failed)";
    return slurp(out);
}

TEST(Corpus, PayloadsAndFactsAgreeWithTheOraclesAndTheManifest) {
    if (!fs::exists(corpus / "manifest.tsv")) GTEST_SKIP() << "no corpus at " << corpus;
    // Without both tools the manifest checks still run; only the byte comparison is left out.
    const bool oracles = std::system("qpdf --version >/dev/null 2>&1") == 0 &&
                         std::system("command -v pdfdetach >/dev/null") == 0;
    // The process id keeps test processes running at the same time out of each other's files.
    const fs::path tmp = fs::temp_directory_path() / ("belvarn-extract-corpus-" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    std::size_t equal = 0, encoding = 0, no_invoice = 0, fx_clean = 0;
    for (const Row& row : manifest()) {
        SCOPED_TRACE(row.path);
        const fs::path file = corpus / row.path;
        if (!fs::exists(file)) continue;
        const std::string bytes = slurp(file);
        const auto got = extract(bytes, Limits{});
        if (!got) {
            const auto& v = got.error().value;
            if (std::holds_alternative<Error::Encoding>(v)) {
                ++encoding;
            } else if (const auto* none = std::get_if<Error::NoInvoice>(&v)) {
                EXPECT_EQ(row.payload, "-");
                EXPECT_TRUE(none->found.empty());
                ++no_invoice;
            } else {
                ADD_FAILURE() << to_string(got.error());
            }
            continue;
        }
        // a file carrying both generations gives the Factur-X name, which comes first
        if (got->filename != row.payload) {
            // The bars on both sides make the search match whole names: "|b.xml|" is found in
            // "|a.xml|b.xml|" but not in "|ab.xml|".
            EXPECT_NE(("|" + row.attachments + "|").find("|" + got->filename + "|"), std::string::npos);
            // The rank is the position in candidates, ignoring case. A name not listed there gets
            // the list's size and so ranks behind every listed one.
            const auto rank = [](const std::string& n) {
                return std::ranges::find_if(candidates, [&](std::string_view c) { return belvarn::text::ascii_iequals(c, n); }) -
                       candidates.begin();
            };
            EXPECT_LT(rank(got->filename), rank(row.payload));
        }
        EXPECT_EQ(got->xmp.conformance_level, fact(row.level));
        EXPECT_EQ(got->xmp.document_file_name, fact(row.file_name));
        EXPECT_EQ(got->xmp.version, fact(row.version));
        const auto pdfa = fact(row.pdfa);
        // A cell such as "3B" splits into part "3" and conformance "B".
        EXPECT_EQ(got->xmp.pdfa_part, pdfa ? std::optional<std::string>(pdfa->substr(0, 1)) : std::nullopt);
        EXPECT_EQ(got->xmp.pdfa_conformance, pdfa ? std::optional<std::string>(pdfa->substr(1)) : std::nullopt);
        if (row.path.starts_with("XML-Rechnung/FX/")) {
            // Comparing the debug text makes a failure print the divergences themselves.
            EXPECT_EQ(debug(got->divergences), "[]");
            ++fx_clean;
        }
        if (!oracles) continue;
        const std::string payload(reinterpret_cast<const char*>(got->payload.data()), got->payload.size());
        EXPECT_EQ(run_to_file("qpdf --show-attachment=" + shell_quoted(got->filename) + " " + shell_quoted(file),
                              tmp / "qpdf.xml"),
                  payload);
        // pdfdetach -savefile fails in poppler 22.12: save by the index -list gives
        const std::string list = run_to_file("pdfdetach -list " + shell_quoted(file), tmp / "list.txt");
        std::istringstream lines(list);
        std::string line, index;
        // A line such as "1: factur-x.xml" gives the index "1". The whole rest of the line must
        // equal the name, and the last match wins.
        while (std::getline(lines, line))
            if (const std::size_t colon = line.find(": "); colon != std::string::npos && line.substr(colon + 2) == got->filename)
                index = line.substr(0, colon);
        // The index goes into the next command, so it must be there; the listing is printed to
        // show why it is not.
        ASSERT_FALSE(index.empty()) << list;
        // A save that writes nothing must not be compared with the previous row's file.
        fs::remove(tmp / "saved.xml");
        ASSERT_EQ(std::system(("pdfdetach -save " + index + " -o " + shell_quoted(tmp / "saved.xml") + " " +
                               shell_quoted(file) + " >/dev/null 2>&1").c_str()), 0);
        EXPECT_EQ(slurp(tmp / "saved.xml"), payload);
        ++equal;
    }
    fs::remove_all(tmp);
    // Exact counts catch rows that drop out of the loop unnoticed, such as listed files missing
    // from disk.
    EXPECT_EQ(encoding, 1u);
    EXPECT_EQ(no_invoice, 1u);
    EXPECT_EQ(fx_clean, 26u);
    if (oracles) {
        EXPECT_EQ(equal, 131u);
    }
}

}  // namespace
}  // namespace belvarn_formats::zugferd::extract
