#include "cli/write_out.hpp"

#include "core/text/text.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

}  // namespace

std::optional<std::string> write_out(const std::optional<std::filesystem::path>& path,
                                     std::string_view bytes) {
    if (!path) {
        const int error = write_all(STDOUT_FILENO, bytes);
        // SIGPIPE is ignored, so a closed reader shows as EPIPE: the output is unwanted
        if (error == 0 || error == EPIPE) return std::nullopt;
        return "stdout: " + std::string(std::strerror(error));
    }
    const std::string shown = belvarn::text::display_lossy(path->native());
    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return shown + ": " + std::strerror(errno);
    int error = write_all(fd, bytes);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) return shown + ": " + std::strerror(error);
    return std::nullopt;
}

}  // namespace belvarn_cli
