#include "cli/input/input.hpp"

#include "core/text/text.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <utility>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace belvarn_cli::input {
namespace {

// Everything up to the end of the descriptor; 0 or the errno of the failure.
int read_all(int fd, std::string& out) {
    struct stat info {};
    // a regular file says how much is coming; a pipe grows the buffer as it goes
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        out.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string failure(std::string_view shown, int error) {
    return std::string(shown) + ": " + std::strerror(error);
}

}  // namespace

bool is_standard_input(const std::filesystem::path& path) {
    const std::string_view text = path.native();
    if (text.starts_with('/')) return false;
    // the components, without empty ones (repeated or final separators) and without
    // "." after the first, as a path's component list is compared
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('/', start), text.size());
        const std::string_view part = text.substr(start, end - start);
        if (!part.empty() && !(part == "." && !parts.empty())) parts.push_back(part);
        start = end + 1;
    }
    return parts.size() == 1 && parts.front() == "-";
}

std::string display(const std::filesystem::path& path) { return belvarn::text::display_lossy(path.native()); }

Bytes::Bytes(Bytes&& other) noexcept
    : copied(std::move(other.copied)),
      mapped(std::exchange(other.mapped, nullptr)),
      mapped_size(std::exchange(other.mapped_size, 0)) {}

Bytes& Bytes::operator=(Bytes&& other) noexcept {
    if (this != &other) {
        if (mapped != nullptr) ::munmap(const_cast<char*>(mapped), mapped_size);
        copied = std::move(other.copied);
        mapped = std::exchange(other.mapped, nullptr);
        mapped_size = std::exchange(other.mapped_size, 0);
    }
    return *this;
}

Bytes::~Bytes() {
    if (mapped != nullptr) ::munmap(const_cast<char*>(mapped), mapped_size);
}

std::expected<Bytes, std::string> bytes(const std::filesystem::path& path) {
    std::string out;
    if (is_standard_input(path)) {
        if (const int error = read_all(STDIN_FILENO, out)) return std::unexpected(failure("-", error));
        return Bytes(std::move(out));
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(failure(display(path), errno));
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const auto size = static_cast<std::size_t>(info.st_size);
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            ::close(fd);
            Bytes mapped;
            mapped.mapped = static_cast<const char*>(map);
            mapped.mapped_size = size;
            return mapped;
        }
    }
    // not a regular file, or one that cannot be mapped: read as a stream
    const int error = read_all(fd, out);
    ::close(fd);
    if (error != 0) return std::unexpected(failure(display(path), error));
    return Bytes(std::move(out));
}

std::expected<Loaded, std::string> load(const std::filesystem::path& path) {
    std::expected<belvarn_formats::Read, belvarn_formats::Error> read;
    {
        const auto content = bytes(path);
        if (!content) return std::unexpected(content.error());
        read = belvarn_formats::read(*content);
    }  // the bytes go before the caller reads the next document
    if (!read) return std::unexpected(display(path) + ": " + belvarn_formats::to_string(read.error()));
    return Loaded{.read = std::move(*read), .path = path};
}

}  // namespace belvarn_cli::input
