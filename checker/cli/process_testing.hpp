#pragma once
// The program as a child process, for the tests that judge its streams and status.

#include "cli/testing.hpp"

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace belvarn_cli::testing {

// The command-line tests' own documents, relative to the repository.
inline constexpr std::string_view testdata = "checker/cli/testdata/";
inline std::string fixture(std::string_view name) { return std::string(testdata) + std::string(name); }

struct Ran {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// Where the program's standard output goes: a file the test reads, a pipe whose reader
// has already gone, a device that is always full, or nowhere (closed).
enum class Stdout : std::uint8_t { file, closed_reader, full, closed };

// Runs the program with standard input from `input`, in the folder `cwd` when one is given.
inline Ran run(const std::vector<std::string>& args, const std::string& input = "/dev/null",
               Stdout stdout_to = Stdout::file, const std::string& cwd = {}) {
    const bool closed_reader = stdout_to == Stdout::closed_reader;
    const auto dir = std::filesystem::temp_directory_path();
    const std::string stem = "belvarn_program_test." + std::to_string(::getpid());
    const auto out = dir / (stem + ".out");
    const auto err = dir / (stem + ".err");
    int pipe_fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    if (closed_reader) {
        if (::pipe(pipe_fds) != 0) return {};
        ::close(pipe_fds[0]);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    } else if (stdout_to == Stdout::full) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
    } else if (stdout_to == Stdout::closed) {
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    // the program must ignore SIGPIPE itself, whatever it inherits
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv{const_cast<char*>(BELVARN_PROGRAM)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    Ran ran;
    if (::posix_spawn(&pid, BELVARN_PROGRAM, &actions, &attributes, argv.data(), environ) == 0) {
        if (closed_reader) ::close(pipe_fds[1]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (stdout_to == Stdout::file) ran.out = slurp(out);
    ran.err = slurp(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return ran;
}

inline std::string joined(const std::vector<std::string>& args) {
    std::string out;
    for (const auto& a : args) out += " " + a;
    return out;
}

}  // namespace belvarn_cli::testing
