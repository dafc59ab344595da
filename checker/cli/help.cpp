/*
 * Turns the command-line definition into help text. Each argument or subcommand becomes an
 * `Entry`, and `append_section` sets a list of entries under a title, side by side or stacked.
 * `head` opens a page with the about text and the usage line. Help texts are built without regard
 * to width, with line feeds where a paragraph or list item must start, and `wrap` breaks them only
 * when they are appended. No state is kept between calls, so a page depends on the definition, the
 * subcommand, the form and the width alone.
 */
#include "cli/help.hpp"

#include "core/text/text.hpp"

#include <algorithm>
#include <vector>

namespace belvarn_cli {
namespace {

using belvarn::text::scalar_count;

// Two-column lists fall back to help below the argument when the help column would
// be narrower than this.
constexpr std::size_t min_help_column = 24;
// Where help stands below its argument in long help and in narrow lists.
constexpr std::size_t next_line_indent = 10;

// One row of a section. `spec` is printed as it stands and never wrapped, so it must be short;
// `help` may hold line feeds, which `wrap` turns into indented lines.
struct Entry {
    std::string spec;
    std::string help;
};

// The bracketed notes follow the help on the same line, default first. To `wrap` they are ordinary
// words, so a break can fall inside the brackets, as between `[default:` and its number.
std::string short_help(const Arg& a) {
    std::string out(a.help);
    if (!a.default_text.empty()) out += " [default: " + std::string(a.default_text) + "]";
    if (a.type == Type::enumeration) out += " [possible values: " + value_words(a.values, ", ") + "]";
    return out;
}

// Takes the short help when there is no long text. Blank lines part the text, the value list and
// the default, which comes last so that it stands below the list.
std::string long_help(const Arg& a) {
    std::string out(a.long_help.empty() ? a.help : a.long_help);
    if (a.type == Type::enumeration) {
        out += "\n\nPossible values:";
        for (const EnumValue& v : a.values) {
            out += "\n- ";
            out += v.word;
            if (!v.help.empty()) out += ": " + std::string(v.help);
        }
    }
    if (!a.default_text.empty()) out += "\n\n[default: " + std::string(a.default_text) + "]";
    return out;
}

void append_spaces(std::string& out, std::size_t n) { out.append(n, ' '); }

// Help beside its argument, in a column after the widest argument.
void append_two_columns(std::string& out, const std::vector<Entry>& entries, std::size_t width) {
    // The column is two spaces of margin, the widest spec and two spaces of gap. With a widest
    // spec of 30 the help starts at column 34, so the list needs a width of at least 34 + 24 = 58
    // to stay side by side; the choice holds for the whole list.
    std::size_t widest = 0;
    for (const Entry& e : entries) widest = std::max(widest, scalar_count(e.spec));
    const std::size_t column = 2 + widest + 2;
    const bool beside = column + min_help_column <= width;
    for (const Entry& e : entries) {
        append_spaces(out, 2);
        out += e.spec;
        if (beside) {
            // The margin and the spec are already written, so this pads the remainder: two spaces
            // after the widest spec, more after shorter ones. It cannot go below zero, as `column`
            // comes from the maximum.
            append_spaces(out, column - 2 - scalar_count(e.spec));
            out += wrap(e.help, column, width);
        } else {
            out += '\n';
            append_spaces(out, next_line_indent);
            out += wrap(e.help, next_line_indent, width);
        }
        out += '\n';
    }
}

// Help below its argument, entries apart by an empty line.
void append_next_lines(std::string& out, const std::vector<Entry>& entries, std::size_t width) {
    bool first = true;
    for (const Entry& e : entries) {
        if (!first) out += '\n';
        first = false;
        append_spaces(out, 2);
        out += e.spec;
        out += '\n';
        append_spaces(out, next_line_indent);
        out += wrap(e.help, next_line_indent, width);
        out += '\n';
    }
}

void append_section(std::string& out, std::string_view title, const std::vector<Entry>& entries,
                    HelpForm form, std::size_t width) {
    // Without entries even the title is left out, so a subcommand without positionals has no
    // `Arguments:` heading. Otherwise the leading line feed makes the empty line after the block
    // before, which has already ended its own last line.
    if (entries.empty()) return;
    out += '\n';
    out += title;
    out += ":\n";
    if (form == HelpForm::long_form) append_next_lines(out, entries, width);
    else append_two_columns(out, entries, width);
}

std::string head(std::string_view about, std::string_view usage_line, std::size_t width) {
    std::string out = wrap(about, 0, width);
    out += "\n\nUsage: ";
    // Seven columns are taken by the label, so continuation lines of a long usage line start under
    // the command name.
    out += wrap(usage_line, std::string_view("Usage: ").size(), width);
    out += '\n';
    return out;
}

}  // namespace

std::string wrap(std::string_view text, std::size_t indent, std::size_t width) {
    // Columns left for text on each line. When the indent uses up the whole width, 1 keeps the
    // subtraction from wrapping round, and each word then gets a line of its own.
    const std::size_t room = width > indent ? width - indent : 1;
    std::string out;
    bool first_line = true;
    while (true) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!first_line) {
            out += '\n';
            if (!line.empty()) append_spaces(out, indent);
        }
        first_line = false;
        // an indented line (an example) keeps its indent, also on its continuation lines
        const std::size_t lead = std::min(line.find_first_not_of(' '), line.size());
        out += line.substr(0, lead);
        // `used` counts from the indent, not from the left edge, to match `room`; the line's own
        // leading spaces count as used.
        std::size_t used = lead;
        std::string_view rest = line.substr(lead);
        bool line_start = true;
        while (!rest.empty()) {
            const std::size_t gap = std::min(rest.find_first_not_of(' '), rest.size());
            const std::string_view spaces = rest.substr(0, gap);
            rest.remove_prefix(gap);
            const std::string_view word = rest.substr(0, std::min(rest.find(' '), rest.size()));
            rest.remove_prefix(word.size());
            if (word.empty()) break;  // trailing spaces
            const std::size_t w = scalar_count(word);
            // The first word is placed without a width check. Otherwise a word longer than `room`
            // could never be placed.
            if (line_start) {
                out += word;
                used += w;
                line_start = false;
            } else if (used + spaces.size() + w <= room) {
                out += spaces;
                out += word;
                used += spaces.size() + w;
            } else {
                out += '\n';
                // The spaces before the word are dropped at a break, and the new line repeats both
                // the indent and the line's own lead.
                append_spaces(out, indent + lead);
                out += word;
                used = lead + w;
            }
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

std::string value_words(std::span<const EnumValue> values, std::string_view separator) {
    std::string out;
    for (const EnumValue& v : values) {
        if (!out.empty()) out += separator;
        out += v.word;
    }
    return out;
}

std::string display(const Arg& a) {
    if (is_positional(a)) {
        std::string out = "<" + std::string(a.value_name) + ">";
        if (a.occurs == Occurs::one_or_more) out += "...";
        return out;
    }
    std::string out = "--" + std::string(a.long_name);
    if (a.type != Type::flag) out += " <" + std::string(a.value_name) + ">";
    return out;
}

std::string spec_column(const Arg& a) {
    if (is_positional(a)) return display(a);
    // Four spaces stand in for `-r, `, so long names line up whether or not there is a short one.
    std::string out = a.short_name != '\0' ? std::string{'-', a.short_name} + ", " : "    ";
    return out + display(a);
}

std::string usage(const Definition& def, const Subcommand* sub) {
    std::string out(def.name);
    if (sub == nullptr) return out + " <COMMAND>";
    out += ' ';
    out += sub->name;
    // Looks at declared arguments only. The built-in `-h` is not among them, so a subcommand
    // without optional options shows no `[OPTIONS]`.
    const bool optional_options = std::ranges::any_of(
        sub->args, [](const Arg& a) { return !is_positional(a) && !a.required; });
    if (optional_options) out += " [OPTIONS]";
    // Required options are spelled out, since `[OPTIONS]` would hide that the command fails
    // without them. They come before the positionals, wherever they are declared.
    for (const Arg& a : sub->args) {
        if (!is_positional(a) && a.required) out += " " + display(a);
    }
    for (const Arg& a : sub->args) {
        if (!is_positional(a)) continue;
        out += ' ';
        out += a.required ? display(a) : "[" + std::string(a.value_name) + "]";
    }
    return out;
}

std::string help_page(const Definition& def, const Subcommand* sub, HelpForm form,
                      std::size_t width) {
    if (sub == nullptr) {
        // the top level has no long texts: both forms are one page
        std::string out = head(def.about, usage(def, nullptr), width);
        std::vector<Entry> commands;
        for (const Subcommand& s : def.subcommands) commands.push_back({std::string(s.name), std::string(s.about)});
        commands.push_back({std::string(HELP_SUBCOMMAND), std::string(HELP_SUBCOMMAND_ABOUT)});
        append_section(out, "Commands", commands, HelpForm::short_form, width);
        append_section(out, "Options", {{"-h, --help", std::string(HELP_OPTION_HELP)},
                                        {"-V, --version", std::string(VERSION_OPTION_HELP)}},
                       HelpForm::short_form, width);
        return out;
    }
    const bool long_form = form == HelpForm::long_form;
    std::string out = head(long_form && !sub->long_about.empty() ? sub->long_about : sub->about,
                           usage(def, sub), width);
    std::vector<Entry> arguments;
    std::vector<Entry> options;
    for (const Arg& a : sub->args) {
        // Declaration order is kept within each of the two lists, so reordering the definition
        // reorders the page.
        Entry e{spec_column(a), long_form ? long_help(a) : short_help(a)};
        (is_positional(a) ? arguments : options).push_back(std::move(e));
    }
    // Added after the declared options so that it closes the list. It also means the options
    // section is never empty.
    options.push_back({"-h, --help", std::string(HELP_OPTION_HELP)});
    append_section(out, "Arguments", arguments, form, width);
    append_section(out, "Options", options, form, width);
    return out;
}

std::string help_page_of_help(const Definition& def, std::size_t width) {
    std::string out = head(HELP_SUBCOMMAND_ABOUT, std::string(def.name) + " help [COMMAND]", width);
    append_section(out, "Arguments", {{"[COMMAND]", "The subcommand whose help to print"}},
                   HelpForm::short_form, width);
    return out;
}

}  // namespace belvarn_cli
