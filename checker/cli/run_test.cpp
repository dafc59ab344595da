#include "cli/run.hpp"

#include "cli/generate.hpp"
#include "cli/write_out.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace belvarn_cli {
namespace {

Command parsed(std::vector<std::string> args) { return std::get<Cli>(parse(args)).command; }

// Runs with standard output sent to a file, and gives what was written there.
std::string captured_stdout(const std::function<void()>& body) {
    const auto file = std::filesystem::temp_directory_path() / "belvarn_run_test.out";
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    FILE* out = std::fopen(file.c_str(), "w");
    ::dup2(::fileno(out), STDOUT_FILENO);
    body();
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::fclose(out);
    std::ifstream in(file);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(file);
    return text;
}

TEST(Run, BranchesStillToComeSaySoWithStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string_view message;
    };
    const Case cases[] = {
        {{"validate", "a.xml"}, "validate is not available yet in this build"},
        {{"convert", "--to", "cii", "a.xml"}, "convert is not available yet in this build"},
        {{"extract", "a.pdf"}, "extract is not available yet in this build"},
        {{"embed", "a.pdf", "a.xml", "-o", "b.pdf"}, "embed is not available yet in this build"},
        {{"diff", "a.xml", "b.xml"}, "diff is not available yet in this build"},
        {{"inspect", "a.xml"}, "inspect is not available yet in this build"},
        {{"explain", "BR-01"}, "explain is not available yet in this build"},
        {{"profiles"}, "profiles is not available yet in this build"},
        {{"categories", "S"}, "categories is not available yet in this build"},
        {{"rules"}, "rules is not available yet in this build"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Outcome got = run(parsed(c.args));
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), c.message);
    }
}

TEST(Run, GenerateWritesTheTextToStandardOutput) {
    for (const EnumValue& v : GENERATE_VALUES) {
        SCOPED_TRACE(v.word);
        Outcome got;
        const std::string out = captured_stdout([&] { got = run(parsed({"generate", std::string(v.word)})); });
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, 0);
        EXPECT_EQ(out, generate(definition(), *from_word<Generate>(v.word)));
    }
}

TEST(WriteOut, WritesFilesWholeOrNamesTheFailure) {
    const auto dir = std::filesystem::temp_directory_path() / "belvarn_write_out_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "out.xml";
    {
        std::ofstream(file) << "an older and longer content";
    }
    EXPECT_EQ(write_out(file, "new"), std::nullopt);
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "new");

    const auto missing = dir / "no" / "such" / "out.xml";
    EXPECT_EQ(write_out(missing, "x"), missing.string() + ": No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(write_out(dir, "x"), dir.string() + ": Is a directory");
    std::filesystem::remove_all(dir);
}

TEST(WriteOut, ABrokenPipeOnStandardOutputIsNoFailure) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);  // the reader went away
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
    EXPECT_EQ(got, std::nullopt);
}

}  // namespace
}  // namespace belvarn_cli
