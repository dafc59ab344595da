#pragma once
// The command line of belvarn as data: one table that drives the parser, the help
// pages, the completion scripts and the manual page. Declaration order is the order
// of help, completions and manual page.

#include "cli/output/format.hpp"
#include "formats/zugferd/zugferd.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace belvarn_cli {

// One value of a value enumeration: what the user types and what help says of it.
struct EnumValue {
    std::string_view word;
    std::string_view help;  // empty: none
};

enum class CatalogueFormat : std::uint8_t { text, json };
enum class TargetSyntax : std::uint8_t { ubl, cii };
enum class RelationshipArg : std::uint8_t { alternative, source };
enum class Generate : std::uint8_t { bash, zsh, fish, powershell, elvish, man };

inline constexpr std::array<EnumValue, 3> FORMAT_VALUES{{
    {"text", "For a person"},
    {"json", "The interchange shape, `belvarn-report/4` — see `belvarn::report`"},
    {"svrl", "What every Schematron tool in this field speaks"},
}};
inline constexpr std::array<EnumValue, 2> CATALOGUE_FORMAT_VALUES{{
    {"text", "One line per rule, aligned"},
    {"json", "A JSON array, for a documentation build or a diff"},
}};
inline constexpr std::array<EnumValue, 2> TARGET_SYNTAX_VALUES{{
    {"ubl", "OASIS UBL 2.1"},
    {"cii", "UN/CEFACT Cross Industry Invoice D16B"},
}};
inline constexpr std::array<EnumValue, 2> RELATIONSHIP_VALUES{{
    {"alternative", "The XML is another representation of the same invoice"},
    {"source", "The pages were produced from the XML"},
}};
inline constexpr std::array<EnumValue, 6> GENERATE_VALUES{{
    {"bash", ""},
    {"zsh", ""},
    {"fish", ""},
    {"powershell", ""},
    {"elvish", ""},
    {"man", "A `man(1)` page for the top-level command"},
}};

// The values of an enumeration in declaration order; the enumerators count from 0 in
// the same order.
constexpr std::span<const EnumValue> values_of(Format) { return FORMAT_VALUES; }
constexpr std::span<const EnumValue> values_of(CatalogueFormat) { return CATALOGUE_FORMAT_VALUES; }
constexpr std::span<const EnumValue> values_of(TargetSyntax) { return TARGET_SYNTAX_VALUES; }
constexpr std::span<const EnumValue> values_of(RelationshipArg) { return RELATIONSHIP_VALUES; }
constexpr std::span<const EnumValue> values_of(Generate) { return GENERATE_VALUES; }

template <class E>
constexpr std::string_view word(E value) {
    return values_of(value)[std::to_underlying(value)].word;
}
template <class E>
constexpr std::string_view help(E value) {
    return values_of(value)[std::to_underlying(value)].help;
}
// Exact, case-sensitive: "SVRL" names no format.
template <class E>
constexpr std::optional<E> from_word(std::string_view w) {
    const auto values = values_of(E{});
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i].word == w) return static_cast<E>(i);
    }
    return std::nullopt;
}

enum class Type : std::uint8_t { path, text, flag, unsigned_integer, enumeration };

enum class Occurs : std::uint8_t {
    once,         // at most once, one value
    repeatable,   // any number of times, values kept in command-line order
    one_or_more,  // a positional taking every remaining value, at least one
};

struct Arg {
    std::string_view id;  // the field the value is read back into
    char short_name = '\0';
    std::string_view long_name;   // empty together with short_name: a positional
    std::string_view value_name;  // empty for flags
    Type type = Type::text;
    bool required = false;
    Occurs occurs = Occurs::once;
    std::span<const EnumValue> values;  // the words of an enumeration
    std::string_view default_text;      // empty: no default
    std::string_view help;
    std::string_view long_help;  // empty: the short help serves both
};

constexpr bool is_positional(const Arg& a) { return a.long_name.empty() && a.short_name == '\0'; }

struct Subcommand {
    std::string_view name;
    std::string_view about;
    std::string_view long_about;  // empty: the about serves both
    std::span<const Arg> args;
};

struct Definition {
    std::string_view name;
    std::string_view version;
    std::string_view about;
    std::span<const Subcommand> subcommands;
};

// The extraction bounds of hybrid PDFs; their defaults are the options' defaults.
using Limits = belvarn_formats::zugferd::Limits;

// The whole command line. Built at compile time, so every use sees the same one.
const Definition& definition();

// The subcommand called `name`, or none.
const Subcommand* find_subcommand(const Definition& def, std::string_view name);

}  // namespace belvarn_cli
