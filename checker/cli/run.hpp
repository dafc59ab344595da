#pragma once
// The program behind main: one branch per subcommand. A branch returns its exit code
// (0 or 1), or an error message that main prints after "belvarn: " with status 2.

#include "cli/parse.hpp"
#include "core/validation/profile/profile.hpp"
#include "core/validation/validation.hpp"

#include <cstdint>
#include <expected>
#include <string>

namespace belvarn_cli {

using Outcome = std::expected<std::uint8_t, std::string>;

Outcome run(Command command);

// A profile by key, name, alias or BT-24 identifier; else the unknown-profile message.
std::expected<const belvarn::validation::profile::Profile*, std::string> resolve(std::string_view name);

// One --relevel value, "RULE=LEVEL": the rule id before the first "=" (trimmed, never
// checked, possibly empty) and the severity after it; else the message naming the value.
std::expected<belvarn::validation::Relevel, std::string> relevelling(std::string_view value);

// The number of `rules --term`: leading "BT-"s, then leading "bt-"s dropped, then 0 to
// 65535 with an optional "+"; else the message quoting the value as typed.
std::expected<std::uint16_t, std::string> business_term(std::string_view value);

// The whole program: arguments (with the program name first) in, exit status out.
int main(int argc, const char* const* argv);

// The width help is wrapped to: the terminal's, never wider than max_help_width.
std::size_t help_width();

}  // namespace belvarn_cli
