/*
 * Describes the whole command line of `belvarn` as constant data: each subcommand with its
 * arguments, defaults and help texts. Argument tables come first, the subcommand table refers to
 * them, and one definition object ties the result to the program's name and version. Compile-time
 * checks hold the tables together, comparing default texts with the typed limits and help texts,
 * value lists and flags with each other, so a table that breaks these rules does not build. At run
 * time there is no setup and no changing state: callers take the definition by reference and look
 * subcommands up in it by name.
 */
#include "cli/definition.hpp"

namespace belvarn_cli {
namespace {

// Turns decimal text into a number during compilation, so the default texts can be compared with
// typed values. Each digit shifts the earlier ones up by ten: "100" goes 1, 10, 100. The text must
// hold digits only, as nothing else is filtered out, and empty text gives 0.
constexpr std::uint64_t decimal(std::string_view digits) {
    std::uint64_t n = 0;
    for (const char c : digits) n = n * 10 + static_cast<std::uint64_t>(c - '0');
    return n;
}

// The three bounds of hybrid-PDF extraction, placed where a subcommand's table says.
constexpr Arg MAX_STREAM_BYTES{.id = "max_stream_bytes",
                               .long_name = "max-stream-bytes",
                               .value_name = "BYTES",
                               .type = Type::unsigned_integer,
                               .default_text = "67108864",
                               .help = "The most bytes any one PDF stream may inflate to"};
// The default is twice that of a single stream: 2 × 67108864 = 134217728. One PDF can therefore
// hold two streams of the largest default size before this bound is reached.
constexpr Arg MAX_TOTAL_BYTES{.id = "max_total_bytes",
                              .long_name = "max-total-bytes",
                              .value_name = "BYTES",
                              .type = Type::unsigned_integer,
                              .default_text = "134217728",
                              .help = "The most bytes one PDF may inflate in all"};
// Counts objects rather than bytes, so it bounds a walk through many tiny objects that the two
// byte limits would hardly notice.
constexpr Arg MAX_OBJECTS{.id = "max_objects",
                          .long_name = "max-objects",
                          .value_name = "COUNT",
                          .type = Type::unsigned_integer,
                          .default_text = "10000",
                          .help = "The most PDF objects one walk may visit"};
// the parser gets defaults as text; these are the texts of the typed defaults
static_assert(decimal(MAX_STREAM_BYTES.default_text) == Limits{}.max_stream_bytes);
// Changing a default means changing it twice, in the text above and in Limits; if the two drift
// apart the build stops here, before help could promise one value while code using Limits{}
// applies another.
static_assert(decimal(MAX_TOTAL_BYTES.default_text) == Limits{}.max_total_bytes);
static_assert(decimal(MAX_OBJECTS.default_text) == Limits{}.max_objects);

// `convert` and `extract` write to standard output unless given a file
constexpr Arg OUTPUT_OR_STANDARD_OUTPUT{.id = "output",
                                        .short_name = 'o',
                                        .long_name = "output",
                                        .value_name = "PATH",
                                        .type = Type::path,
                                        .help = "Write here instead of standard output"};

// `diff` and `inspect` spell out their own format argument instead of using this one, because
// their help has to say that SVRL is refused. All three share FORMAT_VALUES and the same default,
// so a new format reaches all of them.
constexpr Arg FORMAT_OUTPUT_SHAPE{.id = "format",
                                  .long_name = "format",
                                  .value_name = "FORMAT",
                                  .type = Type::enumeration,
                                  .values = FORMAT_VALUES,
                                  .default_text = word(Format::text),
                                  .help = "Output shape"};

// An argument without a short or long name, like `paths`, is positional. `relevel` and `without`
// may be given several times, while `paths` needs at least one value. `strict` and `quiet` are
// flags, so they carry no value name, which the check further down insists on. Where a long help
// exists it repeats the short one word for word at its start; edit both together or the build
// fails.
constexpr std::array VALIDATE_ARGS{
    Arg{.id = "paths",
        .value_name = "PATH",
        .type = Type::path,
        .required = true,
        .occurs = Occurs::one_or_more,
        .help = "Documents to validate. `-` reads standard input"},
    Arg{.id = "require",
        .short_name = 'r',
        .long_name = "require",
        .value_name = "PROFILE",
        .help = "The profile you require, by name from `belvarn profiles` or BT-24",
        .long_help = "The profile you require, by name from `belvarn profiles` or BT-24.\n\n"
                     "Adds a second check beside the declared profile (BT-24); a German public "
                     "buyer requires `xrechnung`."},
    Arg{.id = "relevel",
        .long_name = "relevel",
        .value_name = "RULE=LEVEL",
        .occurs = Occurs::repeatable,
        .help = "Report a rule at another severity: `RULE=fatal|warning|information`. Repeatable",
        .long_help = "Report a rule at another severity: `RULE=fatal|warning|information`. "
                     "Repeatable.\n\n"
                     "A receiver's deviation, like KoSIT's `customLevel`. Recorded on the report; "
                     "the run cannot produce a proof."},
    Arg{.id = "without",
        .long_name = "without",
        .value_name = "RULE",
        .occurs = Occurs::repeatable,
        .help = "Skip a rule, by any of its spellings. Repeatable",
        .long_help = "Skip a rule, by any of its spellings. Repeatable.\n\n"
                     "Recorded on the report as not checked; the run cannot produce a proof."},
    FORMAT_OUTPUT_SHAPE,
    Arg{.id = "strict",
        .long_name = "strict",
        .type = Type::flag,
        .help = "Fail an accepted document that reports anything at all — a warning, an "
                "unmapped element",
        .long_help = "Fail an accepted document that reports anything at all — a warning, an "
                     "unmapped element.\n\n"
                     "Off by default: authorities accept documents with warnings."},
    MAX_STREAM_BYTES,
    MAX_TOTAL_BYTES,
    MAX_OBJECTS,
    Arg{.id = "quiet",
        .short_name = 'q',
        .long_name = "quiet",
        .type = Type::flag,
        .help = "Print nothing; use the exit code"},
};

// `to` is required and so has no default: the target syntax has to be named. `output` is optional
// here, and its help promises standard output when it is left out.
constexpr std::array CONVERT_ARGS{
    Arg{.id = "path",
        .value_name = "PATH",
        .type = Type::path,
        .required = true,
        .help = "The document to convert. `-` reads standard input"},
    Arg{.id = "to",
        .long_name = "to",
        .value_name = "SYNTAX",
        .type = Type::enumeration,
        .required = true,
        .values = TARGET_SYNTAX_VALUES,
        .help = "Target syntax"},
    Arg{.id = "allow_loss",
        .long_name = "allow-loss",
        .type = Type::flag,
        .help = "Convert even when something would be lost, and list it"},
    Arg{.id = "require",
        .short_name = 'r',
        .long_name = "require",
        .value_name = "PROFILE",
        .help = "Convert only a document `validate --require PROFILE` accepts"},
    OUTPUT_OR_STANDARD_OUTPUT,
};

// Takes the same three bound constants as `validate`, so both subcommands offer the same names,
// defaults and help for them.
constexpr std::array EXTRACT_ARGS{
    Arg{.id = "path",
        .value_name = "PATH",
        .type = Type::path,
        .required = true,
        .help = "The hybrid PDF. `-` reads standard input"},
    OUTPUT_OR_STANDARD_OUTPUT,
    MAX_STREAM_BYTES,
    MAX_TOTAL_BYTES,
    MAX_OBJECTS,
};

// Two positional arguments, the PDF first and the invoice second. `output` is written out here
// instead of using OUTPUT_OR_STANDARD_OUTPUT, since for this subcommand it is required and the
// shared help text would be wrong. The default relationship has to be the first entry of
// RELATIONSHIP_VALUES, and the help text names it as the default as well, so a change touches all
// three places.
constexpr std::array EMBED_ARGS{
    Arg{.id = "pdf",
        .value_name = "PDF",
        .type = Type::path,
        .required = true,
        .help = "The PDF/A-3 rendering of the invoice"},
    Arg{.id = "invoice",
        .value_name = "INVOICE",
        .type = Type::path,
        .required = true,
        .help = "The invoice: UBL, CII or the JSON envelope. `-` reads standard input"},
    Arg{.id = "output",
        .short_name = 'o',
        .long_name = "output",
        .value_name = "PATH",
        .type = Type::path,
        .required = true,
        .help = "Where to write the hybrid PDF"},
    Arg{.id = "profile",
        .short_name = 'p',
        .long_name = "profile",
        .value_name = "PROFILE",
        .help = "Validate and embed under this profile instead of the one BT-24 declares: "
                "`en16931` or `xrechnung`"},
    Arg{.id = "relationship",
        .long_name = "relationship",
        .value_name = "RELATIONSHIP",
        .type = Type::enumeration,
        .values = RELATIONSHIP_VALUES,
        .default_text = word(RelationshipArg::alternative),
        .help = "`/AFRelationship`: `alternative` (German guidance; the default) or `source` "
                "(PDFlib's for Factur-X sent abroad)"},
};

// Left and right are separate required arguments rather than one repeatable list, which fixes the
// number of documents at two and gives each its role. Only the help for `left` offers `-`, as
// standard input can be read just once.
constexpr std::array DIFF_ARGS{
    Arg{.id = "left",
        .value_name = "LEFT",
        .type = Type::path,
        .required = true,
        .help = "The document to compare from. `-` reads standard input"},
    Arg{.id = "right",
        .value_name = "RIGHT",
        .type = Type::path,
        .required = true,
        .help = "The document to compare to"},
    Arg{.id = "format",
        .long_name = "format",
        .value_name = "FORMAT",
        .type = Type::enumeration,
        .values = FORMAT_VALUES,
        .default_text = word(Format::text),
        .help = "Output shape. SVRL describes a verdict, not a comparison, so it is refused"},
};

// Accepts several documents, like `validate`, but has no limits, profile or severity options,
// since no rules are run.
constexpr std::array INSPECT_ARGS{
    Arg{.id = "paths",
        .value_name = "PATH",
        .type = Type::path,
        .required = true,
        .occurs = Occurs::one_or_more,
        .help = "Documents to inspect. `-` reads standard input"},
    Arg{.id = "format",
        .long_name = "format",
        .value_name = "FORMAT",
        .type = Type::enumeration,
        .values = FORMAT_VALUES,
        .default_text = word(Format::text),
        .help = "Output shape. JSON is the report shape with no rules run; SVRL is a verdict, so "
                "it is refused"},
};

// No value list is given for the rule id, because any of its spellings may be typed.
constexpr std::array EXPLAIN_ARGS{
    Arg{.id = "rule",
        .value_name = "RULE",
        .required = true,
        .help = "The rule id, in any of its spellings"},
};

// The codes are declared as plain values and not as an enumeration, so the accepted ones are
// listed only in the help text. The subcommand's long text promises exit code 2 for a code that is
// not a VAT category.
constexpr std::array CATEGORIES_ARGS{
    Arg{.id = "codes",
        .value_name = "CODE",
        .required = true,
        .occurs = Occurs::one_or_more,
        .help = "UNCL 5305 codes: `S`, `Z`, `E`, `AE`, `K`, `G`, `O`, `L`, `M`, `B`"},
};

// Uses a value list of its own, CATALOGUE_FORMAT_VALUES, so formats for the catalogue can change
// without touching those for reports. `profile` and `term` have no default text; leaving them out
// means no narrowing.
constexpr std::array RULES_ARGS{
    Arg{.id = "profile",
        .short_name = 'p',
        .long_name = "profile",
        .value_name = "PROFILE",
        .help = "Only rules a profile runs, by name or BT-24. Default: everything"},
    Arg{.id = "term",
        .long_name = "term",
        .value_name = "TERM",
        .help = "Only rules touching this business term — `BT-117`, or `117`"},
    Arg{.id = "format",
        .long_name = "format",
        .value_name = "FORMAT",
        .type = Type::enumeration,
        .values = CATALOGUE_FORMAT_VALUES,
        .default_text = word(CatalogueFormat::text),
        .help = "Output shape"},
};

// Required and without a default, so the check that a default comes first in its list does not
// apply; the list itself still must not be empty.
constexpr std::array GENERATE_ARGS{
    Arg{.id = "what",
        .value_name = "WHAT",
        .type = Type::enumeration,
        .required = true,
        .values = GENERATE_VALUES,
        .help = "What to write to standard output"},
};

// The entries refer to the argument tables above, which is why those are constants at namespace
// scope and live as long as the program. `profiles` takes no arguments and sets none. `explain`
// and `profiles` have no long text; the check skips an empty one. Names should stay unique,
// because find_subcommand stops at the first match.
constexpr std::array SUBCOMMANDS{
    Subcommand{.name = "validate",
               .about = "Receive one or more documents: validate and decide",
               .long_about = "Receive one or more documents: validate and decide.\n\n"
                             "Reads UBL, CII and ZUGFeRD/Factur-X PDFs, checks each under the "
                             "profile its own BT-24 declares and, with `--require`, under the "
                             "profile you require, and recommends accept, reject or undefined.",
               .args = VALIDATE_ARGS},
    Subcommand{.name = "convert",
               .about = "Convert a document to the other syntax",
               .long_about = "Convert a document to the other syntax.\n\n"
                             "Goes through the semantic model. Anything that would not reach the "
                             "target refuses the conversion unless `--allow-loss` is given; what "
                             "was derived or lost is printed to standard error.",
               .args = CONVERT_ARGS},
    Subcommand{.name = "extract",
               .about = "Extract the XML payload from a ZUGFeRD / Factur-X PDF",
               .long_about = "Extract the XML payload from a ZUGFeRD / Factur-X PDF.\n\n"
                             "The bytes come out verbatim.",
               .args = EXTRACT_ARGS},
    Subcommand{.name = "embed",
               .about = "Embed an invoice into a PDF/A-3 file: a ZUGFeRD / Factur-X hybrid.",
               .long_about =
                   "Embed an invoice into a PDF/A-3 file: a ZUGFeRD / Factur-X hybrid.\n"
                   "\n"
                   "The invoice — UBL, CII or the JSON envelope — is validated under the\n"
                   "profile its BT-24 declares (or `--profile`), which must be `en16931` or\n"
                   "`xrechnung`, and written as CII under `factur-x.xml` or `xrechnung.xml`.\n"
                   "The PDF must already be PDF/A-3: nothing is converted. The result is the\n"
                   "PDF followed by one incremental update, read back before it is written.\n"
                   "\n"
                   "    belvarn embed rendered.pdf invoice.xml -o invoice.pdf",
               .args = EMBED_ARGS},
    Subcommand{.name = "diff",
               .about = "Compare two documents as invoices, not as XML",
               .long_about = "Compare two documents as invoices, not as XML.\n\n"
                             "Both are read into the semantic model first, so a UBL invoice and "
                             "its CII translation compare equal.",
               .args = DIFF_ARGS},
    Subcommand{.name = "inspect",
               .about = "Say what a document is, without validating it",
               .long_about = "Say what a document is, without validating it.\n\n"
                             "Syntax, declared profile, the totals, and everything the reader had "
                             "to say.",
               .args = INSPECT_ARGS},
    Subcommand{.name = "explain",
               .about = "Look a business rule up by id — `BR-CO-14`, `br-co-14`, `BR-CO-3`",
               .args = EXPLAIN_ARGS},
    Subcommand{.name = "profiles", .about = "List the profiles this build can validate against"},
    Subcommand{
        .name = "categories",
        .about = "May these VAT categories share one invoice? Answered before you build it",
        .long_about =
            "May these VAT categories share one invoice? Answered before you build it\n"
            "\n"
            "Needs no document: the exclusivity rules depend on the codes alone.\n"
            "\n"
            "    belvarn categories S Z      # ordinary: standard beside zero-rated\n"
            "    belvarn categories S O      # refused — BR-O-11…14\n"
            "\n"
            "Exit 0 if they can share a document, 1 if they cannot, 2 if a code is\n"
            "not a VAT category — the same three answers as validate.",
        .args = CATEGORIES_ARGS},
    Subcommand{.name = "rules",
               .about = "Print the whole rule catalogue — every id, severity, provenance and text",
               .long_about =
                   "Print the whole rule catalogue — every id, severity, provenance and text.\n\n"
                   "Derived from the registry; diff it across releases.",
               .args = RULES_ARGS},
    Subcommand{.name = "generate",
               .about = "Print a shell completion script, or the man page.",
               .long_about = "Print a shell completion script, or the man page.\n"
                             "\n"
                             "    belvarn generate bash > "
                             "/usr/share/bash-completion/completions/belvarn\n"
                             "    belvarn generate man  > /usr/share/man/man1/belvarn.1",
               .args = GENERATE_ARGS},
};

// The one object that definition() hands out. Being constexpr, it exists before any run-time
// initialization, so code that runs during static construction can already use it.
constexpr Definition DEFINITION{
    .name = "belvarn",
    .version = "0.10.1",
    .about = "Validate, convert, compare and inspect European e-invoices (EN 16931)",
    .subcommands = SUBCOMMANDS,
};

// Help shows the short text with `-h` and the long one with `--help`; the long one
// always extends the short one.
consteval bool long_texts_extend_short_ones() {
    // Walks each subcommand and each of its arguments and gives up at the first broken rule. It is
    // consteval, so it leaves nothing behind in the program.
    for (const Subcommand& s : SUBCOMMANDS) {
        // An empty long text passes, as it means there is only the short one. Otherwise the short
        // text must be an exact prefix, down to a final full stop: "… PDF/A-3 file" would pass
        // before "… PDF/A-3 file: a ZUGFeRD", but a reworded start would not.
        if (!s.long_about.empty() && !s.long_about.starts_with(s.about)) return false;
        for (const Arg& a : s.args) {
            if (!a.long_help.empty() && !a.long_help.starts_with(a.help)) return false;
            // Has to come before the next test, which calls front() on the same list; on an empty
            // list that would be undefined.
            if (a.type == Type::enumeration && a.values.empty()) return false;
            // Compares with the first word only. With `text` as default, FORMAT_VALUES must begin
            // with `text`; putting a new format in front of it stops the build. Enumerations
            // without a default, such as `to`, are left alone.
            if (!a.default_text.empty() && a.type == Type::enumeration &&
                a.default_text != a.values.front().word) {
                return false;  // an enumeration's default is its first value
            }
            // Both sides must agree: a flag has no value name, and anything else has one. For
            // `quiet` both are true and the test passes; a flag with a value name gives true
            // against false, and a path without one gives false against true, so both fail.
            if ((a.type == Type::flag) != a.value_name.empty()) return false;
        }
    }
    return true;
}
// This is what makes the rules binding. The failure does not say which entry broke them, so look
// at the tables touched last.
static_assert(long_texts_extend_short_ones());

}  // namespace

// Gives other source files access to the table, whose own name is local to this one. The reference
// stays valid for the whole run.
const Definition& definition() { return DEFINITION; }

// Compares whole names, case included, so neither "val" nor "Validate" finds `validate`. The
// result points into the table behind `def`, not to a copy, so it must not outlive that table. A
// linear search is enough for a list this short.
const Subcommand* find_subcommand(const Definition& def, std::string_view name) {
    for (const Subcommand& s : def.subcommands) {
        if (s.name == name) return &s;
    }
    // Null means that no subcommand has this name; callers have to test for it before using the
    // result.
    return nullptr;
}

}  // namespace belvarn_cli
