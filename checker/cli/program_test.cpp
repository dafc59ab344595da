// The program as a child process: what it prints on which stream, and its status.
#include "cli/process_testing.hpp"
#include "cli/testing.hpp"
#include "core/json/json.hpp"
#include "core/profiles/profiles.hpp"
#include "formats/read.hpp"
#include "formats/write.hpp"
#include "formats/xml/corpus_testing.hpp"
#include "formats/zugferd/extract/testing.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The fixture paths built from this are relative, so the tests must be started in the repository
// root. It views a string literal, so data.data() ends in a null and can serve as a C string, as
// the directory case of the first test uses it.
constexpr std::string_view data = belvarn_cli::testing::testdata;

using belvarn_cli::testing::fixture;
using belvarn_cli::testing::joined;
using belvarn_cli::testing::Ran;
using belvarn_cli::testing::run;
using belvarn_cli::testing::Scratch;
using belvarn_cli::testing::slurp;
using belvarn_cli::testing::Stdout;

// Each row starts one child process. Across the table, status 0 means every document passed, 1
// means a report was made and a verdict is negative, and 2 means a bad option or an unreadable
// path stopped the run before anything was printed.
TEST(Program, ValidateStreamsAndStatuses) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out_starts_with;  // empty: nothing at all
        std::string err;
    };
    // This name must stay absent from the test data. The expected line ends in the system's own
    // text for a path that does not exist, so the path before it and the wording after it are both
    // checked.
    const std::string missing = fixture("missing.xml");
    const std::string missing_line = "belvarn: " + missing + ": No such file or directory\n";
    // In the row that passes "-" twice, the first "-" reads all of accepted.xml from standard
    // input and is accepted. The second finds the input already at its end and is judged as an
    // empty document, so the output opens with an acceptance while the status is 1.
    const Case cases[] = {
        {{"validate", "--format", "json", fixture("accepted.xml")}, "/dev/null", 0, "[\n  {\n    \"schema\"", ""},
        {{"validate", "--format", "json", fixture("rejected.xml")}, "/dev/null", 1, "[\n  {\n    \"schema\"", ""},
        {{"validate", "--format", "json", fixture("undefined.xml")}, "/dev/null", 1, "[\n  {\n    \"schema\"", ""},
        // not an invoice: still a report, and a negative verdict
        {{"validate", "--format", "json", fixture("not-an-invoice.xml")}, "/dev/null", 1, "[\n  {", ""},
        {{"validate", fixture("accepted.xml")}, "/dev/null", 0, fixture("accepted.xml") + "\nrecommendation: accept\n", ""},
        {{"validate", "--format", "svrl", fixture("accepted.xml")}, "/dev/null", 0, "<?xml version=\"1.0\"", ""},
        {{"validate", "--quiet", fixture("rejected.xml")}, "/dev/null", 1, "", ""},
        {{"validate", "-q", fixture("accepted.xml")}, "/dev/null", 0, "", ""},
        // relevelled to a warning the document is accepted; --strict fails it for reporting anything
        {{"validate", "--relevel", "BR-CO-15=warning", fixture("rejected.xml")}, "/dev/null", 0, fixture("rejected.xml"), ""},
        {{"validate", "--strict", "--relevel", "BR-CO-15=warning", fixture("rejected.xml")}, "/dev/null", 1,
         fixture("rejected.xml"), ""},
        {{"validate", "--strict", fixture("accepted.xml")}, "/dev/null", 0, fixture("accepted.xml"), ""},
        {{"validate", "--require", "xrechnung", "--format", "json", fixture("accepted.xml")}, "/dev/null", 1, "[\n", ""},
        // standard input: empty from the null device, read once
        {{"validate", "--format", "json", "-"}, "/dev/null", 1, "[\n  {", ""},
        {{"validate", "-", "-"}, fixture("accepted.xml"), 1, "-\nrecommendation: accept\n", ""},
        // an unreadable path: nothing on standard output, not even for the documents before it
        {{"validate", missing}, "/dev/null", 2, "", missing_line},
        {{"validate", fixture("accepted.xml"), missing, fixture("rejected.xml")}, "/dev/null", 2, "", missing_line},
        {{"validate", "--format", "json", data.data()}, "/dev/null", 2, "",
         "belvarn: " + std::string(data) + ": Is a directory\n"},
        // option values are checked before any document is read
        {{"validate", "--require", "nonsense", "--relevel", "BR-01", missing}, "/dev/null", 2, "",
         "belvarn: unknown profile \"nonsense\"; known: en16931, xrechnung, xrechnung-cvd, xrechnung-extension, "
         "peppol, zugferd-minimum, zugferd-basic-wl, zugferd-basic, zugferd-extended (or a profile's full name, "
         "an alias, or its BT-24 identifier)\n"},
        {{"validate", "--relevel", "BR-01", missing}, "/dev/null", 2, "",
         "belvarn: --relevel \"BR-01\": expected RULE=LEVEL, as BR-CL-23=warning\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args) + " < " + c.input);
        // run names its capture files by the process id of the test alone and removes them before
        // it returns, so calls within one process must follow one another and never overlap.
        const Ran got = run(c.args, c.input);
        EXPECT_EQ(got.status, c.status);
        // Every string starts with the empty string, so a plain prefix check would let any output
        // pass for a row that expects none. The empty expectation therefore gets an exact
        // comparison.
        if (c.out_starts_with.empty()) {
            EXPECT_EQ(got.out, "");
        } else {
            EXPECT_TRUE(got.out.starts_with(c.out_starts_with)) << got.out;
        }
        EXPECT_EQ(got.err, c.err);
    }
}

// The strictness is the reverse of the validate table: standard output is compared whole and
// standard error by its beginning. For diff, 0 means identical, 1 means differences were found and
// 2 means no comparison was made.
TEST(Program, InspectAndDiffStreamsAndStatuses) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // whole
        std::string err;
    };
    const std::string accepted = fixture("accepted.xml");
    const std::string rejected = fixture("rejected.xml");
    const std::string missing = fixture("missing.xml");
    const std::string missing_line = "belvarn: " + missing + ": No such file or directory\n";
    // The text stops after "+++ " so that a row can append the name of its own second document:
    // accepted again in the first row, rejected in the next.
    const std::string header = "--- " + accepted + " — UN/CEFACT CII D16B\n+++ ";
    const Case cases[] = {
        {{"diff", accepted, accepted}, 0, header + accepted + " — UN/CEFACT CII D16B\n\nidentical as invoices\n", ""},
        {{"diff", accepted, rejected}, 1,
         header + rejected +
             " — UN/CEFACT CII D16B\n\n2 difference(s)\n"
             "  ~ totals.due          \"119.00\" → \"119.01\"\n"
             "  ~ totals.gross_total  \"119.00\" → \"119.01\"\n",
         ""},
        // the unreadable document is named, not the refused format
        {{"diff", "--format", "svrl", accepted, missing}, 2, "", missing_line},
        {{"diff", "--format", "svrl", missing, accepted}, 2, "", missing_line},
        {{"diff", "--format", "svrl", accepted, rejected}, 2, "",
         "belvarn: SVRL describes a verdict, not a comparison. Use --format json.\n"},
        {{"diff", accepted, fixture("not-an-invoice.xml")}, 2, "",
         "belvarn: " + fixture("not-an-invoice.xml") + ": "},
        {{"inspect", accepted, missing, rejected}, 2, "", missing_line},
        {{"inspect", "--format", "svrl", accepted, missing}, 2, "", missing_line},
        {{"inspect", "--format", "svrl", accepted}, 2, "",
         "belvarn: SVRL is a validation report format; `inspect` does not validate. Use --format json, or "
         "`validate --format svrl`.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const Ran got = run(c.args);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.out, c.out);
        // Only a prefix is required because the row for not-an-invoice.xml gives just the path and
        // a colon, leaving the parser's reason open.
        EXPECT_TRUE(got.err.starts_with(c.err)) << got.err;
        // This closes the gap the prefix check leaves. With an expected "" and an unexpected
        // message, starts_with is still true, but one side is empty and the other is not, so the
        // row fails here.
        EXPECT_EQ(got.err.empty(), c.err.empty()) << got.err;
    }
    // The JSON runs stand outside the table because its rows compare standard output whole, while
    // here only the opening, and for inspect also the closing, of the text is fixed.
    const Ran json = run({"diff", "--format", "json", accepted, accepted});
    EXPECT_EQ(json.status, 0);
    EXPECT_TRUE(json.out.starts_with("{\n  \"differences\": [],\n  \"identical\": true,\n")) << json.out;
    const Ran inspected = run({"inspect", "--format", "json", accepted, accepted});
    EXPECT_EQ(inspected.status, 0);
    EXPECT_TRUE(inspected.out.starts_with("[\n  {\n")) << inspected.out;
    EXPECT_TRUE(inspected.out.ends_with("}\n]\n")) << inspected.out;
}

// One document of each verdict goes into a single run, so the counts 1 + 1 + 1 must add up to the
// 3 documents given. One that is not accepted is enough to make the status of the whole run 1.
TEST(Program, SeveralDocumentsEndWithTheirCounts) {
    const Ran got = run({"validate", fixture("accepted.xml"), fixture("rejected.xml"), fixture("undefined.xml")});
    EXPECT_EQ(got.status, 1);
    EXPECT_TRUE(got.out.ends_with("\n\n3 document(s): 1 accepted, 1 rejected, 1 undefined\n")) << got.out;
    EXPECT_EQ(got.err, "");
}

TEST(Program, VersionHelpAndUsageErrors) {
    // The number is compared literally, so raising the program's version means changing the
    // expected line below as well.
    const Ran version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "belvarn 0.10.1\n");
    EXPECT_EQ(version.err, "");
    // A run without arguments counts as a usage error: the help text goes to standard error with
    // status 2, and standard output stays empty so that a pipeline receives nothing.
    const Ran none = run({});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_TRUE(none.err.starts_with("Validate, convert, compare")) << none.err;
    // The option is known only in front of a command. After validate it is refused like any
    // unknown option, and only the first line of the message is fixed.
    const Ran refused = run({"validate", "--version"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_TRUE(refused.err.starts_with("belvarn: unknown option \"--version\"\n")) << refused.err;
}

// Encodings the checker does not read are refused for their encoding, whatever they
// would look like read otherwise: a second byte-order mark in front of a declaration
// of ISO-8859-1, and UTF-32 (whose little-endian mark begins with UTF-16's).
TEST(Program, RefusesADocumentForItsEncoding) {
    using namespace std::string_literals;
    struct Case {
        std::string name;
        std::string bytes;
        std::string encoding;  // as the message names it
    };
    const std::string latin1 = R"(<?xml version="1.0" encoding="ISO-8859-1"?><Invoice/>)";
    // The s suffix keeps the null bytes: this string has four bytes, where a plain literal
    // converted to std::string would stop after two. The big-endian mark below begins with a null
    // and would come out empty.
    std::string utf32le = "\xFF\xFE\0\0"s;
    std::string utf32be = "\0\0\xFE\xFF"s;
    // Each byte is widened to a four-byte unit, so "<" becomes 3C 00 00 00 in the little-endian
    // text and 00 00 00 3C in the big-endian one. This is exact for ASCII; any other byte would
    // become the code point of its own value.
    for (const char c : slurp(fixture("accepted.xml"))) {
        utf32le += {c, '\0', '\0', '\0'};
        utf32be += {'\0', '\0', '\0', c};
    }
    // The name with a space is also a check that the path comes through unchanged. run hands its
    // arguments straight to the new process without a shell, so nothing needs quoting.
    const Case cases[] = {
        {"two marks.xml", "\xEF\xBB\xBF\xEF\xBB\xBF" + latin1, "UTF-8 with a second byte-order mark"},
        {"utf-32le.xml", utf32le, "UTF-32"},
        {"utf-32be.xml", utf32be, "UTF-32"},
    };
    // The folder shares its stem with run's capture files, but those end in .out and .err. They
    // lie next to the folder, and run's clean-up does not touch it.
    const auto dir = std::filesystem::temp_directory_path() / ("belvarn_program_test." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / c.name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the child opens the file. Binary mode and the string's own length carry the null
        // bytes of the UTF-32 cases through unchanged.
        std::ofstream(path, std::ios::binary) << c.bytes;
        const Ran got = run({"validate", path.string()});
        // A refused encoding is a verdict and not a failure to run: the reason stands in the
        // report on standard output, standard error is empty, and the status is 1 rather than 2.
        EXPECT_EQ(got.status, 1);
        EXPECT_EQ(got.err, "");
        EXPECT_TRUE(got.out.starts_with(path.string() + "\nrecommendation: REJECT\n  because unreadable: the document is "
                                        "encoded as " + c.encoding + "; EN 16931 XML must be UTF-8, or UTF-16 with a "
                                        "byte-order mark\n"))
            << got.out;
    }
    // The loop uses only EXPECT, so a failed check still reaches this line. A failed ASSERT would
    // return from the test and leave the folder behind.
    std::filesystem::remove_all(dir);
}

// Every public test document in one run: each gets its report, in order, and none
// makes the program fail (hybrid PDFs included, whatever this build reads of them).
TEST(Program, EveryCorpusDocumentGetsAReport) {
    const std::filesystem::path corpora = "../shared/corpora";
    // The corpora lie beside the repository and may not be there. Without them the test is
    // reported as skipped, so a green run does not by itself show that they were checked.
    if (!std::filesystem::is_directory(corpora)) GTEST_SKIP() << "no corpora at " << corpora;
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpora)) {
        std::string extension = entry.path().extension().string();
        // Lower-casing lets names such as INVOICE.XML or scan.PDF take part. The parameter is
        // unsigned char because std::tolower is undefined for negative values other than EOF,
        // which a plain char can hold.
        std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
        if (entry.is_regular_file() && (extension == ".xml" || extension == ".pdf")) paths.push_back(entry.path().string());
    }
    // The order of a directory walk is unspecified; sorting gives every run the same command line,
    // so a failure can be repeated and its position means the same document.
    std::ranges::sort(paths);
    // Without this, a folder that exists but holds no matching file would start validate with no
    // document at all.
    ASSERT_FALSE(paths.empty());
    std::vector<std::string> args{"validate", "--format", "json"};
    args.insert(args.end(), paths.begin(), paths.end());
    const Ran got = run(args);
    // Rejections are expected here, so 1 is as good as 0. What must not appear is 2 for an error,
    // 128 plus a signal number for a crash, or the -1 that run leaves when the program could not
    // be started.
    EXPECT_TRUE(got.status == 0 || got.status == 1) << got.status;
    EXPECT_EQ(got.err, "");
    const auto value = belvarn::json::parse(got.out, {});
    ASSERT_TRUE(value);
    const auto& reports = std::get<belvarn::json::Array>(value->data);
    // The loop below reads reports[i] for each path, so the sizes must agree before it starts. It
    // also catches a document whose report was dropped or doubled.
    ASSERT_EQ(reports.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto& report = std::get<belvarn::json::Object>(reports[i].data);
        const auto source = std::ranges::find(report, std::string("source"), &belvarn::json::Member::key);
        ASSERT_NE(source, report.end());
        // The i-th report must name the i-th argument exactly as it was passed, which proves both
        // the order and that no report was given to the wrong document.
        EXPECT_EQ(std::get<std::string>(source->value.data), paths[i]);
    }
}

// KoSIT accepts every instance of the XRechnung test suite, UBL and CII, under the
// profile it declares; so must we.
TEST(Program, AcceptsEveryInstanceOfTheXRechnungSuite) {
    const std::filesystem::path suite = "../shared/corpora/xrechnung-testsuite";
    if (!std::filesystem::is_directory(suite)) GTEST_SKIP() << "no test suite at " << suite;
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(suite)) {
        if (entry.is_regular_file() && entry.path().extension() == ".xml") paths.push_back(entry.path().string());
    }
    std::ranges::sort(paths);
    // The count pins the suite as this test knows it, so a suite with files added or missing shows
    // up instead of quietly changing the coverage. It is an EXPECT, so the instances found are
    // still validated when the number differs.
    EXPECT_EQ(paths.size(), 86u);
    std::vector<std::string> args{"validate", "--quiet"};
    args.insert(args.end(), paths.begin(), paths.end());
    const Ran got = run(args);
    // One status covers the whole run: a single instance that is not accepted turns it into 1.
    // With --quiet no report is printed, so finding the instance takes a run without that option.
    EXPECT_EQ(got.status, 0) << got.out;
    EXPECT_EQ(got.err, "");
}

// CEN's CII examples that its artefacts accept, among them a gross price carrying the
// base quantity and referenced documents EN 16931 does not hold.
TEST(Program, AcceptsTheCenCiiExamplesTheArtefactsAccept) {
    const std::filesystem::path examples = "../shared/corpora/en16931/cii/examples";
    if (!std::filesystem::is_directory(examples)) GTEST_SKIP() << "no examples at " << examples;
    std::vector<std::string> args{"validate", "--quiet"};
    // The names are fixed instead of collected from the folder, since the folder may hold examples
    // that are not expected to pass. A listed file that is absent is still passed on and fails the
    // test with status 2, so it cannot drop out unnoticed.
    for (const std::string_view name : {"CII_example2.xml", "CII_example5.xml", "CII_business_example_01.xml",
                                        "huf_example_cii.xml", "XRechnung-O.xml"}) {
        args.push_back((examples / name).string());
    }
    const Ran got = run(args);
    EXPECT_EQ(got.status, 0) << got.out;
    EXPECT_EQ(got.err, "");
}

// The reader of standard output went away before anything was written: the run ends
// normally, silently, with its verdict's status.
TEST(Program, ABrokenPipeEndsNormally) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // The statuses show that the verdict survives the lost reader: a rejected and an accepted
    // document still give 1, and three accepted ones give 0.
    const Case cases[] = {
        {{"generate", "bash"}, 0},
        {{"validate", fixture("accepted.xml"), fixture("accepted.xml"), fixture("accepted.xml")}, 0},
        {{"validate", "--format", "json", fixture("rejected.xml"), fixture("accepted.xml")}, 1},
        {{"--help"}, 0},
        {{"--version"}, 0},
        {{"validate", "--help"}, 0},
        {{"profiles"}, 0},
        {{"categories", "S", "O"}, 1},  // decided after the write, whatever became of it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        // run closes the reading end before it starts the child, so the very first write fails and
        // no timing is involved. It also resets SIGPIPE to its default there, so a program that
        // did not ignore the signal itself would be killed and show up as 128 plus the signal
        // number.
        const Ran got = run(c.args, "/dev/null", Stdout::closed_reader);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.err, "");
    }
}

// A standard output that takes nothing, full or closed: whatever was to be printed, help
// and version included, the run fails with the reason rather than pass as done.
TEST(Program, AnUnwritableStdoutFailsTheRun) {
    struct Case {
        std::vector<std::string> args;
        Stdout stdout_to;
        std::string err;
    };
    // Both lines end in the system's text for the error: a write to /dev/full reports a full
    // device, and a write to a closed descriptor reports a bad one.
    const std::string full = "belvarn: stdout: No space left on device\n";
    const std::string closed = "belvarn: stdout: Bad file descriptor\n";
    const Case cases[] = {
        {{"--help"}, Stdout::full, full},
        {{"--version"}, Stdout::full, full},
        {{"validate", "--help"}, Stdout::full, full},
        {{"generate", "bash"}, Stdout::full, full},
        {{"validate", fixture("accepted.xml")}, Stdout::full, full},
        {{"--help"}, Stdout::closed, closed},
        {{"--version"}, Stdout::closed, closed},
        {{"validate", "--help"}, Stdout::closed, closed},
        // nothing to print: nothing fails
        {{"validate", "--quiet", fixture("accepted.xml")}, Stdout::full, ""},
    };
    for (const auto& c : cases) {
        // The choice between two endings is enough because the table uses only the full and the
        // closed output. A row with another kind would be labelled as closed.
        SCOPED_TRACE(joined(c.args) + (c.stdout_to == Stdout::full ? " > /dev/full" : " >&-"));
        const Ran got = run(c.args, "/dev/null", c.stdout_to);
        // The status follows from the message: a row with a reason expects 2, one without expects
        // 0. This works only while every row's document is accepted; a rejected one with --quiet
        // would need 1 with no message.
        EXPECT_EQ(got.status, c.err.empty() ? 0 : 2);
        EXPECT_EQ(got.err, c.err);
    }
}

// The same through a shell, as people write it.
TEST(Program, PipedIntoHead) {
    for (const std::string_view args : {"generate bash", "rules", "rules --format json"}) {
        SCOPED_TRACE(args);
        // std::system starts the default shell, which need not know PIPESTATUS, so the line calls
        // bash explicitly. A pipeline normally returns the status of its last command, here head;
        // PIPESTATUS[0] picks out the program's own.
        const std::string command = "bash -c '\"" + std::string(BELVARN_PROGRAM) + "\" " + std::string(args) +
                                    " | head -1 >/dev/null; exit ${PIPESTATUS[0]}'";
        // The result is a wait status and not an exit code, so it has to be unpacked with the
        // macros below. Had the program died of SIGPIPE, bash would pass it on as an ordinary exit
        // with 128 plus the signal number, which the last check catches.
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// The answers from the static tables, whole: standard output against a file under
// testdata/golden/, or an inline text.
TEST(Program, TableAnswersAreWhole) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // "golden:NAME" reads testdata/golden/NAME
        std::string err;
    };
    // The text starts with the full stop because each row puts the id in front of it, quoted as
    // the program prints it: a\"b comes back with its quotation mark escaped.
    const std::string not_found =
        ". Ids are matched loosely — `BR-CO-3`, `BR-CO-03` and `br-co-3` are the same rule. The IGIC and IPSI rules "
        "are `BR-IG-*` and `BR-IP-*` (`BR-AF-*` / `BR-AG-*` before CEN 1.3.17).\n";
    // A term that no rule uses is a valid question with an empty answer: heading, blank line and
    // zero counts, with status 0. Under a profile the same text is followed by a closing sentence,
    // which that row appends.
    const std::string empty_catalogue =
        "RULE                       SEVERITY     SOURCE             TEXT\n\n0 check(s): 0 rule(s) and 0 restriction(s)\n";
    const Case cases[] = {
        {{"profiles"}, 0, "golden:profiles.txt", ""},
        {{"explain", "BR-CO-10"}, 0, "golden:explain-BR-CO-10.txt", ""},
        {{"explain", "br-co-010"}, 0, "golden:explain-BR-CO-10.txt", ""},  // ids match loosely
        {{"explain", "BR-12"}, 0, "golden:explain-BR-12.txt", ""},          // held by the types
        {{"explain", "BR-CO-16"}, 0, "golden:explain-BR-CO-16.txt", ""},    // wrapped; relevelled by one profile
        {{"explain", "BR-CL-21"}, 0, "golden:explain-BR-CL-21.txt", ""},
        {{"explain", "BR-DE-1"}, 0, "golden:explain-BR-DE-1.txt", ""},      // a restriction on a group
        {{"explain", "BR-DE-17"}, 0, "golden:explain-BR-DE-17.txt", ""},    // a restriction to a list
        {{"explain", "nonsense"}, 2, "", "belvarn: no rule or restriction called \"nonsense\"" + not_found},
        {{"explain", "a\"b"}, 2, "", "belvarn: no rule or restriction called \"a\\\"b\"" + not_found},
        {{"categories", "S", "Z"}, 0, "golden:categories-S-Z.txt", ""},
        {{"categories", "S", "O"}, 1, "golden:categories-S-O.txt", ""},
        {{"categories", "B", "S"}, 1, "golden:categories-B-S.txt", ""},
        {{"categories", "S", "B", "O"}, 1, "golden:categories-S-B-O.txt", ""},  // O is named before B with S
        {{"categories", "O", "O"}, 0, "golden:categories-O-O.txt", ""},
        {{"categories", "AE", "AE"}, 0, "golden:categories-AE-AE.txt", ""},
        {{"categories", "S", "s", "x"}, 2, "",
         "belvarn: \"s\" is not a VAT category code. EN 16931 has ten, and BR-CL-17 compares them literally, so "
         "they are case-sensitive: AE, L, M, E, S, Z, G, O, K, B\n"},
        {{"rules", "--term", "65535"}, 0, empty_catalogue, ""},
        {{"rules", "--term", "65535", "--profile", "peppol"}, 0,
         empty_catalogue + "as Peppol BIS Billing 3.0 runs them. A restriction is data rather than a predicate "
                           "(§7.3.2) — `belvarn explain BR-DE-3` says which kind.\n",
         ""},
        {{"rules", "--profile", "nonsense", "--term", "x"}, 2, "",
         "belvarn: unknown profile \"nonsense\"; known: en16931, xrechnung, xrechnung-cvd, xrechnung-extension, "
         "peppol, zugferd-minimum, zugferd-basic-wl, zugferd-basic, zugferd-extended (or a profile's full name, "
         "an alias, or its BT-24 identifier)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const Ran got = run(c.args);
        EXPECT_EQ(got.status, c.status);
        const bool golden = c.out.starts_with("golden:");
        // substr(7) drops the seven characters of "golden:", so "golden:profiles.txt" reads
        // profiles.txt from the golden folder. Any other value is the expected text itself.
        const std::string want = golden ? slurp(std::string(data) + "golden/" + c.out.substr(7)) : c.out;
        if (golden) {
            // An empty golden text would match a program that prints nothing, so it ends the test
            // here instead of passing.
            ASSERT_FALSE(want.empty()) << c.out;
        }
        EXPECT_EQ(got.out, want);
        EXPECT_EQ(got.err, c.err);
    }
}

TEST(Program, TermNumbersAreCheckedAsTyped) {
    struct Case {
        std::string value;
        std::string_view selects;  // a rule of the term, or empty when refused
    };
    // The prefix may be repeated in the same spelling, so BT-BT-117 is taken as 117, but the mixed
    // bt-BT-117 is refused. "+5" counts as 5. "0" is accepted though no rule is looked for, so it
    // expects the heading word; an empty string would mark it as refused.
    const Case cases[] = {
        {"BT-BT-117", "\nBR-46 "}, {"bt-117", "\nBR-46 "}, {"+5", "\nBR-05 "}, {"0", "RULE"},
        {"x", ""},           {"BT-", ""},          {"70000", ""},      {"bt-BT-117", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const Ran got = run({"rules", "--term", c.value});
        if (c.selects.empty()) {
            EXPECT_EQ(got.status, 2);
            EXPECT_EQ(got.out, "");
            // The message repeats the value as it was typed, before any prefix is removed.
            EXPECT_EQ(got.err, "belvarn: not a business term: \"" + c.value + "\". Try `BT-117` or `117`.\n");
        } else {
            EXPECT_EQ(got.status, 0);
            // In patterns such as "\nBR-46 " the line break ties the id to the start of a row and
            // the space ends it, so neither a mention in another rule's text nor a longer id can
            // match.
            EXPECT_NE(got.out.find(c.selects), std::string::npos) << got.out;
            EXPECT_EQ(got.err, "");
        }
    }
}

// What the catalogue lists under a profile is what a report under it says it checked.
TEST(Program, TheCatalogueCountsWhatValidateChecks) {
    // A failed parse is recorded with EXPECT and answered with an empty value, because the ASSERT
    // macros can only be used in functions that return nothing.
    const auto parsed = [](const std::string& text) {
        auto value = belvarn::json::parse(text, {});
        EXPECT_TRUE(value.has_value()) << text;
        return value ? *value : belvarn::json::Value{};
    };
    // The result is a reference into the value passed in, so that value must outlive it. The
    // callers keep catalogue and reports in named variables for this reason.
    const auto member = [](const belvarn::json::Value& v, std::string_view key) -> const belvarn::json::Value& {
        const auto& object = std::get<belvarn::json::Object>(v.data);
        const auto it = std::ranges::find(object, std::string(key), &belvarn::json::Member::key);
        EXPECT_NE(it, object.end()) << key;
        return it->value;
    };
    struct Case {
        std::string profile;
        std::size_t checks;
    };
    // The totals are pinned on purpose: adding or removing a rule or restriction in a profile
    // means changing its number here. Without them, the catalogue and the report could both lose
    // the same check and still agree.
    const Case cases[] = {
        {"en16931", 227}, {"xrechnung", 282}, {"xrechnung-cvd", 290}, {"xrechnung-extension", 296}, {"peppol", 290},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        const Ran listed = run({"rules", "--profile", c.profile, "--format", "json"});
        ASSERT_EQ(listed.status, 0);
        const auto catalogue = parsed(listed.out);
        const std::size_t objects = std::get<belvarn::json::Array>(member(catalogue, "rules").data).size();
        EXPECT_EQ(objects, c.checks);

        // The status is not checked, because the fixture is not accepted under every one of these
        // profiles; requiring xrechnung, for one, rejects it. Only the number of checks matters
        // here.
        const Ran validated = run({"validate", "--require", c.profile, "--format", "json", fixture("accepted.xml")});
        const auto reports = parsed(validated.out);
        const auto& report = std::get<belvarn::json::Array>(reports.data).at(0);
        // the fixture declares EN 16931: requiring it again adds no second report
        const auto& required = member(report, "required");
        // For en16931 "required" is null and the count stands in the report itself. For xrechnung
        // "required" is an object with its own rulesChecked, and the count at the top belongs to
        // the declared profile, so reading that one would compare the wrong number.
        const auto& checked = std::holds_alternative<std::nullptr_t>(required.data)
                                  ? member(report, "rulesChecked")
                                  : member(required, "rulesChecked");
        // The JSON number is kept as its text, so the comparison is between strings, such as "227"
        // with "227".
        EXPECT_EQ(std::get<belvarn::json::Number>(checked.data).text, std::to_string(objects));
    }
}

// ---- convert

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    // Only the first occurrence is replaced. If the text is not there the test fails and the input
    // comes back unchanged, so an edited fixture cannot silently turn a special case into the
    // plain document.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The accepted fixture as UBL declaring `profile`, with one sub invoice line when asked;
// written under the Extension, so the sub line is in the bytes whatever is declared.
std::string as_ubl(const belvarn::validation::profile::Profile& profile, bool sub_line) {
    auto read = belvarn_formats::read(slurp(fixture("accepted.xml")));
    EXPECT_TRUE(read.has_value());
    if (!read) return {};
    auto& invoice = read->invoice;
    // This sets only what the document declares. Whether the sub line fits that declaration is
    // left open, which is how the convert test gets two files with the same content and different
    // outcomes.
    invoice.specification_id = std::string(profile.specification_id);
    if (sub_line) invoice.extensions.sub_invoice_lines = {{0, {belvarn::extensions::SubInvoiceLine{.id = "1.1"}}}};
    return belvarn_formats::write_model(invoice, belvarn_formats::Syntax::ubl, belvarn::profiles::XRECHNUNG_EXTENSION)
        .text;
}

// Every line and status of convert. The target of `-o` holds "old" before each run: it
// is replaced on success and untouched on every refusal and error, and standard output
// stays empty whenever the run does not succeed.
TEST(Program, ConvertStreamsStatusesAndTarget) {
    const Scratch scratch("program_convert");
    const std::string accepted = slurp(fixture("accepted.xml"));
    const std::string good = scratch.put("good.xml", accepted);
    // The added document name is the single item that has no place in the model, which is why the
    // expected message counts exactly 1.
    const std::string lossy = scratch.put("lossy.xml", replaced(accepted, "<ram:TypeCode>380</ram:TypeCode>",
                                                                 "<ram:TypeCode>380</ram:TypeCode><ram:Name>R</ram:Name>"));
    // The date with hyphens is no longer in the form the fixture uses, so the model ends up
    // without an issue date. That gives a source which can be read but cannot be written as UBL,
    // where the date is required.
    const std::string undated = scratch.put("undated.xml", replaced(accepted, ">20260105<", ">2026-01-05<"));
    const std::string as_ubl_file = scratch.put("ubl.xml", as_ubl(belvarn::profiles::EN16931, false));
    // This file and the next carry the same sub line and differ in the declared profile. The
    // Extension defines sub lines, so they are kept in UBL; plain XRechnung does not, so there
    // they count as a loss.
    const std::string extension = scratch.put("extension.xml", as_ubl(belvarn::profiles::XRECHNUNG_EXTENSION, true));
    const std::string plain = scratch.put("plain.xml", as_ubl(belvarn::profiles::XRECHNUNG, true));
    const std::string rejected = fixture("rejected.xml");
    const std::string missing = fixture("missing.xml");
    const std::string target = (scratch.dir / "target.xml").string();

    const std::string ubl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice ";
    const std::string cii = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rsm:CrossIndustryInvoice ";
    const std::string name_unmapped =
        "unmapped     ExchangedDocument/Name — not mapped: outside the EN 16931 subset, or an extension the declared "
        "profile does not define\n";
    const std::string sub_line_prohibited =
        "prohibited   Invoice/cac:InvoiceLine/cac:SubInvoiceLine — CEN's syntax rules fence it out of the EN 16931 "
        "subset [UBL-CR-646]\n";
    const std::string not_valid = "belvarn: the source is not valid as it declares itself; `belvarn validate` says why\n";
    struct Case {
        std::string name;
        std::vector<std::string> args;
        int status;
        std::string written;          // what stdout or the target starts with; empty: nothing written
        std::string err;              // exact, or a prefix when it ends with "…"
        // The default lets most rows leave it out. "!SubInvoiceLine" makes sure that an allowed
        // loss is really gone from the written text and not merely listed.
        std::string_view has = {};    // in the written text, or with "!" in front: not in it
    };
    const Case cases[] = {
        {"CII to UBL", {"--to", "ubl", good}, 0, ubl, ""},
        {"UBL to CII", {"--to", "cii", as_ubl_file}, 0, cii, ""},
        {"sub lines have no form in CII", {"--to", "cii", extension}, 1, "",
         "belvarn: " + extension + ": not converted — 1 item(s) would be lost; --allow-loss converts and lists "
         "them\n  dropped …"},
        {"standard input", {"--to", "ubl", "-"}, 0, ubl, ""},
        {"a loss refuses", {"--to", "ubl", lossy}, 1, "",
         "belvarn: " + lossy + ": not converted — 1 item(s) would be lost; --allow-loss converts and lists them\n  " +
             name_unmapped},
        {"a loss allowed is listed", {"--allow-loss", "--to", "ubl", lossy}, 0, ubl, "belvarn: " + name_unmapped},
        // the fixture is no XRechnung invoice: converted all the same, with the warning
        {"sub lines under the Extension", {"--to", "ubl", extension}, 0, ubl, not_valid, "<cac:SubInvoiceLine>"},
        {"sub lines under plain XRechnung", {"--to", "ubl", plain}, 1, "",
         "belvarn: " + plain + ": not converted — 1 item(s) would be lost; --allow-loss converts and lists them\n  " +
             sub_line_prohibited},
        {"sub lines under plain XRechnung, allowed", {"--allow-loss", "--to", "ubl", plain}, 0, ubl,
         "belvarn: " + sub_line_prohibited + not_valid, "!SubInvoiceLine"},
        {"not accepted as required", {"--require", "xrechnung", "--to", "ubl", good}, 1, "",
         "belvarn: not converted: " + good + "\nrecommendation: REJECT\n…"},
        {"accepted as required", {"--require", "en16931", "--to", "ubl", good}, 0, ubl, ""},
        {"an unknown profile", {"--require", "nonsense", "--to", "ubl", good}, 2, "",
         "belvarn: unknown profile \"nonsense\"; known: en16931, xrechnung, xrechnung-cvd, xrechnung-extension, "
         "peppol, zugferd-minimum, zugferd-basic-wl, zugferd-basic, zugferd-extended (or a profile's full name, an "
         "alias, or its BT-24 identifier)\n"},
        {"not valid as declared", {"--to", "ubl", rejected}, 0, ubl, not_valid},
        {"no form for the model", {"--allow-loss", "--to", "ubl", undated}, 1, "",
         "belvarn: " + undated + ": not written: the target schema has no form for this model (BT-2)\n  schema       "
         "Invoice/cbc:IssueDate (BT-2) — absent, and UBL 2.1 requires it: the document is not schema-valid (BR-03 "
         "reports the absence on the model)\n"},
        {"not an invoice", {"--to", "ubl", fixture("not-an-invoice.xml")}, 2, "",
         "belvarn: " + fixture("not-an-invoice.xml") + ": expected a UBL <Invoice> or <CreditNote>, a CII "
         "<CrossIndustryInvoice>, or a PDF; found <…"},
        {"no such file", {"--to", "ubl", missing}, 2, "", "belvarn: " + missing + ": No such file or directory\n"},
    };
    const auto check_err = [](const std::string& got, const std::string& want) {
        // The mark at the end of an expected message stands for "and anything more". It takes
        // several bytes in UTF-8, so its size is computed; cutting one byte would leave part of it
        // in the prefix and match nothing.
        if (want.ends_with("…")) {
            const std::string prefix = want.substr(0, want.size() - std::string_view("…").size());
            EXPECT_TRUE(got.starts_with(prefix)) << got;
        } else {
            EXPECT_EQ(got, want);
        }
    };
    const auto check_written = [](const std::string& got, const Case& c) {
        // The empty case returns first, because starts_with would accept any text for it.
        if (c.written.empty()) {
            EXPECT_EQ(got, "");
            return;
        }
        EXPECT_TRUE(got.starts_with(c.written)) << got.substr(0, 200);
        if (c.has.starts_with('!')) {
            EXPECT_EQ(got.find(c.has.substr(1)), std::string::npos);
        } else if (!c.has.empty()) {
            EXPECT_NE(got.find(c.has), std::string::npos);
        }
    };
    for (const auto& c : cases) {
        // Each row runs twice with the same expectations, once to standard output and once to a
        // file, so both ways out must agree on status, messages and text.
        for (const bool to_file : {false, true}) {
            SCOPED_TRACE(c.name + (to_file ? " -o" : ""));
            std::vector<std::string> args{"convert"};
            if (to_file) {
                // The old content is put back before every run. Otherwise a refusal could be
                // compared with what an earlier successful row had written.
                std::ofstream(target) << "old";
                args.insert(args.end(), {"-o", target});
            }
            args.insert(args.end(), c.args.begin(), c.args.end());
            // Every row gets the fixture on standard input, but only the one with "-" names it;
            // the others must read the file they are given.
            const Ran got = run(args, fixture("accepted.xml"));
            EXPECT_EQ(got.status, c.status);
            check_err(got.err, c.err);
            if (to_file) {
                EXPECT_EQ(got.out, "");
                const std::string now = slurp(target);
                if (c.written.empty()) {
                    // Finding "old" shows that the target was neither emptied nor replaced, so the
                    // program must not open it for writing before the conversion has succeeded.
                    EXPECT_EQ(now, "old");
                } else {
                    check_written(now, c);
                }
            } else {
                check_written(got.out, c);
            }
        }
    }
    // remove returns true only if the file was there. The last row is a refusal, so this also
    // confirms that a failed run does not delete an existing target.
    EXPECT_EQ(std::filesystem::remove(target), true);
}

// Our example goes to UBL and back without a word on standard error, each form accepted
// by validate, and the way back reads as the example did.
TEST(Program, TheExampleConvertsBothWays) {
    const Scratch scratch("program_convert_example");
    const std::string example = "examples/invoice-cii.xml";
    const std::string ubl = (scratch.dir / "ubl.xml").string();
    const std::string cii = (scratch.dir / "cii.xml").string();
    // The order matters: the second run reads the UBL file that the first one writes.
    for (const auto& args : {std::vector<std::string>{"convert", "--to", "ubl", "-o", ubl, example},
                             std::vector<std::string>{"convert", "--to", "cii", "-o", cii, ubl}}) {
        SCOPED_TRACE(joined(args));
        const Ran got = run(args);
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, "");
    }
    const Ran validated = run({"validate", "--quiet", example, ubl, cii});
    EXPECT_EQ(validated.status, 0);
    EXPECT_EQ(validated.err, "");
    const auto source = belvarn_formats::read(slurp(example));
    const auto back = belvarn_formats::read(slurp(cii));
    ASSERT_TRUE(source.has_value());
    ASSERT_TRUE(back.has_value());
    // The comparison is between the models read from both files, not their bytes, so layout may
    // change on the way but no content of the invoice may.
    EXPECT_TRUE(back->invoice == source->invoice);
}

// The suite's UBL/CII twins converted into the other syntax, then judged by validate in
// one run: all accepted, but for the one refused for its second preceding invoice (left
// out here) and the seven CII documents with a sales order reference and no purchase
// order reference, whose UBL form needs an empty cbc:ID that PEPPOL-EN16931-R008 rejects.
TEST(Program, ValidateAcceptsTheConvertedTwins) {
    const auto twins = belvarn_formats::xml::corpus::xrechnung_twins();
    if (twins.empty()) GTEST_SKIP() << "no XRechnung test suite";
    // This is an ASSERT because the later totals, 79 converted and 7 rejected, are derived from it
    // and would mean nothing with another set.
    ASSERT_EQ(twins.size(), 80u);
    const Scratch scratch("program_converted_twins");
    std::vector<std::string> args{"validate", "--format", "json"};
    for (std::size_t i = 0; i < twins.size(); ++i) {
        SCOPED_TRACE(twins[i]);
        const std::string bytes = belvarn_formats::xml::corpus::bytes("xrechnung-testsuite/" + twins[i]);
        const auto source = belvarn_formats::read(bytes);
        ASSERT_TRUE(source.has_value());
        // Each document goes to the syntax it is not in, so the set covers both directions.
        const auto target =
            source->syntax == belvarn_formats::Syntax::ubl ? belvarn_formats::Syntax::cii : belvarn_formats::Syntax::ubl;
        const auto converted = belvarn_formats::convert(bytes, target, false);
        if (!converted) {
            // Exactly one document may be refused. Any other refusal fails here and is then left
            // out, and the number of arguments checked after the loop no longer adds up.
            EXPECT_EQ(twins[i], "technical-cases/cius/01.01_comprehensive_test_ubl.xml");
            continue;
        }
        // The file name is the index, because a twin's own name contains folders and the scratch
        // folder is flat. The files must last until validate has read them, so scratch has to
        // outlive the run below.
        args.push_back(scratch.put(std::to_string(i) + ".xml", converted->written.text));
    }
    // Three arguments come first: the command, --format and json. The 80 twins less the one
    // refused leave 79 paths.
    ASSERT_EQ(args.size(), 3u + 79u);
    const Ran got = run(args);
    EXPECT_EQ(got.err, "");
    const auto value = belvarn::json::parse(got.out, {});
    ASSERT_TRUE(value);
    std::size_t rejected = 0;
    for (const auto& report : std::get<belvarn::json::Array>(value->data)) {
        const auto& object = std::get<belvarn::json::Object>(report.data);
        const auto field = [&](std::string_view key) -> const belvarn::json::Value& {
            return std::ranges::find(object, std::string(key), &belvarn::json::Member::key)->value;
        };
        if (std::get<std::string>(field("recommendation").data) == "accept") continue;
        ++rejected;
        const auto& reasons = std::get<belvarn::json::Array>(field("reasons").data);
        // Exactly one reason is required, so a document with the known fault cannot hide a second
        // one behind it.
        ASSERT_EQ(reasons.size(), 1u);
        EXPECT_EQ(std::get<std::string>(reasons[0].data),
                  "the schema layer is invalid: schema Invoice/OrderReference/ID")
            << std::get<std::string>(field("source").data);
    }
    // Of the 79 documents 7 are rejected and 72 accepted. Fewer than 7 fails as well, so a change
    // for the better must also be recorded here.
    EXPECT_EQ(rejected, 7u);
    EXPECT_EQ(got.status, 1);
}

// Where the converted text cannot go: status 2 naming the target, nothing on standard
// output; "-" after -o is a file of that name.
TEST(Program, ConvertOutputTargets) {
    const Scratch scratch("program_convert_targets");
    // The child runs inside the scratch folder, where a path relative to the repository would lead
    // nowhere, so the source is made absolute first.
    const std::string good = std::filesystem::absolute(fixture("accepted.xml")).string();
    struct Case {
        std::vector<std::string> args;
        Stdout stdout_to;
        int status;
        std::string err;
    };
    // Rows without arguments write to standard output. There a full device is an error with status
    // 2, while a reader that has gone away is a normal end with 0.
    const Case cases[] = {
        {{"-o", "/no/such/dir/out.xml"}, Stdout::file, 2, "belvarn: /no/such/dir/out.xml: No such file or directory\n"},
        {{"-o", "/dev/full"}, Stdout::file, 2, "belvarn: /dev/full: No space left on device\n"},
        {{}, Stdout::full, 2, "belvarn: stdout: No space left on device\n"},
        {{}, Stdout::closed_reader, 0, ""},
        {{"-o", "-"}, Stdout::file, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        std::vector<std::string> args{"convert", "--to", "ubl", good};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Starting the child in the scratch folder makes "-o -" create its file there, where the
        // last check looks for it, and keeps the repository free of a file named "-".
        const Ran got = run(args, "/dev/null", c.stdout_to, scratch.dir.string());
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, c.err);
    }
    // The missing folders must not have been created to make the write possible.
    EXPECT_FALSE(std::filesystem::exists("/no/such/dir/out.xml"));
    // The row with "-" expects empty standard output, which alone would also fit a run that wrote
    // nothing. Finding the UBL text in the file shows where it went.
    EXPECT_TRUE(slurp(scratch.dir / "-").starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice "));
}


// ---- extract

// The payload exactly as embedded on standard output or in the -o file, divergences
// as warnings with status 0; a PDF without an invoice or past a bound: status 2, the
// target untouched.
TEST(Program, ExtractWritesThePayloadVerbatim) {
    namespace hybrid = belvarn_formats::zugferd::extract::testing;
    const Scratch scratch("program_extract");
    hybrid::Hybrid correct;
    correct.payload = slurp(fixture("accepted.xml"));
    // The copy differs from the correct file in two ways, the relationship and the missing entry
    // in the names tree, and the row below expects one warning for each.
    hybrid::Hybrid as_data = correct;
    as_data.relationship = "/Data";
    as_data.in_names = false;
    const std::string good = scratch.put("good.pdf", hybrid::build(correct));
    const std::string diverging = scratch.put("data.pdf", hybrid::build(as_data));
    // The lambda is called at once, so the changed settings stay local to this file. The
    // parentheses in the name are PDF's delimiters for a string; the message therefore shows
    // logo.png without them.
    const std::string logo = scratch.put("logo.pdf", [] {
        hybrid::Hybrid h;
        h.filename = "(logo.png)";
        return hybrid::build(h);
    }());
    const std::string target = (scratch.dir / "target.xml").string();
    struct Case {
        std::string name;
        std::vector<std::string> args;
        int status;
        std::string written;
        std::string err;
    };
    const Case cases[] = {
        {"a correct hybrid", {good}, 0, correct.payload, ""},
        {"standard input", {"-"}, 0, correct.payload, ""},
        {"divergences warn", {diverging}, 0, correct.payload,
         "belvarn: the invoice is not reachable from /Names/EmbeddedFiles, where ZUGFeRD requires it so that readers "
         "without PDF/A-3 support still find it\nbelvarn: the invoice is attached as /AFRelationship /Data, but "
         "En16931 carries the invoice itself rather than accompanying one — /Data says the pages are the invoice\n"},
        {"no invoice", {logo}, 2, "",
         "belvarn: " + logo + ": no embedded invoice found (looked for [\"factur-x.xml\", \"zugferd-invoice.xml\", "
         "\"xrechnung.xml\", \"order-x.xml\"], found [\"logo.png\"])\n"},
        {"past the per-stream bound", {"--max-stream-bytes", "100", good}, 2, "",
         "belvarn: " + good + ": the embedded file \"factur-x.xml\" inflates past the per-stream limit of 100 bytes\n"},
        {"not a PDF", {fixture("accepted.xml")}, 2, "", "belvarn: " + fixture("accepted.xml") + ": not a readable PDF: …"},
    };
    for (const auto& c : cases) {
        for (const bool to_file : {false, true}) {
            SCOPED_TRACE(c.name + (to_file ? " -o" : ""));
            std::vector<std::string> args{"extract"};
            if (to_file) {
                std::ofstream(target) << "old";
                args.insert(args.end(), {"-o", target});
            }
            args.insert(args.end(), c.args.begin(), c.args.end());
            // The good PDF is on standard input for every row, and only the row with "-" asks for
            // it.
            const Ran got = run(args, good);
            EXPECT_EQ(got.status, c.status);
            if (c.err.ends_with("…")) {
                EXPECT_TRUE(got.err.starts_with(c.err.substr(0, c.err.size() - std::string_view("…").size()))) << got.err;
            } else {
                EXPECT_EQ(got.err, c.err);
            }
            // One line covers four situations. A success must match the payload byte for byte, in
            // the file or on standard output. A refusal expects "old" in the file, since it was
            // filled before the run, and nothing on standard output.
            EXPECT_EQ(to_file ? slurp(target) : got.out, to_file && c.written.empty() ? "old" : c.written);
            // With -o the line above looks only at the target, so standard output needs its own
            // check; text sent to both places would otherwise pass.
            if (to_file) {
                EXPECT_EQ(got.out, "");
            }
        }
    }
}

// validate judges the payload of a hybrid with its container layer.
TEST(Program, ValidateJudgesAHybridsPayload) {
    namespace hybrid = belvarn_formats::zugferd::extract::testing;
    const Scratch scratch("program_validate_pdf");
    hybrid::Hybrid h;
    h.payload = slurp(fixture("accepted.xml"));
    // Without the relationship the container has a flaw of its own while the invoice inside stays
    // the accepted fixture, so what the report says about the container can be told apart from the
    // payload.
    h.relationship.reset();
    const std::string pdf = scratch.put("hybrid.pdf", hybrid::build(h));
    const Ran got = run({"validate", "--format", "json", pdf});
    EXPECT_EQ(got.err, "");
    EXPECT_NE(got.out.find("the invoice's file specification carries no /AFRelationship"), std::string::npos)
        << got.out.substr(0, 2000);
    // The bare XML is the yardstick: the finding on the container must appear in the report, yet
    // the status has to equal that of the same invoice without a PDF around it.
    const Ran xml = run({"validate", "--format", "json", fixture("accepted.xml")});
    EXPECT_EQ(got.status, xml.status);
}

}  // namespace
