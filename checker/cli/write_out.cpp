#include "cli/write_out.hpp"

#include "core/text/text.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace belvarn_cli {
namespace {

// All bytes to a descriptor, retrying short writes and interruptions; 0 or the errno.
int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Into whatever the path names (a device, a FIFO, through a symlink), created or
// truncated: these cannot be replaced by a rename. 0 or the errno.
int write_in_place(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int error = write_all(fd, bytes);
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// A new file beside the target with a name nobody can foresee, created exclusively
// (so never through a planted symlink) with 0666 less the umask. The descriptor, or -1
// with errno set.
int create_beside(const std::filesystem::path& target, std::filesystem::path& made) {
    constexpr std::string_view digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::array<unsigned char, 12> random{};
        if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) return -1;
        // short and fixed: a long target name still leaves room for it
        std::string name = ".belvarn-";
        for (const unsigned char r : random) name += digits[r % digits.size()];
        made = target.parent_path() / (name + ".tmp");
        const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// A regular or absent target: written whole to a file beside it, flushed, given the old
// file's permission bits and renamed over it, so that the target holds either its old
// bytes or all the new ones. 0 or the errno; the temporary file never outlives a failure.
int replace(const std::filesystem::path& path, const struct stat* old, std::string_view bytes) {
    std::filesystem::path temporary;
    const int fd = create_beside(path, temporary);
    if (fd < 0) return errno;
    int error = write_all(fd, bytes);
    if (error == 0 && old != nullptr && ::fchmod(fd, old->st_mode & 07777) != 0) error = errno;
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temporary.c_str());
    return error;
}

}  // namespace

std::optional<std::string> write_out(const std::optional<std::filesystem::path>& path,
                                     std::string_view bytes) {
    if (!path) {
        const int error = write_all(STDOUT_FILENO, bytes);
        // SIGPIPE is ignored, so a closed reader shows as EPIPE: the output is unwanted
        if (error == 0 || error == EPIPE) return std::nullopt;
        return "stdout: " + std::string(std::strerror(error));
    }
    struct stat found{};
    const bool exists = ::lstat(path->c_str(), &found) == 0;
    int error = 0;
    if (exists && S_ISREG(found.st_mode)) {
        // a rename would replace a file its owner keeps from being written: refuse as opening it would
        error = ::faccessat(AT_FDCWD, path->c_str(), W_OK, AT_EACCESS) == 0 ? replace(*path, &found, bytes) : errno;
    } else if (!exists && errno == ENOENT) {
        error = replace(*path, nullptr, bytes);
    } else {
        error = write_in_place(*path, bytes);
    }
    if (error != 0) return belvarn::text::display_lossy(path->native()) + ": " + std::strerror(error);
    return std::nullopt;
}

belvarn::text::Spill spill_to_stdout(std::optional<std::string>& error) {
    return {.drain = [&error](std::string& piece) {
        if (!error) error = write_out(std::nullopt, piece);
        piece.clear();
    }};
}

void warn(std::string_view lines) { std::fwrite(lines.data(), 1, lines.size(), stderr); }

}  // namespace belvarn_cli
