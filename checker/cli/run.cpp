/*
 * Turns a parsed command line into work and a process exit status. Control goes from main through
 * parse to run, which dispatches the command to its handler. Handlers collect input, build their
 * whole answer as text and mostly hand it to write_out, while diagnostics go through warn. An
 * Outcome carries either a status to exit with or a message, and main turns a message into a line
 * on standard error and status 2. Status 1 is thus kept apart for runs that worked but whose
 * answer is negative, such as a rejected document.
 */
#include "cli/run.hpp"

#include "cli/embed.hpp"
#include "cli/generate.hpp"
#include "cli/input/input.hpp"
#include "cli/output/catalogue.hpp"
#include "cli/output/diff.hpp"
#include "cli/output/explain.hpp"
#include "cli/output/inspect.hpp"
#include "cli/output/validation.hpp"
#include "cli/write_out.hpp"
#include "formats/receive/receive.hpp"
#include "formats/write.hpp"
#include "core/codes/codes.hpp"
#include "core/profiles/profiles.hpp"
#include "core/text/text.hpp"

#include <csignal>
#include <span>
#include <variant>
#include <vector>
#include <sys/ioctl.h>
#include <unistd.h>

namespace belvarn_cli {
namespace {

// Whether a received document fails the run: not accepted, or with --strict accepted
// but reporting anything at all, under the declared or the required profile.
bool fails(const belvarn_formats::receive::Received& r, bool strict) {
    if (r.recommendation != belvarn_formats::receive::Recommendation::accept) return true;
    if (!strict) return false;
    // The required profile's report exists only when a profile was required, so it is tested
    // before being dereferenced.
    return belvarn_formats::report::most_severe(r.report) ||
           (r.required && belvarn_formats::report::most_severe(*r.required));
}

// Builds one policy from the options, then applies it to each path in turn. Option errors surface
// before a file is opened. The command is taken by value so that its paths and lists can be moved
// out.
Outcome run_validate(command::Validate c) {
    belvarn_formats::receive::Policy policy;
    if (c.require) {
        auto profile = resolve(*c.require);
        if (!profile) return std::unexpected(std::move(profile.error()));
        policy.require = *profile;
    }
    // Order is kept and repeats are not merged here: two values for the same rule both reach the
    // policy.
    for (const std::string& value : c.relevel) {
        auto pair = relevelling(value);
        if (!pair) return std::unexpected(std::move(pair.error()));
        policy.relevel.push_back(std::move(*pair));
    }
    policy.without = std::move(c.without);
    policy.limits = to_limits(c.limits);

    std::vector<output::Received> documents;
    bool failed = false;
    for (std::filesystem::path& path : c.paths) {
        // one unreadable path ends the run before anything is printed
        auto received = [&]() -> std::expected<belvarn_formats::receive::Received, std::string> {
            const auto content = input::bytes(path);
            if (!content) return std::unexpected(content.error());
            return belvarn_formats::receive::receive(*content, policy);
        }();
        if (!received) return std::unexpected(std::move(received.error()));
        // One failing document marks the whole run, and later documents that pass cannot clear it.
        failed = fails(*received, c.strict) || failed;
        // The path is moved only here, after input::bytes has used it.
        documents.push_back({.path = std::move(path), .received = std::move(*received)});
    }
    // With quiet the documents are still read and judged, so the exit status is the whole answer.
    if (!c.quiet) {
        std::optional<std::string> error;
        std::string out;
        // Rendering may already write through the spill callback and record a failure in error, so
        // error has to outlive this call.
        output::validation(out, documents, c.format, spill_to_stdout(error));
        // What is left in out is written only if no earlier write failed; otherwise the first
        // error is the one reported.
        if (!error) error = write_out(std::nullopt, out);
        if (error) return std::unexpected(std::move(*error));
    }
    if (failed) return 1;
    return 0;
}
// "  {entry}" per entry: what a refusal lists below its line.
std::string indented(std::span<const belvarn_formats::report::Entry> entries) {
    std::string lines;
    for (const auto& e : entries) lines += "  " + belvarn_formats::report::to_string(e) + "\n";
    return lines;
}

// A document that cannot be read ends with a message and so status 2, while one that was read but
// refused ends with status 1. Nothing reaches the output on either path.
Outcome run_convert(const command::Convert& c) {
    const auto content = input::bytes(c.path);
    if (!content) return std::unexpected(content.error());
    const std::string shown = input::display(c.path);
    // The required profile is a gate checked before converting: anything short of accept stops
    // here with the full verdict on standard error.
    if (c.require) {
        auto profile = resolve(*c.require);
        if (!profile) return std::unexpected(std::move(profile.error()));
        const auto received = belvarn_formats::receive::receive(*content, {.require = *profile});
        if (received.recommendation != belvarn_formats::receive::Recommendation::accept) {
            warn("belvarn: not converted: " + shown + "\n" + belvarn_formats::receive::to_string(received) + "\n");
            return 1;
        }
    }
    const auto target = c.to == TargetSyntax::cii ? belvarn_formats::Syntax::cii : belvarn_formats::Syntax::ubl;
    auto converted = belvarn_formats::convert(*content, target, c.allow_loss);
    if (!converted) {
        const belvarn_formats::ConvertError& e = converted.error();
        const std::string message = shown + ": " + belvarn_formats::to_string(e);
        // A read failure travels back as the Outcome's message, so main adds the "belvarn: "
        // prefix. The refusals below call warn themselves and must add it.
        if (std::holds_alternative<belvarn_formats::ConvertError::Read>(e.value)) return std::unexpected(message);
        const auto* lost = std::get_if<belvarn_formats::ConvertError::Lost>(&e.value);
        // With Read and Lost ruled out, std::get takes the error to be Unwritable. A further
        // alternative in ConvertError would make it throw, so it needs its own branch here.
        warn("belvarn: " + message + "\n" +
             indented(lost ? lost->entries : std::get<belvarn_formats::Unwritable>(e.value).entries));
        return 1;
    }
    // the source's entries, then the writer's
    std::vector<belvarn_formats::report::Entry> entries = belvarn_formats::report::entries(converted->report);
    entries.insert(entries.end(), converted->written.entries.begin(), converted->written.entries.end());
    std::string lines;
    for (const auto& entry : entries) lines += "belvarn: " + belvarn_formats::report::to_string(entry) + "\n";
    // An invalid source adds a warning only: the conversion is still written and the status stays
    // 0.
    if (!belvarn_formats::report::is_valid(converted->report)) {
        lines += "belvarn: the source is not valid as it declares itself; `belvarn validate` says why\n";
    }
    warn(lines);
    if (auto error = write_out(c.output, converted->written.text)) return std::unexpected(std::move(*error));
    return 0;
}
// Divergences are reported on standard error but leave the status at 0. The payload goes to the
// chosen output alone, so it can be piped onwards without the diagnostics mixed in.
Outcome run_extract(const command::Extract& c) {
    const auto content = input::bytes(c.path);
    if (!content) return std::unexpected(content.error());
    auto extracted = belvarn_formats::zugferd::extract::extract(content->view(), to_limits(c.limits));
    if (!extracted) {
        return std::unexpected(input::display(c.path) + ": " + belvarn_formats::zugferd::to_string(extracted.error()));
    }
    std::string lines;
    for (const auto& d : extracted->divergences) lines += "belvarn: " + belvarn_formats::zugferd::extract::to_string(d) + "\n";
    warn(lines);
    if (auto error = write_out(c.output, belvarn_formats::zugferd::extract::as_text(extracted->payload))) return std::unexpected(std::move(*error));
    return 0;
}

// The whole output to standard output, then the branch's status.
Outcome written(std::string_view out, std::uint8_t status) {
    if (auto error = write_out(std::nullopt, out)) return std::unexpected(std::move(*error));
    return status;
}

// A reading command's answer written whole, then its status; or its message.
Outcome answered(std::expected<output::Answer, std::string> answer) {
    if (!answer) return std::unexpected(std::move(answer.error()));
    return written(answer->text, answer->status);
}

// Rules are looked up before restrictions, so an id that matched both would be explained as the
// rule.
Outcome run_explain(const command::Explain& c) {
    std::string out;
    if (const belvarn::validation::Rule* rule = belvarn::profiles::explain(c.rule)) {
        output::rule(out, *rule);
    } else if (const auto found = belvarn::profiles::explain_restriction(c.rule)) {
        output::restriction(out, *found->profile, *found->restriction);
    } else {
        return std::unexpected("no rule or restriction called " + belvarn::text::quoted(c.rule) +
                               ". Ids are matched loosely — `BR-CO-3`, `BR-CO-03` and `br-co-3` are the same "
                               "rule. The IGIC and IPSI rules are `BR-IG-*` and `BR-IP-*` (`BR-AF-*` / `BR-AG-*` "
                               "before CEN 1.3.17).");
    }
    return written(out, 0);
}

Outcome run_profiles(command::Profiles) {
    std::string out;
    output::profiles(out);
    return written(out, 0);
}

Outcome run_categories(const command::Categories& c) {
    std::vector<belvarn::codes::VatCategory> categories;
    // All codes are checked before any output, so one unknown code ends the run with a message and
    // no partial table.
    for (const std::string& code : c.codes) {
        const auto category = belvarn::codes::from_code(code);
        if (!category) {
            return std::unexpected(belvarn::text::quoted(code) +
                                   " is not a VAT category code. EN 16931 has ten, and BR-CL-17 compares them "
                                   "literally, so they are case-sensitive: AE, L, M, E, S, Z, G, O, K, B");
        }
        categories.push_back(*category);
    }
    std::string out;
    output::categories(out, categories);
    // A failed write returns first, so its message takes precedence over the verdict on the
    // combination.
    const Outcome outcome = written(out, 0);
    if (!outcome) return outcome;
    return belvarn::codes::can_share_document(categories) ? 1 : 0;
}

Outcome run_rules(const command::Rules& c) {
    // Stays null when no profile was named; term is likewise left empty, and the catalogue
    // receives both as they are.
    const belvarn::validation::profile::Profile* profile = nullptr;
    if (c.profile) {
        auto resolved = resolve(*c.profile);
        if (!resolved) return std::unexpected(std::move(resolved.error()));
        profile = *resolved;
    }
    std::optional<std::uint16_t> term;
    if (c.term) {
        auto number = business_term(*c.term);
        if (!number) return std::unexpected(std::move(number.error()));
        term = *number;
    }
    std::string out;
    output::catalogue(out, profile, term, c.format == CatalogueFormat::json);
    return written(out, 0);
}

Outcome run_generate(command::Generate c) {
    // a fresh definition: the generators read the same table the parser used
    return written(generate(definition(), c.what), 0);
}

// The message after "belvarn: " on standard error, and the status of a failed run.
int failed(std::string_view message) {
    warn("belvarn: " + std::string(message) + "\n");
    return 2;
}

// Merges the call operators of several lambdas into one overload set, so std::visit picks the
// handler by the command's type.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace

std::expected<const belvarn::validation::profile::Profile*, std::string> resolve(std::string_view name) {
    auto found = belvarn::profiles::from_str(name);
    if (!found) return std::unexpected(belvarn::profiles::to_string(found.error()));
    return *found;
}

// Splits at the first equals sign: `BR-CL-23=warning` gives rule `BR-CL-23` and level `warning`.
// Only the rule part is trimmed here, and its id is not looked up, so an unknown or empty one
// passes this step.
std::expected<belvarn::validation::Relevel, std::string> relevelling(std::string_view value) {
    const std::size_t eq = value.find('=');
    if (eq == std::string_view::npos) {
        return std::unexpected("--relevel " + belvarn::text::quoted(value) +
                               ": expected RULE=LEVEL, as BR-CL-23=warning");
    }
    const auto severity = belvarn::validation::parse_severity(value.substr(eq + 1));
    if (!severity) {
        return std::unexpected("--relevel " + belvarn::text::quoted(value) + ": " +
                               belvarn::validation::to_string(severity.error()));
    }
    return belvarn::validation::Relevel{.rule = std::string(belvarn::text::trim(value.substr(0, eq))),
                                        .severity = *severity};
}

// Accepts a bare number or one with an upper or lower case prefix: `BT-117`, `bt-117` and `117`
// all give 117. The value must fit 16 bits, and a prefix with no digits after it is refused.
std::expected<std::uint16_t, std::string> business_term(std::string_view value) {
    std::string_view rest = value;
    while (rest.starts_with("BT-")) rest.remove_prefix(3);
    while (rest.starts_with("bt-")) rest.remove_prefix(3);
    if (rest.starts_with('+')) rest.remove_prefix(1);
    std::uint32_t number = 0;
    // Starts false for an empty rest, since the loop below would otherwise accept `BT-` as 0.
    bool fits = !rest.empty();
    for (const char c : rest) {
        if (c < '0' || c > '9') {
            fits = false;
            break;
        }
        number = number * 10 + static_cast<std::uint32_t>(c - '0');
        // Checking after every digit keeps the 32-bit sum from wrapping: number is at most 65535
        // before a step, so it reaches at most 655359. For `65536` the last step makes 6553 into
        // 65536, which is refused.
        if (number > 65535) {
            fits = false;
            break;
        }
    }
    if (!fits) {
        return std::unexpected("not a business term: " + belvarn::text::quoted(value) + ". Try `BT-117` or `117`.");
    }
    return static_cast<std::uint16_t>(number);
}

// The command is visited as an lvalue, so handlers get a mutable reference and may move from it. A
// new alternative in Command needs a lambda here, or the visit does not compile.
Outcome run(Command command) {
    return std::visit(
        Overloaded{
            [](command::Validate& c) { return run_validate(std::move(c)); },
            [](command::Convert& c) { return run_convert(c); },
            [](command::Extract& c) { return run_extract(c); },
            [](command::Embed& c) { return run_embed(std::move(c)); },
            [](command::Diff& c) { return answered(output::diff(c.left, c.right, c.format)); },
            [](command::Inspect& c) { return answered(output::inspect(c.paths, c.format)); },
            [](command::Explain& c) { return run_explain(c); },
            [](command::Profiles& c) { return run_profiles(c); },
            [](command::Categories& c) { return run_categories(c); },
            [](command::Rules& c) { return run_rules(c); },
            [](command::Generate& c) { return run_generate(c); },
        },
        command);
}

// Standard error is asked as well, because standard output is no terminal when help is piped to a
// pager. A reported width of 0 counts as unknown. A terminal 60 columns wide gives 60 if the
// maximum is larger; with no terminal the maximum itself is used.
std::size_t help_width() {
    winsize size{};
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
            return std::min<std::size_t>(size.ws_col, max_help_width);
        }
    }
    return max_help_width;
}

int main(int argc, const char* const* argv) {
    // a closed pipe must fail the write, not end the process: the verdict still counts
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args;
    // Starts at 1 to leave out the program name.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    auto parsed = parse(args, help_width());
    // Parsing can end the run by itself, with text to show and a status, in which case no command
    // is run.
    if (auto* stop = std::get_if<Stop>(&parsed)) {
        if (stop->to_stderr) {
            warn(stop->text);
            return stop->status;
        }
        // help and version asked for: output that cannot be written fails like any other
        if (auto error = write_out(std::nullopt, stop->text)) return failed(*error);
        return stop->status;
    }
    const Outcome outcome = run(std::move(std::get<Cli>(parsed).command));
    if (outcome) return *outcome;
    return failed(outcome.error());
}

}  // namespace belvarn_cli
