/*
 * Checks how an input path is recognised, shown and read, using real files in a per-process
 * temporary directory and, for standard input, swapping descriptor 0 around the call. Failures are
 * compared as whole messages, system error text included. The tests that swap descriptor 0 put it
 * back before they check results, so a failed expectation leaves later tests their standard input.
 */
#include "cli/input/input.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace belvarn_cli::input {
namespace {

TEST(Input, StandardInputIsTheDashComponentByComponent) {
    struct Case {
        std::string_view path;
        bool standard_input;
    };
    // A trailing slash adds an empty last component and "-/." adds ".", neither of which makes it
    // another path; a leading "./" or "/" or a further name does.
    const Case cases[] = {
        {"-", true},   {"-/", true},  {"-//", true},   {"-/.", true}, {"./-", false},
        {"/-", false}, {"--", false}, {"-/x", false}, {"x/-", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(is_standard_input(std::filesystem::path(c.path)), c.standard_input);
    }
}

TEST(Input, DisplayFormReplacesWhatIsNotUtf8) {
    EXPECT_EQ(display("a/b.xml"), "a/b.xml");
    EXPECT_EQ(display("bad\xff.xml"), "bad\uFFFD.xml");
    EXPECT_EQ(display("rechnung \"1\".xml"), "rechnung \"1\".xml");  // no quoting
}

class InputFiles : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart; SetUp clears what an earlier run with the same
        // id left behind.
        dir = std::filesystem::temp_directory_path() / ("belvarn_input_test." + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(InputFiles, ReadsEveryByteOfAFile) {
    // The length is given because a plain literal would end at the NUL: 3 bytes of "<a>", 4 odd
    // bytes, 4 of "</a>" make 11.
    const std::string content("<a>\0\xff\r\n</a>", 11);
    std::ofstream(dir / "a.xml", std::ios::binary) << content;
    EXPECT_EQ(bytes(dir / "a.xml"), content);
    std::ofstream(dir / "-") << "dash";
    EXPECT_EQ(bytes(dir / "-"), "dash");  // a file called "-" by any other path
    std::ofstream(dir / "empty.xml");
    EXPECT_EQ(bytes(dir / "empty.xml"), "");
}

TEST_F(InputFiles, FailuresNameThePathAndTheSystemError) {
    const auto missing = dir / "missing.xml";
    EXPECT_EQ(bytes(missing), std::unexpected(missing.string() + ": No such file or directory"));
    EXPECT_EQ(bytes(dir), std::unexpected(dir.string() + ": Is a directory"));
    const auto odd = dir / "odd\xff.xml";
    EXPECT_EQ(bytes(odd), std::unexpected(dir.string() + "/odd\uFFFD.xml: No such file or directory"));
    if (::geteuid() != 0) {  // root reads whatever the mode says
        std::ofstream(dir / "locked.xml") << "x";
        std::filesystem::permissions(dir / "locked.xml", std::filesystem::perms::none);
        EXPECT_EQ(bytes(dir / "locked.xml"), std::unexpected((dir / "locked.xml").string() + ": Permission denied"));
    }
}

TEST_F(InputFiles, LoadReadsTheDocumentOrNamesThePathWithTheFault) {
    // Relative path, so the test has to run from the directory that holds checker/.
    const auto loaded = load("checker/cli/testdata/accepted.xml");
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->path, "checker/cli/testdata/accepted.xml");
    EXPECT_EQ(loaded->read.syntax, belvarn_formats::Syntax::cii);
    EXPECT_EQ(loaded->read.invoice.number, "T-1");

    std::ofstream(dir / "notes.txt") << "not xml";
    const auto notes = load(dir / "notes.txt");
    ASSERT_FALSE(notes);
    EXPECT_TRUE(notes.error().starts_with((dir / "notes.txt").string() + ": ")) << notes.error();
    EXPECT_NE(notes.error(), (dir / "notes.txt").string() + ": ");
    EXPECT_EQ(notes.error().find('\n'), std::string::npos);  // one line

    // load passes the message of bytes on as it is, without a second path in front.
    EXPECT_EQ(load(dir / "missing.xml"), std::unexpected(bytes(dir / "missing.xml").error()));
}

TEST_F(InputFiles, StandardInputIsReadOnce) {
    const auto file = dir / "stdin.xml";
    std::ofstream(file) << "<Invoice/>";
    std::FILE* in = std::fopen(file.c_str(), "r");
    ASSERT_NE(in, nullptr);
    const int saved = ::dup(STDIN_FILENO);
    ::dup2(::fileno(in), STDIN_FILENO);
    const auto first = bytes("-");
    // Another spelling of the same input; the first call has moved the shared descriptor to its
    // end.
    const auto second = bytes("-/");
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    std::fclose(in);
    EXPECT_EQ(first, "<Invoice/>");
    EXPECT_EQ(second, "");  // already at its end
}

TEST_F(InputFiles, UnreadableStandardInputSaysDash) {
    const int saved = ::dup(STDIN_FILENO);
    ::close(STDIN_FILENO);
    // Nothing may open a file between the close and this call: it would get the lowest free
    // descriptor, 0, and the read would find that file.
    const auto got = bytes("-");
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    EXPECT_EQ(got, std::unexpected(std::string("-: Bad file descriptor")));
}

}  // namespace
}  // namespace belvarn_cli::input
