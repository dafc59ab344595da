#pragma once
// Parsing the process arguments against the command-line definition. The parser
// never ends the process: a help page, the version line or a usage error comes back
// as a Stop that main prints and exits with.

#include "cli/definition.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace belvarn_cli {

// The three extraction bounds as options; read back into Limits field by field.
struct LimitArgs {
    std::uint64_t max_stream_bytes = Limits{}.max_stream_bytes;
    std::uint64_t max_total_bytes = Limits{}.max_total_bytes;
    std::uint64_t max_objects = Limits{}.max_objects;
};
Limits to_limits(const LimitArgs& args);

namespace command {
struct Validate {
    std::vector<std::filesystem::path> paths;
    std::optional<std::string> require;
    std::vector<std::string> relevel;
    std::vector<std::string> without;
    Format format = Format::text;
    bool strict = false;
    LimitArgs limits;
    bool quiet = false;
};
struct Convert {
    std::filesystem::path path;
    TargetSyntax to = TargetSyntax::ubl;
    bool allow_loss = false;
    std::optional<std::string> require;
    std::optional<std::filesystem::path> output;
};
struct Extract {
    std::filesystem::path path;
    std::optional<std::filesystem::path> output;
    LimitArgs limits;
};
struct Embed {
    std::filesystem::path pdf;
    std::filesystem::path invoice;
    std::filesystem::path output;
    std::optional<std::string> profile;
    RelationshipArg relationship = RelationshipArg::alternative;
};
struct Diff {
    std::filesystem::path left;
    std::filesystem::path right;
    Format format = Format::text;
};
struct Inspect {
    std::vector<std::filesystem::path> paths;
    Format format = Format::text;
};
struct Explain {
    std::string rule;
};
struct Profiles {};
struct Categories {
    std::vector<std::string> codes;
};
struct Rules {
    std::optional<std::string> profile;
    std::optional<std::string> term;
    CatalogueFormat format = CatalogueFormat::text;
};
struct Generate {
    belvarn_cli::Generate what = belvarn_cli::Generate::bash;
};
}  // namespace command

// One alternative per subcommand, in declaration order.
using Command = std::variant<command::Validate, command::Convert, command::Extract,
                             command::Embed, command::Diff, command::Inspect, command::Explain,
                             command::Profiles, command::Categories, command::Rules,
                             command::Generate>;

struct Cli {
    Command command;
};

// A usage error: what the parser could not accept, with what its message quotes.
struct UsageError {
    enum class Kind : std::uint8_t {
        option_before_subcommand,
        unknown_subcommand,
        unknown_option,
        unexpected_argument,
        missing_value,
        value_like_option,
        value_for_flag,
        repeated,
        missing_required,
        empty_path,
        not_utf8,
        not_a_number,
        not_a_value,
    };
    Kind kind;
    std::string argument;  // the argument as help shows it: "--format <FORMAT>", "<PATH>..."
    std::string value;     // the token or value as given
    std::span<const EnumValue> values;  // not_a_value: the words that would do
};
std::string to_string(const UsageError& e);

// Where the parse stopped instead of yielding a command: help and version go to
// standard output with status 0, usage errors to standard error with status 2.
struct Stop {
    int status = 0;
    bool to_stderr = false;
    std::string text;  // ends with a line feed
};

// Help is wrapped to `width` columns; main passes the terminal's width, at most 100.
inline constexpr std::size_t max_help_width = 100;

// `args` are the process arguments after the program name, as bytes.
std::variant<Cli, Stop> parse(std::span<const std::string> args,
                              std::size_t width = max_help_width);

}  // namespace belvarn_cli
