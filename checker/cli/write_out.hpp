#pragma once
// Writing a subcommand's whole output in one piece, to a file or to standard output,
// or to standard output in pieces as it is made.

#include "core/text/text.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace belvarn_cli {

// With a path ("-" names a file called "-"): a regular file or a new one is replaced
// whole, through a file beside it that is renamed over it, keeping the old permission
// bits (a new file gets 0666 less the umask); on failure it keeps its old bytes.
// Anything else (a symlink, a device, a FIFO) is opened, truncated and written.
// Without a path: standard output, where a reader that went away (a broken pipe) is
// no failure. Gives nothing, or the message of the failure, naming the path given.
std::optional<std::string> write_out(const std::optional<std::filesystem::path>& path,
                                     std::string_view bytes);

// Hands each piece to write_out on standard output: a report of hundreds of megabytes
// need not be held whole. The first failure's message goes to error; pieces after it
// are dropped, as the whole output would have failed.
belvarn::text::Spill spill_to_stdout(std::optional<std::string>& error);

// Whole lines for standard error, written at once.
void warn(std::string_view lines);

}  // namespace belvarn_cli
