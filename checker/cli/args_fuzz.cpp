// Command lines from arbitrary bytes: arguments split at NUL bytes, the first byte
// choosing the help width, so narrow wrapping is reached as well.
#include "cli/parse.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t width = 1 + data[0] % belvarn_cli::max_help_width;
    std::vector<std::string> args;
    std::string current;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    args.push_back(std::move(current));
    const auto parsed = belvarn_cli::parse(args, width);
    if (const auto* stop = std::get_if<belvarn_cli::Stop>(&parsed)) {
        // every stop says something and ends its last line
        if (stop->text.empty() || stop->text.back() != '\n') __builtin_trap();
        if ((stop->status == 0) == stop->to_stderr) __builtin_trap();
    }
    return 0;
}
