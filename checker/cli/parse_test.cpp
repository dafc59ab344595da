/*
 * Exercises the parser through its public entry point, with whole argument lists in and a Command
 * or Stop out. Most tests are tables of cases run by one loop, which traces the arguments so that
 * a failure shows its row. Accepted lines are checked field by field, refused ones by their exact
 * message, and help pages by how they begin. One test ties the order of the subcommand table to
 * the Command alternatives, and the last checks the word lookups without parsing.
 */
#include "cli/parse.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace belvarn_cli {
namespace {

// Taking a vector lets the tests pass brace lists, which a span parameter would not accept here.
// The vector lives until parse returns, and the width stays at its default.
std::variant<Cli, Stop> parse_args(std::vector<std::string> args) { return parse(args); }

// The brackets keep empty arguments visible in a trace: {"validate", ""} becomes "[validate][]".
std::string joined(const std::vector<std::string>& args) {
    std::string out;
    for (const auto& a : args) out += "[" + a + "]";
    return out;
}

// The first line of a usage error, the message itself.
std::string message_of(const Stop& s) { return s.text.substr(0, s.text.find('\n')); }

TEST(Parse, SubcommandsAreTheCommandAlternativesInDeclarationOrder) {
    // Each row gives just the required arguments of one subcommand, and the row number is the
    // index expected in both the table and the variant. A new subcommand needs its row at the
    // matching place.
    const std::vector<std::vector<std::string>> minimal{
        {"validate", "a.xml"},          {"convert", "--to", "cii", "a.xml"},
        {"extract", "a.pdf"},           {"embed", "a.pdf", "a.xml", "-o", "b.pdf"},
        {"diff", "a.xml", "b.xml"},     {"inspect", "a.xml"},
        {"explain", "BR-CO-14"},        {"profiles"},
        {"categories", "S"},            {"rules"},
        {"generate", "zsh"},
    };
    const Definition& def = definition();
    // Both sizes are asserted before the loop because it indexes the table with the row number; a
    // shorter table would be read past its end.
    ASSERT_EQ(def.subcommands.size(), minimal.size());
    ASSERT_EQ(std::variant_size_v<Command>, minimal.size());
    for (std::size_t i = 0; i < minimal.size(); ++i) {
        SCOPED_TRACE(joined(minimal[i]));
        EXPECT_EQ(def.subcommands[i].name, minimal[i][0]);
        const auto got = parse_args(minimal[i]);
        // The streamed message is evaluated only when the assertion fails, so std::get<Stop> is
        // not called on a result that holds a Cli.
        ASSERT_TRUE(std::holds_alternative<Cli>(got)) << std::get<Stop>(got).text;
        // The name check above covers only the table. This one catches a builder that stands at
        // the wrong place, which would still compile because the builders share a signature.
        EXPECT_EQ(std::get<Cli>(got).command.index(), i);
    }
}

TEST(Parse, FillsDefaultsWhereNothingIsGiven) {
    // If the line were refused, std::get would throw and the test would fail with that exception
    // instead of a comparison.
    const auto v = std::get<command::Validate>(std::get<Cli>(parse_args({"validate", "a.xml"})).command);
    EXPECT_EQ(v.paths, std::vector<std::filesystem::path>{"a.xml"});
    // No default text exists for this option, so nothing given leaves it unset rather than empty.
    EXPECT_FALSE(v.require);
    EXPECT_TRUE(v.relevel.empty());
    EXPECT_TRUE(v.without.empty());
    EXPECT_EQ(v.format, Format::text);
    EXPECT_FALSE(v.strict);
    EXPECT_FALSE(v.quiet);
    const Limits limits = to_limits(v.limits);
    // The bounds are 64 MiB and 128 MiB written out as bytes. They come from the default texts in
    // the definition by way of Matches::number, so this also shows that those texts parse.
    EXPECT_EQ(limits.max_stream_bytes, 67108864U);
    EXPECT_EQ(limits.max_total_bytes, 134217728U);
    EXPECT_EQ(limits.max_objects, 10000U);

    const auto e = std::get<command::Embed>(
        std::get<Cli>(parse_args({"embed", "a.pdf", "a.xml", "-o", "b.pdf"})).command);
    // The default word goes through the same from_word conversion as a word typed by the user.
    EXPECT_EQ(e.relationship, RelationshipArg::alternative);
    EXPECT_FALSE(e.profile);
    const auto x = std::get<command::Extract>(std::get<Cli>(parse_args({"extract", "a.pdf"})).command);
    EXPECT_FALSE(x.output);  // standard output
    // extract shares limit_args with validate, so one bound is enough to show that its table
    // carries the options too.
    EXPECT_EQ(x.limits.max_objects, 10000U);
    const auto r = std::get<command::Rules>(std::get<Cli>(parse_args({"rules"})).command);
    EXPECT_EQ(r.format, CatalogueFormat::text);
    EXPECT_FALSE(r.profile);
    EXPECT_FALSE(r.term);
}

TEST(Parse, ReadsValuesInEveryForm) {
    // check receives the whole Command and picks the alternative itself, so a line that parsed
    // into the wrong subcommand makes std::get throw.
    struct Case {
        std::vector<std::string> args;
        std::function<void(const Command&)> check;
    };
    const Case cases[] = {
        {{"validate", "b.xml", "-", "a.xml"},
         [](const Command& c) {  // order kept, "-" is a path like any other
             // The expected vector stands in parentheses because the preprocessor would otherwise
             // split the macro's arguments at the commas between the braces.
             EXPECT_EQ(std::get<command::Validate>(c).paths,
                       (std::vector<std::filesystem::path>{"b.xml", "-", "a.xml"}));
         }},
        {{"validate", "--relevel", "BR-CO-14=warning", "a.xml", "--relevel=BR-CO-15=fatal"},
         [](const Command& c) {
             // Covers a repeatable option on both sides of a positional, in the separate and the
             // inline form. The value keeps its own '=' because only the first one in
             // "--relevel=BR-CO-15=fatal" is a separator.
             EXPECT_EQ(std::get<command::Validate>(c).relevel,
                       (std::vector<std::string>{"BR-CO-14=warning", "BR-CO-15=fatal"}));
         }},
        {{"validate", "--without", "BR-01,BR-02", "a.xml"},
         [](const Command& c) {  // never split at commas
             EXPECT_EQ(std::get<command::Validate>(c).without, std::vector<std::string>{"BR-01,BR-02"});
         }},
        {{"validate", "--max-objects", "+10", "--max-stream-bytes=18446744073709551615", "a.xml"},
         [](const Command& c) {
             const auto& v = std::get<command::Validate>(c);
             // The leading plus is accepted and dropped.
             EXPECT_EQ(v.limits.max_objects, 10U);
             // The largest number that fits; one more is refused in the table of errors further
             // down, so the two cases enclose the overflow check.
             EXPECT_EQ(v.limits.max_stream_bytes, 18446744073709551615U);
             // Setting two of the bounds leaves the third at its default.
             EXPECT_EQ(v.limits.max_total_bytes, 134217728U);
         }},
        {{"validate", "-qr", "xrechnung", "--strict", "--format", "svrl", "a.xml"},
         [](const Command& c) {
             const auto& v = std::get<command::Validate>(c);
             // In "-qr" the flag q is followed by r, which ends the token and so takes the next
             // argument, "xrechnung", as its value.
             EXPECT_TRUE(v.quiet);
             EXPECT_TRUE(v.strict);
             // Comparing the optional directly with the text also fails when it is unset, so no
             // separate test for presence is needed.
             EXPECT_EQ(v.require, "xrechnung");
             EXPECT_EQ(v.format, Format::svrl);
         }},
        {{"validate", "-rpeppol", "a.xml"},
         [](const Command& c) { EXPECT_EQ(std::get<command::Validate>(c).require, "peppol"); }},
        {{"validate", "-r=peppol", "a.xml"},
         [](const Command& c) { EXPECT_EQ(std::get<command::Validate>(c).require, "peppol"); }},
        {{"validate", "--require", "", "a.xml"},  // an empty text is a text
         [](const Command& c) { EXPECT_EQ(std::get<command::Validate>(c).require, ""); }},
        {{"validate", "--", "-x.xml", "--format"},
         [](const Command& c) {
             // After "--" even the name of a real option is taken as a path.
             EXPECT_EQ(std::get<command::Validate>(c).paths,
                       (std::vector<std::filesystem::path>{"-x.xml", "--format"}));
         }},
        {{"validate", "bad\xff.xml"},  // paths are bytes, not text
         [](const Command& c) {
             // native() gives the stored string without conversion, so the comparison is byte for
             // byte. The same byte in a text argument such as --require is refused.
             EXPECT_EQ(std::get<command::Validate>(c).paths.front().native(), "bad\xff.xml");
         }},
        {{"convert", "--to", "ubl", "--allow-loss", "-o", "out.xml", "in.xml"},
         [](const Command& c) {
             const auto& v = std::get<command::Convert>(c);
             EXPECT_EQ(v.to, TargetSyntax::ubl);
             EXPECT_TRUE(v.allow_loss);
             // Wrapped in a path so that the optional is compared with a value of its own type.
             EXPECT_EQ(v.output, std::filesystem::path("out.xml"));
             EXPECT_EQ(v.path, "in.xml");
         }},
        {{"embed", "--relationship", "source", "r.pdf", "-", "--output", "o.pdf", "-p", "en16931"},
         [](const Command& c) {
             // Options stand before, between and after the positionals here. They do not disturb
             // the filling order: "r.pdf" is the first plain value and "-" the second.
             const auto& v = std::get<command::Embed>(c);
             EXPECT_EQ(v.relationship, RelationshipArg::source);
             EXPECT_EQ(v.pdf, "r.pdf");
             EXPECT_EQ(v.invoice, "-");
             EXPECT_EQ(v.output, "o.pdf");
             EXPECT_EQ(v.profile, "en16931");
         }},
        {{"diff", "--format", "svrl", "l.xml", "r.xml"},
         [](const Command& c) {  // refused later, by the subcommand
             const auto& v = std::get<command::Diff>(c);
             EXPECT_EQ(v.format, Format::svrl);
             EXPECT_EQ(v.left, "l.xml");
             EXPECT_EQ(v.right, "r.xml");
         }},
        {{"inspect", "--format=svrl", "a.xml", "b.xml"},
         [](const Command& c) { EXPECT_EQ(std::get<command::Inspect>(c).format, Format::svrl); }},
        {{"explain", "br-co-14"},
         [](const Command& c) { EXPECT_EQ(std::get<command::Explain>(c).rule, "br-co-14"); }},
        {{"categories", "S", "s", "O"},
         [](const Command& c) {  // any text: the subcommand checks the codes
             EXPECT_EQ(std::get<command::Categories>(c).codes, (std::vector<std::string>{"S", "s", "O"}));
         }},
        {{"rules", "--term", "BT-117", "-p", "xrechnung", "--format", "json"},
         [](const Command& c) {
             // A line made of options alone, since rules needs no positional; long and short forms
             // are mixed.
             const auto& v = std::get<command::Rules>(c);
             EXPECT_EQ(v.term, "BT-117");
             EXPECT_EQ(v.profile, "xrechnung");
             EXPECT_EQ(v.format, CatalogueFormat::json);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const auto got = parse_args(c.args);
        // A failed assertion leaves the whole test function, so the cases after it are not run;
        // the trace names the row that stopped it.
        ASSERT_TRUE(std::holds_alternative<Cli>(got)) << std::get<Stop>(got).text;
        c.check(std::get<Cli>(got).command);
    }
}

TEST(Parse, EveryGenerateWordIsAccepted) {
    // Iterates over the table itself, so a word added there is covered without a change here.
    for (const EnumValue& v : GENERATE_VALUES) {
        SCOPED_TRACE(v.word);
        const auto got = parse_args({"generate", std::string(v.word)});
        ASSERT_TRUE(std::holds_alternative<Cli>(got));
        // A round trip from word to enumerator and back: two words mapped to the same enumerator
        // would fail for at least one of them.
        EXPECT_EQ(word(std::get<command::Generate>(std::get<Cli>(got).command).what), v.word);
    }
}

// Besides single faults, some rows fix which fault is reported when a line has several. "--format
// SVRL --help" reports the bad word because it comes first, and a bare "embed" lists its missing
// option before the positionals.
TEST(Parse, UsageErrorsNameTheFault) {
    struct Case {
        std::vector<std::string> args;
        std::string_view message;
    };
    // Messages are compared in full, so a change of wording in to_string, or of an argument's
    // displayed form in the definition, has to be repeated here.
    const Case cases[] = {
        {{"--format", "json", "validate"}, R"(belvarn: unexpected option "--format": the subcommand comes first)"},
        {{"valdate", "a.xml"}, R"(belvarn: unknown subcommand "valdate")"},
        {{"Validate", "a.xml"}, R"(belvarn: unknown subcommand "Validate")"},
        {{"validate"}, "belvarn: required but missing: <PATH>..."},
        {{"validate", ""}, "belvarn: <PATH>... must not be an empty path"},
        {{"validate", "--format", "json", "--format", "json", "a.xml"},
         "belvarn: --format <FORMAT> was given more than once"},
        {{"validate", "--strict", "--strict", "a.xml"}, "belvarn: --strict was given more than once"},
        {{"validate", "--format", "SVRL", "a.xml"},
         R"(belvarn: "SVRL" is not a valid value for --format <FORMAT>; possible values: text, json, svrl)"},
        {{"validate", "--max-objects", "1e3", "a.xml"},
         R"(belvarn: "1e3" is not a valid value for --max-objects <COUNT>: expected decimal digits, at most 18446744073709551615)"},
        {{"validate", "--max-objects=", "a.xml"},
         R"(belvarn: "" is not a valid value for --max-objects <COUNT>: expected decimal digits, at most 18446744073709551615)"},
        {{"validate", "--max-objects", "0x10", "a.xml"},
         R"(belvarn: "0x10" is not a valid value for --max-objects <COUNT>: expected decimal digits, at most 18446744073709551615)"},
        {{"validate", "--max-objects", " 10", "a.xml"},
         R"(belvarn: " 10" is not a valid value for --max-objects <COUNT>: expected decimal digits, at most 18446744073709551615)"},
        {{"validate", "--max-total-bytes", "++10", "a.xml"},
         R"(belvarn: "++10" is not a valid value for --max-total-bytes <BYTES>: expected decimal digits, at most 18446744073709551615)"},
        {{"validate", "--max-objects=-1", "a.xml"},
         R"(belvarn: "-1" is not a valid value for --max-objects <COUNT>: expected decimal digits, at most 18446744073709551615)"},
        {{"validate", "--max-stream-bytes", "18446744073709551616", "a.xml"},
         R"(belvarn: "18446744073709551616" is not a valid value for --max-stream-bytes <BYTES>: expected decimal digits, at most 18446744073709551615)"},
        {{"validate", "--max-objects", "-1", "a.xml"},
         R"(belvarn: --max-objects <COUNT> needs a value, and "-1" looks like an option; give a value that begins with "-" as --max-objects=VALUE)"},
        {{"validate", "a.xml", "--relevel"}, "belvarn: --relevel <RULE=LEVEL> needs a value"},
        {{"validate", "--format", "SVRL", "--help"},  // the first fault stops the parse
         R"(belvarn: "SVRL" is not a valid value for --format <FORMAT>; possible values: text, json, svrl)"},
        {{"validate", "--strict=yes", "a.xml"}, R"(belvarn: --strict takes no value, but "yes" was given)"},
        {{"validate", "-q=yes", "a.xml"}, R"(belvarn: --quiet takes no value, but "yes" was given)"},
        {{"validate", "-qq", "a.xml"}, "belvarn: --quiet was given more than once"},
        {{"validate", "--require", "a", "-r", "b", "a.xml"}, "belvarn: --require <PROFILE> was given more than once"},
        {{"validate", "--version", "a.xml"}, R"(belvarn: unknown option "--version")"},
        {{"validate", "-V", "a.xml"}, R"(belvarn: unknown option "-V")"},
        {{"validate", "-qx", "a.xml"}, R"(belvarn: unknown option "-x")"},
        {{"validate", "-qé", "a.xml"}, R"(belvarn: unknown option "-é")"},
        {{"validate", "-x", "a.xml"}, R"(belvarn: unknown option "-x")"},
        {{"validate", "--frmat", "json", "a.xml"}, R"(belvarn: unknown option "--frmat")"},
        {{"validate", "--require", "bad\xff", "a.xml"},
         "belvarn: --require <PROFILE> must be UTF-8 text, but \"bad\xEF\xBF\xBD\" is not"},
        {{"convert", "a.xml"}, "belvarn: required but missing: --to <SYNTAX>"},
        {{"convert", "--to", "xml", "a.xml"},
         R"(belvarn: "xml" is not a valid value for --to <SYNTAX>; possible values: ubl, cii)"},
        {{"convert", "--to", "cii", "a.xml", "b.xml"}, R"(belvarn: unexpected argument "b.xml")"},
        {{"embed", "a.pdf", "a.xml"}, "belvarn: required but missing: --output <PATH>"},
        {{"embed"}, "belvarn: required but missing: --output <PATH>, <PDF>, <INVOICE>"},
        {{"embed", "a.pdf", "a.xml", "-o", ""}, "belvarn: --output <PATH> must not be an empty path"},
        {{"embed", "a.pdf", "a.xml", "-o", "b.pdf", "--relationship", "Source"},
         R"(belvarn: "Source" is not a valid value for --relationship <RELATIONSHIP>; possible values: alternative, source)"},
        {{"generate"}, "belvarn: required but missing: <WHAT>"},
        {{"generate", "bash5"},
         R"(belvarn: "bash5" is not a valid value for <WHAT>; possible values: bash, zsh, fish, powershell, elvish, man)"},
        {{"generate", "BASH"},
         R"(belvarn: "BASH" is not a valid value for <WHAT>; possible values: bash, zsh, fish, powershell, elvish, man)"},
        {{"profiles", "extra"}, R"(belvarn: unexpected argument "extra")"},
        {{"explain", "a", "b"}, R"(belvarn: unexpected argument "b")"},
        {{"help", "nothing"}, R"(belvarn: unknown subcommand "nothing")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const auto got = parse_args(c.args);
        // Asserted rather than expected, because the std::get below would throw on a line that was
        // accepted.
        ASSERT_TRUE(std::holds_alternative<Stop>(got));
        const Stop& s = std::get<Stop>(got);
        EXPECT_EQ(s.status, 2);
        EXPECT_TRUE(s.to_stderr);
        // Only the first line is compared; the usage that follows differs by subcommand and is
        // checked in full by the next test.
        EXPECT_EQ(message_of(s), c.message);
    }
}

TEST(Parse, UsageErrorsEndWithTheUsageOfTheirCommand) {
    const Stop s = std::get<Stop>(parse_args({"convert", "a.xml"}));
    // Pins the whole layout once, blank lines included. The required --to appears by name in the
    // usage line, outside [OPTIONS].
    EXPECT_EQ(s.text,
              "belvarn: required but missing: --to <SYNTAX>\n"
              "\n"
              "Usage: belvarn convert [OPTIONS] --to <SYNTAX> <PATH>\n"
              "\n"
              "For more information, try '--help'.\n");
}

TEST(Parse, HelpAndVersionStopWithStatusZeroOnStandardOutput) {
    struct Case {
        std::vector<std::string> args;
        std::string_view starts_with;
    };
    // Only the beginnings are compared, but far enough to tell the two forms apart: after the
    // summary of validate the short page goes on with "Usage", the long one with a full stop and
    // "Reads". "help validate" must give the long one.
    const Case cases[] = {
        {{"--version"}, "belvarn 0.10.1\n"},
        {{"-V"}, "belvarn 0.10.1\n"},
        {{"-h"}, "Validate, convert, compare and inspect European e-invoices (EN 16931)\n"},
        {{"--help"}, "Validate, convert, compare and inspect European e-invoices (EN 16931)\n"},
        {{"help"}, "Validate, convert, compare and inspect European e-invoices (EN 16931)\n"},
        {{"validate", "-h"}, "Receive one or more documents: validate and decide\n\nUsage"},
        {{"validate", "--help"}, "Receive one or more documents: validate and decide.\n\nReads"},
        {{"help", "validate"}, "Receive one or more documents: validate and decide.\n\nReads"},
        // help comes before the check of required arguments
        {{"convert", "--help"}, "Convert a document to the other syntax.\n"},
        {{"embed", "-h"}, "Embed an invoice into a PDF/A-3 file: a ZUGFeRD / Factur-X hybrid.\n\nUsage"},
        {{"generate", "-h"}, "Print a shell completion script, or the man page.\n\nUsage"},
        {{"validate", "a.xml", "-h"}, "Receive one or more documents: validate and decide\n\nUsage"},
        {{"help", "help"}, "Print this message or the help of the given subcommand\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const auto got = parse_args(c.args);
        ASSERT_TRUE(std::holds_alternative<Stop>(got));
        const Stop& s = std::get<Stop>(got);
        EXPECT_EQ(s.status, 0);
        // Help that was asked for is a success and goes to standard output, unlike the same page
        // shown when no arguments are given.
        EXPECT_FALSE(s.to_stderr);
        EXPECT_TRUE(s.text.starts_with(c.starts_with)) << s.text;
    }
    // The table above would accept text after the version; this comparison shows that the line is
    // the entire output.
    EXPECT_EQ(std::get<Stop>(parse_args({"--version"})).text, "belvarn 0.10.1\n");
}

TEST(Parse, NoArgumentsShowTheShortHelpOnStandardErrorWithStatusTwo) {
    const Stop s = std::get<Stop>(parse_args({}));
    EXPECT_EQ(s.status, 2);
    EXPECT_TRUE(s.to_stderr);
    // The page equals the one for -h to the last byte, so only the status and the stream tell the
    // two situations apart.
    EXPECT_EQ(s.text, std::get<Stop>(parse_args({"-h"})).text);
}

TEST(ValueEnumerations, WordsHelpsAndLookups) {
    EXPECT_EQ(word(Format::svrl), "svrl");
    EXPECT_EQ(help(Format::text), "For a person");
    EXPECT_EQ(from_word<Format>("json"), Format::json);
    // Lookups are case-sensitive, which is why "--format SVRL" is refused on the command line.
    EXPECT_EQ(from_word<Format>("JSON"), std::nullopt);
    // The word is valid for Format but not for CatalogueFormat: each enumeration has its own list,
    // so rules does not accept what validate does.
    EXPECT_EQ(from_word<CatalogueFormat>("svrl"), std::nullopt);
    EXPECT_EQ(from_word<TargetSyntax>("cii"), TargetSyntax::cii);
    EXPECT_EQ(help(TargetSyntax::cii), "UN/CEFACT Cross Industry Invoice D16B");
    EXPECT_EQ(from_word<RelationshipArg>("source"), RelationshipArg::source);
    EXPECT_EQ(help(Generate::bash), "");
    EXPECT_EQ(help(Generate::man), "A `man(1)` page for the top-level command");
    EXPECT_EQ(from_word<Generate>("powershell"), Generate::powershell);
}

}  // namespace
}  // namespace belvarn_cli
