/*
 * Turns the arguments after the program name into a typed Command, or into a Stop that carries the
 * text and exit status. parse chooses by the first argument alone; for a subcommand,
 * parse_subcommand then walks the other tokens once, left to right, and the first fault or help
 * request ends the walk. Given values pass check_value before they enter Matches, so the builders
 * called at the end dereference lookups and conversions without testing them. The subcommand
 * table, BUILD and the Command alternatives share one index, so their orders have to agree.
 */
#include "cli/parse.hpp"

#include "cli/help.hpp"
#include "core/text/text.hpp"

#include <algorithm>
#include <array>
#include <expected>
#include <limits>
#include <utility>

namespace belvarn_cli {
namespace {

// not `quoted`: for a std::string argument lookup would find std::quoted
std::string q(std::string_view s) { return belvarn::text::quoted(s); }

// What the parser recorded for one subcommand: every value per argument, in
// command-line order (a flag records one empty value per occurrence).
struct Matches {
    // Borrowed from the definition. values runs parallel to sub->args: values[i] holds what was
    // given for sub->args[i], and is empty when that argument did not appear.
    const Subcommand* sub;
    std::vector<std::vector<std::string>> values;

    // The reference points into this Matches, so it must not outlive it.
    const std::vector<std::string>& all(std::string_view id) const {
        for (std::size_t i = 0; i < sub->args.size(); ++i) {
            if (sub->args[i].id == id) return values[i];
        }
        std::unreachable();  // every id read back is in the table
    }
    // The value given, else the default text, else none.
    std::optional<std::string> one(std::string_view id) const {
        const auto& v = all(id);
        // Presence is judged by the list, not by the text: --require "" records one empty string
        // and is returned as given, without falling back to the default.
        if (!v.empty()) return v.front();
        for (const Arg& a : sub->args) {
            if (a.id == id && !a.default_text.empty()) return std::string(a.default_text);
        }
        return std::nullopt;
    }
    // A flag's recorded value is an empty string, so only the number of occurrences says whether
    // it was set.
    bool flag(std::string_view id) const { return !all(id).empty(); }
    // Dereferences without a test, so it suits only arguments that are required or have a default;
    // optional_path is for the rest.
    std::filesystem::path path(std::string_view id) const { return std::filesystem::path(*one(id)); }
    std::optional<std::filesystem::path> optional_path(std::string_view id) const {
        auto v = one(id);
        if (!v) return std::nullopt;
        return std::filesystem::path(std::move(*v));
    }
    std::vector<std::filesystem::path> paths(std::string_view id) const {
        std::vector<std::filesystem::path> out;
        for (const std::string& v : all(id)) out.emplace_back(v);
        return out;
    }
    template <class E>
    E enumeration(std::string_view id) const {
        // A default text never passes through check_value, so a default in the table must itself
        // be one of the words that from_word<E> knows.
        return *from_word<E>(*one(id));  // checked when recorded
    }
    // Defined further down, after parse_unsigned, which it calls.
    std::uint64_t number(std::string_view id) const;
};

// Decimal digits with at most one leading plus: "+10" gives 10, while "", "+", "++10", " 10" and
// "-1" give none. Leading zeros are accepted.
std::optional<std::uint64_t> parse_unsigned(std::string_view s) {
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t n = 0;
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // With n = 1844674407370955161, a next digit of 5 passes, since (max - 5) / 10 equals n,
        // and yields the maximum itself. A next digit of 6 lowers the bound to 1844674407370955160
        // and is refused before n can wrap round.
        if (n > (max - digit) / 10) return std::nullopt;  // before multiplying: 2^64 must fail
        n = n * 10 + digit;
    }
    return n;
}

// Parses again the text that check_value accepted while recording; a default text has to parse as
// well, because the result is dereferenced untested.
std::uint64_t Matches::number(std::string_view id) const { return *parse_unsigned(*one(id)); }

// Usable only for subcommands whose table lists all three ids, since looking up an id that is not
// there reaches the std::unreachable in Matches::all.
LimitArgs limit_args(const Matches& m) {
    return LimitArgs{.max_stream_bytes = m.number("max_stream_bytes"),
                     .max_total_bytes = m.number("max_total_bytes"),
                     .max_objects = m.number("max_objects")};
}

// In this and the following builders the accessor has to fit the table entry: one and
// optional_path for what may be absent, path, enumeration and number for what is required or has a
// default, all and paths for repeatable arguments.
Command build_validate(const Matches& m) {
    return command::Validate{.paths = m.paths("paths"),
                             .require = m.one("require"),
                             .relevel = m.all("relevel"),
                             .without = m.all("without"),
                             .format = m.enumeration<Format>("format"),
                             .strict = m.flag("strict"),
                             .limits = limit_args(m),
                             .quiet = m.flag("quiet")};
}
Command build_convert(const Matches& m) {
    return command::Convert{.path = m.path("path"),
                            .to = m.enumeration<TargetSyntax>("to"),
                            .allow_loss = m.flag("allow_loss"),
                            .require = m.one("require"),
                            .output = m.optional_path("output")};
}
Command build_extract(const Matches& m) {
    return command::Extract{
        .path = m.path("path"), .output = m.optional_path("output"), .limits = limit_args(m)};
}
Command build_embed(const Matches& m) {
    // The two input files are positionals and the output is a required option, so all three can be
    // read with path, unlike the optional output of convert and extract.
    return command::Embed{.pdf = m.path("pdf"),
                          .invoice = m.path("invoice"),
                          .output = m.path("output"),
                          .profile = m.one("profile"),
                          .relationship = m.enumeration<RelationshipArg>("relationship")};
}
Command build_diff(const Matches& m) {
    return command::Diff{
        .left = m.path("left"), .right = m.path("right"), .format = m.enumeration<Format>("format")};
}
Command build_inspect(const Matches& m) {
    return command::Inspect{.paths = m.paths("paths"), .format = m.enumeration<Format>("format")};
}
Command build_explain(const Matches& m) { return command::Explain{.rule = *m.one("rule")}; }
Command build_profiles(const Matches&) { return command::Profiles{}; }
Command build_categories(const Matches& m) { return command::Categories{.codes = m.all("codes")}; }
Command build_rules(const Matches& m) {
    return command::Rules{.profile = m.one("profile"),
                          .term = m.one("term"),
                          .format = m.enumeration<CatalogueFormat>("format")};
}
Command build_generate(const Matches& m) {
    // belvarn_cli::Generate is the enumeration of words; command::Generate is the struct that
    // carries the chosen one.
    return command::Generate{.what = m.enumeration<belvarn_cli::Generate>("what")};
}

// In the order of the subcommands in the definition and of the Command alternatives.
constexpr std::array<Command (*)(const Matches&), std::variant_size_v<Command>> BUILD{
    build_validate, build_convert,    build_extract,
    build_embed,    build_diff,       build_inspect,
    build_explain,  build_profiles,   build_categories,
    build_rules,    build_generate,
};

// A null sub selects the top-level usage. The message comes first, followed by a blank line, the
// usage and the hint.
Stop usage_stop(const Definition& def, const Subcommand* sub, const UsageError& e) {
    return Stop{.status = 2,
                .to_stderr = true,
                .text = std::string(def.name) + ": " + to_string(e) + "\n\nUsage: " +
                        usage(def, sub) + "\n\nFor more information, try '--help'.\n"};
}

// Checks one value against its argument's type before it is recorded.
std::optional<UsageError> check_value(const Arg& a, const std::string& value) {
    using enum UsageError::Kind;
    // There is no default branch, so a new Type needs its own case here; otherwise control would
    // run into std::unreachable.
    switch (a.type) {
    case Type::path:
        // Only emptiness is refused. The bytes are not checked as UTF-8, because a file name need
        // not be valid text.
        if (value.empty()) return UsageError{.kind = empty_path, .argument = display(a)};
        return std::nullopt;
    case Type::text:
        if (!belvarn::text::is_valid_utf8(value)) {
            return UsageError{.kind = not_utf8, .argument = display(a), .value = value};
        }
        return std::nullopt;
    case Type::flag:
        return std::nullopt;
    case Type::unsigned_integer:
        if (!parse_unsigned(value)) {
            return UsageError{.kind = not_a_number, .argument = display(a), .value = value};
        }
        return std::nullopt;
    case Type::enumeration:
        // The comparison is exact, so "SVRL" does not match "svrl". The words listed in a.values
        // must also be known to from_word, whose result Matches::enumeration dereferences.
        if (std::ranges::none_of(a.values, [&](const EnumValue& v) { return v.word == value; })) {
            return UsageError{
                .kind = not_a_value, .argument = display(a), .value = value, .values = a.values};
        }
        return std::nullopt;
    }
    std::unreachable();
}

bool takes_next_as_value(std::span<const std::string> args, std::size_t next) {
    // "-" is a value (standard input); anything else starting with "-" is an option
    return next < args.size() && (!args[next].starts_with('-') || args[next] == "-");
}

// An option at the end, or before something that looks like an option: "-1" after
// --max-objects is refused here rather than taken for a number.
UsageError no_value(const Arg& a, std::span<const std::string> args, std::size_t next) {
    // Callers come here only after takes_next_as_value said no, so a token that exists at next
    // must look like an option.
    if (next < args.size()) {
        return UsageError{.kind = UsageError::Kind::value_like_option, .argument = display(a), .value = args[next]};
    }
    return UsageError{.kind = UsageError::Kind::missing_value, .argument = display(a)};
}

// index selects both the table entry and the builder; args starts after the subcommand's name.
std::variant<Cli, Stop> parse_subcommand(const Definition& def, std::size_t index,
                                         std::span<const std::string> args, std::size_t width) {
    using enum UsageError::Kind;
    const Subcommand& sub = def.subcommands[index];
    // One empty list per argument, so values[i] is in range for any index into sub.args.
    Matches m{.sub = &sub, .values = std::vector<std::vector<std::string>>(sub.args.size())};
    auto fail = [&](UsageError e) -> std::variant<Cli, Stop> { return usage_stop(def, &sub, e); };

    // Records one occurrence; a value of nullopt is a flag's occurrence.
    auto record = [&](std::size_t i, std::optional<std::string> value) -> std::optional<UsageError> {
        const Arg& a = sub.args[i];
        // Tested before the value itself, so a second --format is reported as repeated even when
        // its word is also wrong. It works for flags because they record an empty string.
        if (a.occurs == Occurs::once && !m.values[i].empty()) {
            return UsageError{.kind = repeated, .argument = display(a)};
        }
        if (value) {
            if (auto e = check_value(a, *value)) return e;
        }
        m.values[i].push_back(value.value_or(std::string{}));
        return std::nullopt;
    };
    auto find_long = [&](std::string_view name) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < sub.args.size(); ++i) {
            // Positionals are skipped so that a token like "--=x", whose name is empty, cannot
            // select one.
            if (!is_positional(sub.args[i]) && sub.args[i].long_name == name) return i;
        }
        return std::nullopt;
    };
    auto find_short = [&](char c) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < sub.args.size(); ++i) {
            if (sub.args[i].short_name == c) return i;
        }
        return std::nullopt;
    };
    // Indices into sub.args in table order, which is the order plain values fill them: for embed
    // the PDF first, then the invoice.
    std::vector<std::size_t> positionals;
    for (std::size_t i = 0; i < sub.args.size(); ++i) {
        if (is_positional(sub.args[i])) positionals.push_back(i);
    }
    std::size_t slot = 0;  // the positional that takes the next plain value
    bool only_positionals = false;

    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& token = args[k];
        // Has to come before the test for long options, which "--" would also pass. Only the first
        // one is a separator; a later "--" is taken as a plain value.
        if (!only_positionals && token == "--") {
            only_positionals = true;
        } else if (!only_positionals && token.starts_with("--")) {
            const std::size_t eq = token.find('=');
            // For "--format=json" eq is 8, so the name is the 6 characters from index 2. The view
            // is taken on token itself, not on a temporary substring, so it stays valid.
            const std::string_view name = std::string_view(token).substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            std::optional<std::string> inline_value;
            // Splits at the first '=' only: "--relevel=BR-CO-15=fatal" gives the value
            // "BR-CO-15=fatal".
            if (eq != std::string::npos) inline_value = token.substr(eq + 1);
            // Answered at once, so required arguments that are still missing do not matter.
            // "--help=x" does not count as a help request and goes on to the ordinary lookup.
            if (name == "help" && !inline_value) {
                return Stop{.text = help_page(def, &sub, HelpForm::long_form, width)};
            }
            const auto i = find_long(name);
            if (!i) return fail({.kind = unknown_option, .value = token});
            const Arg& a = sub.args[*i];
            if (a.type == Type::flag) {
                // An empty inline value counts too: "--strict=" is refused just like
                // "--strict=yes".
                if (inline_value) {
                    return fail({.kind = value_for_flag, .argument = display(a), .value = *inline_value});
                }
                if (auto e = record(*i, std::nullopt)) return fail(*e);
                continue;
            }
            if (!inline_value) {
                if (!takes_next_as_value(args, k + 1)) return fail(no_value(a, args, k + 1));
                // Advancing k consumes the token, so the loop does not read it again as a
                // positional.
                inline_value = args[++k];
            }
            if (auto e = record(*i, std::move(inline_value))) return fail(*e);
        } else if (!only_positionals && token.starts_with('-') && token != "-") {
            // a cluster of short options: flags, then at most one that takes a value
            for (std::size_t j = 1; j < token.size(); ++j) {
                // Also found behind other flags: "-qh" shows help. In "-rh" the h is never looked
                // at here, because -r takes the rest of the token as its value.
                if (token[j] == 'h') return Stop{.text = help_page(def, &sub, HelpForm::short_form, width)};
                const auto i = find_short(token[j]);
                if (!i) {
                    // the whole character, also when it takes several bytes
                    const std::size_t length = belvarn::text::decode(token, j).length;
                    // When the first letter is unknown the whole token is quoted; further in, only
                    // the character at fault: "-qx" reports "-x".
                    return fail({.kind = unknown_option, .value = j == 1 ? token : "-" + token.substr(j, length)});
                }
                const Arg& a = sub.args[*i];
                if (a.type == Type::flag) {
                    // Without this test the '=' of "-q=yes" would be looked up as the next short
                    // option and reported as unknown.
                    if (j + 1 < token.size() && token[j + 1] == '=') {
                        return fail({.kind = value_for_flag, .argument = display(a), .value = token.substr(j + 2)});
                    }
                    if (auto e = record(*i, std::nullopt)) return fail(*e);
                    continue;
                }
                std::string value = token.substr(j + 1);
                // One '=' is dropped, so "-r=peppol" equals "-rpeppol". "-r=" gives an empty value
                // and does not reach for the next argument, which only a bare "-r" does.
                if (value.starts_with('=')) value.erase(0, 1);
                else if (value.empty()) {
                    if (!takes_next_as_value(args, k + 1)) return fail(no_value(a, args, k + 1));
                    value = args[++k];
                }
                if (auto e = record(*i, std::move(value))) return fail(*e);
                // The rest of the token was the value, so no letters are left to read as options.
                break;
            }
        } else {
            // Moves past positionals that are filled and take a single value. One that is
            // one_or_more is never left, so it receives all the plain values that follow.
            while (slot < positionals.size() && sub.args[positionals[slot]].occurs != Occurs::one_or_more &&
                   !m.values[positionals[slot]].empty()) {
                ++slot;
            }
            // Also the case for a subcommand without positionals, where slot and size are both 0:
            // "profiles extra" fails on "extra".
            if (slot == positionals.size()) return fail({.kind = unexpected_argument, .value = token});
            if (auto e = record(positionals[slot], token)) return fail(*e);
        }
    }

    // in the order of the usage line: options, then positionals
    std::string missing;
    for (const bool positional : {false, true}) {
        for (std::size_t i = 0; i < sub.args.size(); ++i) {
            // Looks at what was given, not at defaults. The two passes make a bare "embed" report
            // "--output <PATH>, <PDF>, <INVOICE>".
            if (sub.args[i].required && m.values[i].empty() && is_positional(sub.args[i]) == positional) {
                if (!missing.empty()) missing += ", ";
                missing += display(sub.args[i]);
            }
        }
    }
    if (!missing.empty()) return fail({.kind = missing_required, .argument = missing});
    return Cli{.command = BUILD[index](m)};
}

// `help`, `help COMMAND`: the long help of the top level or of that subcommand.
std::variant<Cli, Stop> parse_help(const Definition& def, std::span<const std::string> args,
                                   std::size_t width) {
    // help has no entry in the subcommand table, so its errors show the top-level usage.
    auto fail = [&](UsageError e) -> std::variant<Cli, Stop> {
        return usage_stop(def, nullptr, e);
    };
    if (args.empty()) return Stop{.text = help_page(def, nullptr, HelpForm::long_form, width)};
    // Checked before the name is looked up, so "help nothing extra" complains about "extra".
    if (args.size() > 1) return fail({.kind = UsageError::Kind::unexpected_argument, .value = args[1]});
    if (args[0] == HELP_SUBCOMMAND) return Stop{.text = help_page_of_help(def, width)};
    const Subcommand* sub = find_subcommand(def, args[0]);
    if (sub == nullptr) return fail({.kind = UsageError::Kind::unknown_subcommand, .value = args[0]});
    return Stop{.text = help_page(def, sub, HelpForm::long_form, width)};
}

}  // namespace

Limits to_limits(const LimitArgs& args) {
    return Limits{.max_stream_bytes = args.max_stream_bytes,
                  .max_total_bytes = args.max_total_bytes,
                  .max_objects = args.max_objects};
}

// Which fields of e are read depends on its kind. The program name is not included; usage_stop
// puts it in front.
std::string to_string(const UsageError& e) {
    using enum UsageError::Kind;
    switch (e.kind) {
    case option_before_subcommand:
        return "unexpected option " + q(e.value) + ": the subcommand comes first";
    case unknown_subcommand:
        return "unknown subcommand " + q(e.value);
    case unknown_option:
        return "unknown option " + q(e.value);
    case unexpected_argument:
        return "unexpected argument " + q(e.value);
    case missing_value:
        return e.argument + " needs a value";
    case value_like_option:
        // Cuts the bare name out of the displayed argument: in "--max-objects <COUNT>" the space
        // is at 13, so 11 characters from index 2 give "max-objects". This relies on the display
        // form beginning with "--" and having a space before the placeholder.
        return e.argument + " needs a value, and " + q(e.value) +
               " looks like an option; give a value that begins with \"-\" as --" +
               e.argument.substr(2, e.argument.find(' ') - 2) + "=VALUE";
    case value_for_flag:
        return e.argument + " takes no value, but " + q(e.value) + " was given";
    case repeated:
        return e.argument + " was given more than once";
    case missing_required:
        return "required but missing: " + e.argument;
    case empty_path:
        return e.argument + " must not be an empty path";
    case not_utf8:
        return e.argument + " must be UTF-8 text, but " + q(e.value) + " is not";
    case not_a_number:
        return q(e.value) + " is not a valid value for " + e.argument +
               ": expected decimal digits, at most 18446744073709551615";
    case not_a_value:
        return q(e.value) + " is not a valid value for " + e.argument +
               "; possible values: " + value_words(e.values, ", ");
    }
    std::unreachable();
}

std::variant<Cli, Stop> parse(std::span<const std::string> args, std::size_t width) {
    const Definition& def = definition();
    if (args.empty()) {
        // The same page that -h prints, but as a failure: no command was given.
        return Stop{.status = 2, .to_stderr = true, .text = help_page(def, nullptr, HelpForm::short_form, width)};
    }
    const std::string& first = args[0];
    // These are exact matches on the whole token; a cluster such as "-hV" falls through to the
    // error for an option before the subcommand.
    if (first == "-h") return Stop{.text = help_page(def, nullptr, HelpForm::short_form, width)};
    if (first == "--help") return Stop{.text = help_page(def, nullptr, HelpForm::long_form, width)};
    if (first == "-V" || first == "--version") {
        return Stop{.text = std::string(def.name) + " " + std::string(def.version) + "\n"};
    }
    // A lone "-" is let through and ends as an unknown subcommand.
    if (first.starts_with('-') && first != "-") {
        return usage_stop(def, nullptr, {.kind = UsageError::Kind::option_before_subcommand, .value = first});
    }
    if (first == HELP_SUBCOMMAND) return parse_help(def, args.subspan(1), width);
    // Keeps the index instead of a pointer to the entry, because parse_subcommand also needs it to
    // pick the builder. Names match exactly: "Validate" is unknown.
    for (std::size_t i = 0; i < def.subcommands.size(); ++i) {
        if (def.subcommands[i].name == first) return parse_subcommand(def, i, args.subspan(1), width);
    }
    return usage_stop(def, nullptr, {.kind = UsageError::Kind::unknown_subcommand, .value = first});
}

}  // namespace belvarn_cli
