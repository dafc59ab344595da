#pragma once
// The program behind main: one branch per subcommand. A branch returns its exit code
// (0 or 1), or an error message that main prints after "belvarn: " with status 2.

#include "cli/parse.hpp"

#include <cstdint>
#include <expected>
#include <string>

namespace belvarn_cli {

using Outcome = std::expected<std::uint8_t, std::string>;

Outcome run(Command command);

// The whole program: arguments (with the program name first) in, exit status out.
int main(int argc, const char* const* argv);

// The width help is wrapped to: the terminal's, never wider than max_help_width.
std::size_t help_width();

}  // namespace belvarn_cli
