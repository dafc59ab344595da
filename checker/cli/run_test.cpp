/*
 * Drives the command-line code in-process and compares what it returns, prints and leaves on disk
 * with expected values. Calls that print run as closures while a standard stream points at a
 * temporary file, whose text is then compared; such captures can nest, one per stream. The
 * write_out tests that work in a Scratch folder end by listing its names, so a leftover temporary
 * file shows up as an extra name. Process-wide state such as descriptors, the umask and signal
 * handlers is put back after use or changed in a forked child, because later tests share the
 * process.
 */
#include "cli/run.hpp"

#include "cli/generate.hpp"
#include "cli/testing.hpp"
#include "cli/write_out.hpp"
#include "core/text/text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace belvarn_cli {
namespace {

// std::get throws when parse gave something other than a Cli, so a mistyped argument list ends the
// test here instead of reaching run.
Command parsed(std::vector<std::string> args) { return std::get<Cli>(parse(args)).command; }

// Runs with one of the standard streams sent to a file, and gives what was written there.
std::string captured(int fd, const std::function<void()>& body) {
    // The process id keeps parallel runs apart, the descriptor number nested captures: standard
    // output inside standard error uses two files, ending in ".1" and ".2".
    const auto file = std::filesystem::temp_directory_path() / ("belvarn_run_test." + std::to_string(::getpid()) + "." + std::to_string(fd));
    // Text buffered before the switch belongs to the old target; left in the buffer, it would be
    // flushed into the file and taken for output of body.
    std::fflush(stdout);
    std::fflush(stderr);
    // The duplicate keeps the original target open while fd points at the file; copying it back
    // afterwards is what restores the stream.
    const int saved = ::dup(fd);
    FILE* out = std::fopen(file.c_str(), "w");
    ::dup2(::fileno(out), fd);
    body();
    // Flushed while fd still points at the file: what stdio holds back from body would otherwise
    // land on the restored stream and be missing from the result.
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(saved, fd);
    ::close(saved);
    std::fclose(out);
    std::ifstream in(file);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(file);
    return text;
}
std::string captured_stdout(const std::function<void()>& body) { return captured(STDOUT_FILENO, body); }

TEST(Main, StatusesAndStreamsOfTheProgram) {
    struct Case {
        std::vector<const char*> argv;
        int status;
        std::string_view out;
        // A prefix, since usage text may run on after it; empty demands that nothing at all is
        // written to standard error.
        std::string_view err_starts_with;
    };
    const Case cases[] = {
        // the name in the version line is the command's, not the file's
        {{"/usr/local/bin/belvarn-test", "--version"}, 0, "belvarn 0.10.1\n", ""},
        {{"belvarn"}, 2, "", "Validate, convert, compare and inspect European e-invoices (EN 16931)\n\nUsage"},
        {{"belvarn", "validate", "--format", "SVRL", "a.xml"}, 2, "", "belvarn: \"SVRL\" is not a valid value"},
        {{"belvarn", "validate", "no/such/a.xml"}, 2, "", "belvarn: no/such/a.xml: No such file or directory\n"},
        {{"belvarn", "inspect", "no/such/a.xml"}, 2, "", "belvarn: no/such/a.xml: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv.back());
        // No case expects -1, so a status that was never assigned cannot pass.
        int status = -1;
        std::string out;
        // Standard error is the outer capture and standard output the inner one, so both are
        // redirected while main runs, and each text is checked on its own.
        const std::string err = captured(STDERR_FILENO, [&] {
            out = captured_stdout([&] { status = belvarn_cli::main(static_cast<int>(c.argv.size()), c.argv.data()); });
        });
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(out, c.out);
        if (c.err_starts_with.empty()) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_TRUE(err.starts_with(c.err_starts_with)) << err;
        }
    }
}

TEST(Run, BusinessTermsTakeTheirPrefixesOnceOrRepeated) {
    struct Case {
        std::string_view value;
        std::optional<std::uint16_t> want;  // none: refused
    };
    // "BT-bt-117" loses "BT-", then "bt-", and leaves 117. "bt-BT-117" has no upper-case prefix at
    // its front, so just "bt-" goes and "BT-117" is left, which is no number. "BT-+" leaves a bare
    // sign, and 65536 is one more than 16 bits hold.
    const Case cases[] = {
        {"117", 117},   {"BT-117", 117}, {"BT-BT-117", 117}, {"bt-117", 117}, {"BT-bt-117", 117},
        {"+5", 5},      {"0", 0},        {"65535", 65535},   {"007", 7},
        {"x", {}},      {"BT-", {}},     {"", {}},           {"70000", {}}, {"65536", {}},
        {"bt-BT-117", {}},  // the upper-case prefixes go first
        {"++5", {}},    {"-5", {}},      {" 5", {}},         {"5 ", {}},    {"BT-+", {}},
        {"99999999999999999999", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto got = business_term(c.value);
        // Stops the test on a mismatch, as the branches below read the value or the error from
        // both sides.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.want);
        } else {
            // the value as typed, not what is left of it
            EXPECT_EQ(got.error(),
                      "not a business term: " + belvarn::text::quoted(c.value) + ". Try `BT-117` or `117`.");
        }
    }
}

TEST(Run, ResolveFindsProfilesByAnyOfTheirNames) {
    struct Case {
        std::string_view name;
        std::string_view key;  // empty: unknown
    };
    const Case cases[] = {
        {"xrechnung", "xrechnung"},
        {" XRechnung 3.0 ", "xrechnung"},
        {"urn:cen.eu:en16931:2017", "en16931"},
        {"PEPPOL", "peppol"},
        {"nonsense", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = resolve(c.name);
        ASSERT_EQ(got.has_value(), !c.key.empty());
        if (got) {
            EXPECT_EQ((*got)->key, c.key);
        }
    }
    // The name is quoted trimmed here, unlike a refused business term, which is quoted as typed.
    // The list of keys is compared in full, so a new or reordered profile changes this text.
    EXPECT_EQ(resolve(" nonsense ").error(),
              "unknown profile \"nonsense\"; known: en16931, xrechnung, xrechnung-cvd, xrechnung-extension, "
              "peppol, zugferd-minimum, zugferd-basic-wl, zugferd-basic, zugferd-extended (or a profile's "
              "full name, an alias, or its BT-24 identifier)");
}

TEST(Run, RelevellingSplitsAtTheFirstEqualsSign) {
    using belvarn::validation::Severity;
    struct Case {
        std::string_view value;
        std::expected<std::pair<std::string_view, Severity>, std::string_view> want;
    };
    // The second "=" stays with the severity: "BR-01=warning=x" splits into "BR-01" and
    // "warning=x", and the latter is refused. Case and blanks around either part do not matter,
    // and "error" is another word for fatal. A refusal quotes the whole value first, then the
    // severity part.
    const Case cases[] = {
        {"BR-CO-14=warning", std::pair{"BR-CO-14", Severity::warning}},
        {" BR-CO-25 = Warning ", std::pair{"BR-CO-25", Severity::warning}},
        {"=warning", std::pair{"", Severity::warning}},  // accepted, never checked
        {"BR-01=error", std::pair{"BR-01", Severity::fatal}},
        {"BR-01=INFO", std::pair{"BR-01", Severity::information}},
        {"BR-01", std::unexpected(R"(--relevel "BR-01": expected RULE=LEVEL, as BR-CL-23=warning)")},
        {"BR-01=warning=x",
         std::unexpected(R"(--relevel "BR-01=warning=x": "warning=x" is not a severity; use fatal, warning or )"
                         "information (error and info are accepted too)")},
        {"BR-01=",
         std::unexpected(R"(--relevel "BR-01=": "" is not a severity; use fatal, warning or information )"
                         "(error and info are accepted too)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto got = relevelling(c.value);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(got->rule, c.want->first);
            EXPECT_EQ(got->severity, c.want->second);
        } else {
            EXPECT_EQ(got.error(), c.want.error());
        }
    }
}

TEST(Run, GenerateWritesTheTextToStandardOutput) {
    // Walks the table of words, so a word added there is tested without a change here. The
    // expected text comes from calling generate directly: what is checked is the way from argument
    // to standard output, not the text itself.
    for (const EnumValue& v : GENERATE_VALUES) {
        SCOPED_TRACE(v.word);
        Outcome got;
        const std::string out = captured_stdout([&] { got = run(parsed({"generate", std::string(v.word)})); });
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, 0);
        EXPECT_EQ(out, generate(definition(), *from_word<Generate>(v.word)));
    }
}

using belvarn_cli::testing::Scratch;
using belvarn_cli::testing::slurp;

std::filesystem::perms permissions(const std::filesystem::path& file) {
    // symlink_status looks at the entry itself, so the bits of a link's target never stand in for
    // it.
    return std::filesystem::symlink_status(file).permissions();
}

// A regular or absent target is replaced whole; its permission bits stay, a new file gets
// 0666 less the umask. Failures name the target as given.
TEST(WriteOut, ReplacesAFileWholeOrNamesTheFailure) {
    using std::filesystem::perms;
    const Scratch scratch("write_out_test");
    const auto file = scratch.dir / "out.xml";
    // Longer than the new content, so that old bytes left behind the new ones would show.
    std::ofstream(file) << "an older and longer content";
    // Mode 0640 differs from what a new file gets under a common umask: with 022 that would be
    // 0644, so bits that were not carried over are noticed.
    std::filesystem::permissions(file, perms::owner_read | perms::owner_write | perms::group_read);
    EXPECT_EQ(write_out(file, "new"), std::nullopt);
    EXPECT_EQ(slurp(file), "new");
    EXPECT_EQ(permissions(file), perms::owner_read | perms::owner_write | perms::group_read);

    // 0666 less 027 is 0640, the mode expected of the new file. The umask belongs to the whole
    // process, hence the reset right after the write.
    const mode_t mask = ::umask(027);
    const auto fresh = scratch.dir / "fresh.xml";
    EXPECT_EQ(write_out(fresh, "made"), std::nullopt);
    ::umask(mask);
    EXPECT_EQ(slurp(fresh), "made");
    EXPECT_EQ(permissions(fresh), perms::owner_read | perms::owner_write | perms::group_read);
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"fresh.xml", "out.xml"}));

    // An absent target takes the replacing way, which fails on creating the file beside it; the
    // message must still name the target, not that temporary file.
    const auto missing = scratch.dir / "no" / "such" / "out.xml";
    EXPECT_EQ(write_out(missing, "x"), missing.string() + ": No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(missing));
    // A directory is neither regular nor absent, so it is opened in place, and the opening fails.
    EXPECT_EQ(write_out(scratch.dir, "x"), scratch.dir.string() + ": Is a directory");
    // This device can be opened but refuses each write, which tests a failure of the writing
    // itself.
    EXPECT_EQ(write_out("/dev/full", "x"), "/dev/full: No space left on device");
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"fresh.xml", "out.xml"}));
}

// A file its owner keeps from being written is not replaced behind its back.
TEST(WriteOut, LeavesAFileItMayNotWrite) {
    // For root the access check succeeds whatever the permission bits say.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const Scratch scratch("write_out_read_only");
    const auto file = scratch.put("kept.xml", "kept");
    // The folder stays writable, so a rename over the file would succeed; the refusal has to come
    // from the access check before it.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    EXPECT_EQ(write_out(file, "new"), file + ": Permission denied");
    EXPECT_EQ(slurp(file), "kept");
    EXPECT_EQ(scratch.names(), std::vector<std::string>{"kept.xml"});
}

// What a rename cannot replace is written into: the link stays a link, the FIFO a FIFO.
TEST(WriteOut, WritesThroughASymlinkAndIntoAFifo) {
    const Scratch scratch("write_out_links");
    const auto file = scratch.dir / "real.xml";
    const auto link = scratch.dir / "link.xml";
    std::ofstream(file) << "old";
    // A relative link is resolved from the folder that holds it, so the current directory does not
    // matter.
    std::filesystem::create_symlink("real.xml", link);
    EXPECT_EQ(write_out(link, "through"), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(slurp(file), "through");

    const auto fifo = scratch.dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // a reader held open, so that opening for writing does not wait
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // O_NONBLOCK lets the opening return with no writer yet, and keeps the read below from hanging
    // if nothing was written.
    ASSERT_GE(reader, 0);
    // Five bytes fit into the FIFO's buffer, so the write can finish before this same thread
    // reads.
    EXPECT_EQ(write_out(fifo, "piped"), std::nullopt);
    std::array<char, 16> got{};
    const ssize_t n = ::read(reader, got.data(), got.size());
    ::close(reader);
    EXPECT_EQ(std::string(got.data(), n > 0 ? static_cast<std::size_t>(n) : 0), "piped");
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"fifo", "link.xml", "real.xml"}));
}

// A write cut short (the file size limit, its signal ignored as a full disk would be)
// leaves the old bytes and no temporary file. The write runs in a child, whose limit
// cannot reach the test.
TEST(WriteOut, AWriteCutShortLeavesTheOldFile) {
    const Scratch scratch("write_out_cut");
    const auto file = scratch.dir / "out.xml";
    const std::string old = "the old content, whole";
    std::ofstream(file) << old;
    // Carries the child's message to the parent, since a failed expectation in the child would not
    // count in the parent's results.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        // Passing the limit raises SIGXFSZ, which ends a process by default; ignored, it lets the
        // write fail with an error that write_out can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // The 65536 bytes below pass this limit of 4096: a first write is cut short, and the retry
        // for the rest fails.
        const rlimit limit{.rlim_cur = 4096, .rlim_max = 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // An unexpected success sends "written", which then fails the comparison in the parent.
        const auto message = write_out(file, std::string(64 * 1024, 'x')).value_or("written");
        // The child leaves through _exit after this, so no destructor runs there: that of Scratch
        // would remove the folder the parent still looks into.
        [[maybe_unused]] const ssize_t n = ::write(fds[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent has closed its own writing end, without which the loop below would never see the
    // end of the pipe.
    std::string message;
    std::array<char, 256> buffer{};
    for (ssize_t n; (n = ::read(fds[0], buffer.data(), buffer.size())) > 0;) {
        message.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // False if a signal ended the child, SIGXFSZ included.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(message, file.string() + ": File too large");
    EXPECT_EQ(slurp(file), old);
    EXPECT_EQ(scratch.names(), std::vector<std::string>{"out.xml"});
}

TEST(WriteOut, ABrokenPipeOnStandardOutputIsNoFailure) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);  // the reader went away
    // Buffered test output would otherwise go into the broken pipe and be lost.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[1]);
    // main ignores SIGPIPE; the test does the same for this write
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    const auto got = write_out(std::nullopt, "lost");
    std::signal(SIGPIPE, previous);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    // Checked once standard output is back, so that a failure report can be seen.
    EXPECT_EQ(got, std::nullopt);
}

}  // namespace
}  // namespace belvarn_cli
