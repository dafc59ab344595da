#pragma once
// Writing a subcommand's whole output in one piece, to a file or to standard output.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace belvarn_cli {

// With a path: create or truncate that file ("-" names a file called "-") and write
// all bytes. Without: write them to standard output, where a reader that went away
// (a broken pipe) is no failure. Gives nothing, or the message of the failure.
std::optional<std::string> write_out(const std::optional<std::filesystem::path>& path,
                                     std::string_view bytes);

}  // namespace belvarn_cli
