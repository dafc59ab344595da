/*
 * Checks help output in two ways: whole pages against literal text, and rules that must hold for
 * every subcommand in the definition. The literal pages go through `parse`, so they also cover how
 * `-h`, `--help` and `help` choose a form, while the rule tests call `help_page` directly at
 * chosen widths. `wrap` and `usage` have tables of small cases of their own. A changed text in the
 * definition therefore needs the same change in the literals here, spaces and line breaks
 * included.
 */
#include "cli/help.hpp"

#include "cli/parse.hpp"
#include "core/text/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace belvarn_cli {
namespace {

// For arguments that end in printed text instead of a command to run. `std::get` throws if parsing
// gives anything but a `Stop`, which fails the test. The program name is not part of `args`.
std::string stop_text(std::vector<std::string> args, std::size_t width = max_help_width) {
    return std::get<Stop>(parse(args, width)).text;
}

// The pages as a person sees them at the widest, 100 columns.
constexpr std::string_view TOP_HELP = R"(Validate, convert, compare and inspect European e-invoices (EN 16931)

Usage: belvarn <COMMAND>

Commands:
  validate    Receive one or more documents: validate and decide
  convert     Convert a document to the other syntax
  extract     Extract the XML payload from a ZUGFeRD / Factur-X PDF
  embed       Embed an invoice into a PDF/A-3 file: a ZUGFeRD / Factur-X hybrid.
  diff        Compare two documents as invoices, not as XML
  inspect     Say what a document is, without validating it
  explain     Look a business rule up by id — `BR-CO-14`, `br-co-14`, `BR-CO-3`
  profiles    List the profiles this build can validate against
  categories  May these VAT categories share one invoice? Answered before you build it
  rules       Print the whole rule catalogue — every id, severity, provenance and text
  generate    Print a shell completion script, or the man page.
  help        Print this message or the help of the given subcommand

Options:
  -h, --help     Print help
  -V, --version  Print version
)";

// The widest spec, `--max-stream-bytes <BYTES>` with its four leading spaces, takes 30 columns, so
// help starts at 34 and has 66 left. The `--format` text fits with 64. The `--max-stream-bytes`
// text reaches 58 with `[default:`, and the number would make it 68, so it moves to the next line.
constexpr std::string_view VALIDATE_SHORT_HELP = R"(Receive one or more documents: validate and decide

Usage: belvarn validate [OPTIONS] <PATH>...

Arguments:
  <PATH>...  Documents to validate. `-` reads standard input

Options:
  -r, --require <PROFILE>         The profile you require, by name from `belvarn profiles` or BT-24
      --relevel <RULE=LEVEL>      Report a rule at another severity:
                                  `RULE=fatal|warning|information`. Repeatable
      --without <RULE>            Skip a rule, by any of its spellings. Repeatable
      --format <FORMAT>           Output shape [default: text] [possible values: text, json, svrl]
      --strict                    Fail an accepted document that reports anything at all — a
                                  warning, an unmapped element
      --max-stream-bytes <BYTES>  The most bytes any one PDF stream may inflate to [default:
                                  67108864]
      --max-total-bytes <BYTES>   The most bytes one PDF may inflate in all [default: 134217728]
      --max-objects <COUNT>       The most PDF objects one walk may visit [default: 10000]
  -q, --quiet                     Print nothing; use the exit code
  -h, --help                      Print help
)";

// Help stands at indent 10, which leaves 90 columns. The empty lines inside an entry come from the
// text itself and those between entries from the layout; both must stay free of spaces for the
// comparison to hold.
constexpr std::string_view VALIDATE_LONG_HELP = R"(Receive one or more documents: validate and decide.

Reads UBL, CII and ZUGFeRD/Factur-X PDFs, checks each under the profile its own BT-24 declares and,
with `--require`, under the profile you require, and recommends accept, reject or undefined.

Usage: belvarn validate [OPTIONS] <PATH>...

Arguments:
  <PATH>...
          Documents to validate. `-` reads standard input

Options:
  -r, --require <PROFILE>
          The profile you require, by name from `belvarn profiles` or BT-24.

          Adds a second check beside the declared profile (BT-24); a German public buyer requires
          `xrechnung`.

      --relevel <RULE=LEVEL>
          Report a rule at another severity: `RULE=fatal|warning|information`. Repeatable.

          A receiver's deviation, like KoSIT's `customLevel`. Recorded on the report; the run cannot
          produce a proof.

      --without <RULE>
          Skip a rule, by any of its spellings. Repeatable.

          Recorded on the report as not checked; the run cannot produce a proof.

      --format <FORMAT>
          Output shape

          Possible values:
          - text: For a person
          - json: The interchange shape, `belvarn-report/4` — see `belvarn::report`
          - svrl: What every Schematron tool in this field speaks

          [default: text]

      --strict
          Fail an accepted document that reports anything at all — a warning, an unmapped element.

          Off by default: authorities accept documents with warnings.

      --max-stream-bytes <BYTES>
          The most bytes any one PDF stream may inflate to

          [default: 67108864]

      --max-total-bytes <BYTES>
          The most bytes one PDF may inflate in all

          [default: 134217728]

      --max-objects <COUNT>
          The most PDF objects one walk may visit

          [default: 10000]

  -q, --quiet
          Print nothing; use the exit code

  -h, --help
          Print help
)";

// `help validate` must give the same page as `validate --help`, the long one; only `-h` gives the
// short form.
TEST(Help, PagesAtTheWidestWidth) {
    EXPECT_EQ(stop_text({"-h"}), TOP_HELP);
    EXPECT_EQ(stop_text({"--help"}), TOP_HELP);  // the top level has no long texts
    EXPECT_EQ(stop_text({"help"}), TOP_HELP);
    EXPECT_EQ(stop_text({"validate", "-h"}), VALIDATE_SHORT_HELP);
    EXPECT_EQ(stop_text({"validate", "--help"}), VALIDATE_LONG_HELP);
    EXPECT_EQ(stop_text({"help", "validate"}), VALIDATE_LONG_HELP);
}

TEST(Help, NoLineIsWiderThanTheWidthUnlessOneWordIs) {
    const Definition& def = definition();
    // The widths take in both layouts. At 40, the commands of the top page still fit side by side
    // (14 + 24 = 38), but its options do not (17 + 24 = 41) and are stacked.
    for (const std::size_t width : {100U, 80U, 60U, 40U}) {
        // The top-level page is added once because its content does not depend on the form.
        std::vector<std::string> pages{help_page(def, nullptr, HelpForm::short_form, width)};
        for (const Subcommand& s : def.subcommands) {
            pages.push_back(help_page(def, &s, HelpForm::short_form, width));
            pages.push_back(help_page(def, &s, HelpForm::long_form, width));
        }
        for (const std::string& page : pages) {
            std::size_t start = 0;
            while (start < page.size()) {
                // Relies on every page ending with a line feed. Without one, `end` would be
                // `npos`, `start` would become 0 again and the loop would never finish.
                const std::size_t end = page.find('\n', start);
                const std::string_view line(page.data() + start, end - start);
                start = end + 1;
                SCOPED_TRACE(std::to_string(width) + ": " + std::string(line));
                // The indent is cut off first, so that its spaces do not make a single long word
                // look like several.
                const std::string_view body = line.substr(std::min(line.find_first_not_of(' '), line.size()));
                const bool one_word = body.find(' ') == std::string_view::npos;
                // Specs are not wrapped, so they have to fit by themselves: with the margin of
                // two, a spec with a space between its words may take at most 38 columns to pass
                // at width 40.
                if (!one_word) {
                    EXPECT_LE(belvarn::text::scalar_count(line), width);
                }
                // Catches an indent written on an empty line, and also an entry with empty help,
                // whose padding would be left at the end of the line.
                EXPECT_FALSE(line.ends_with(' '));
            }
        }
    }
}

TEST(Help, LongFormsShowTheTextsWholeAtTheWidestWidth) {
    const Definition& def = definition();
    for (const Subcommand& s : def.subcommands) {
        SCOPED_TRACE(s.name);
        const std::string short_page = help_page(def, &s, HelpForm::short_form, max_help_width);
        const std::string long_page = help_page(def, &s, HelpForm::long_form, max_help_width);
        // Holds only while each about fits on one line at the widest width; a longer one would be
        // broken and no longer match.
        EXPECT_TRUE(short_page.starts_with(std::string(s.about) + "\n\n"));
        // abouts written as lines (examples among them) stand as written
        if (s.name == "embed" || s.name == "categories" || s.name == "generate") {
            EXPECT_TRUE(long_page.starts_with(std::string(s.long_about) + "\n\n")) << long_page;
        }
        for (const Arg& a : s.args) {
            for (const EnumValue& v : a.values) {
                // The closing line feed makes this strict: the value and its help must fill
                // exactly one line, so a help text that wraps fails here.
                const std::string line = "- " + std::string(v.word) + (v.help.empty() ? "" : ": " + std::string(v.help)) + "\n";
                EXPECT_NE(long_page.find(line), std::string::npos) << line;
            }
            if (!a.default_text.empty()) {
                // Looked for in the long page only, where the default is a paragraph of its own.
                // In the short page a break may split it.
                EXPECT_NE(long_page.find("[default: " + std::string(a.default_text) + "]"), std::string::npos);
            }
        }
    }
}

TEST(Help, OptionsOfValidateInDeclarationOrder) {
    const std::string page = stop_text({"validate", "-h"});
    const std::vector<std::string_view> order{"-r, --require", "--relevel", "--without", "--format", "--strict",
                                              "--max-stream-bytes", "--max-total-bytes", "--max-objects",
                                              "-q, --quiet", "-h, --help"};
    std::size_t at = 0;
    // Each search starts where the last option was found, so an option that is present but out of
    // order is reported as missing. `-h, --help` comes last because it is added after the declared
    // options.
    for (const std::string_view option : order) {
        SCOPED_TRACE(option);
        const std::size_t found = page.find(option, at);
        ASSERT_NE(found, std::string::npos);
        at = found;
    }
}

TEST(Help, WrapKeepsLinesSpacesAndExamples) {
    struct Case {
        std::string_view text;
        std::size_t indent;
        std::size_t width;
        std::string_view want;
    };
    // The second and third cases both leave 9 columns: `one two` takes 7 and ` three` would make
    // it 13. They differ only in the continuation indent, as the first line never gets one. In the
    // example case, four spaces and `x` make 5, ` y` makes exactly 7 and still fits, and ` z`
    // would make 9.
    const Case cases[] = {
        {"one two three", 0, 100, "one two three"},
        {"one two three", 0, 9, "one two\nthree"},
        {"one two three", 4, 13, "one two\n    three"},
        {"a\n\nb", 2, 100, "a\n\n  b"},  // an empty line gets no indent
        {"S Z      # ordinary", 0, 100, "S Z      # ordinary"},  // runs of spaces kept
        {"    x y z", 0, 7, "    x y\n    z"},  // an example keeps its indent
        {"abcdefghij k", 0, 4, "abcdefghij\nk"},  // a long word stands whole
        {"— … — …", 0, 3, "— …\n— …"},  // scalars, not bytes
        {"trailing   ", 0, 100, "trailing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wrap(c.text, c.indent, c.width), c.want);
    }
}

TEST(Help, UsageLines) {
    const Definition& def = definition();
    struct Case {
        std::string_view sub;
        std::string_view want;
    };
    // The cases cover each part of the line: `convert` and `embed` have a required option that is
    // spelled out, `categories` has a repeated positional and no options, and `profiles` has no
    // arguments at all, so nothing follows its name.
    const Case cases[] = {
        {"validate", "belvarn validate [OPTIONS] <PATH>..."},
        {"convert", "belvarn convert [OPTIONS] --to <SYNTAX> <PATH>"},
        {"embed", "belvarn embed [OPTIONS] --output <PATH> <PDF> <INVOICE>"},
        {"profiles", "belvarn profiles"},
        {"categories", "belvarn categories <CODE>..."},
        {"generate", "belvarn generate <WHAT>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sub);
        EXPECT_EQ(usage(def, find_subcommand(def, c.sub)), c.want);
    }
    // A null subcommand stands for the top level, whose line has a fixed placeholder in place of
    // arguments.
    EXPECT_EQ(usage(def, nullptr), "belvarn <COMMAND>");
}

}  // namespace
}  // namespace belvarn_cli
