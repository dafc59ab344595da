#pragma once
// Help pages and usage lines made from the command-line definition. Widths count
// Unicode scalar values; a word longer than its column is printed whole.

#include "cli/definition.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace belvarn_cli {

// What the parser adds to every command: -h/--help, on the top level -V/--version, and
// the `help` subcommand listed after the eleven.
inline constexpr std::string_view HELP_OPTION_HELP = "Print help";
inline constexpr std::string_view VERSION_OPTION_HELP = "Print version";
inline constexpr std::string_view HELP_SUBCOMMAND = "help";
inline constexpr std::string_view HELP_SUBCOMMAND_ABOUT =
    "Print this message or the help of the given subcommand";

enum class HelpForm : std::uint8_t {
    short_form,  // -h: abouts and one-line help texts, values listed inline
    long_form,   // --help and `help`: long texts, one line per enumeration value
};

// The help page of the top-level command (`sub` null), of a subcommand, or of the
// `help` subcommand itself (find it with `help_page_of_help`). Ends with a line feed.
std::string help_page(const Definition& def, const Subcommand* sub, HelpForm form,
                      std::size_t width);
std::string help_page_of_help(const Definition& def, std::size_t width);

// "belvarn validate [OPTIONS] <PATH>...", without the "Usage: " label.
std::string usage(const Definition& def, const Subcommand* sub);

// An argument as help and messages show it: "-r, --require <PROFILE>" in help lists;
// "--require <PROFILE>", "--strict", "<PATH>..." in messages and usage lines.
std::string spec_column(const Arg& a);
std::string display(const Arg& a);

// The words of an enumeration in declaration order: "text, json, svrl".
std::string value_words(std::span<const EnumValue> values, std::string_view separator);

// Paragraphs wrapped to `width`, every line after the first indented by `indent`
// spaces (the first line is assumed to start there already). Line feeds in the text
// are kept; runs of spaces inside a line are kept unless a break falls in them.
std::string wrap(std::string_view text, std::size_t indent, std::size_t width);

}  // namespace belvarn_cli
