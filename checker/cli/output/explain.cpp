/*
 * Renders rules and profile restrictions as text for a reader at the terminal. The functions that
 * print append to a string the caller owns, while the smaller ones return pieces: a sentence for
 * where a rule comes from, a text broken into lines, the profiles that run an id. Both printers
 * ask run_by for those profiles and leave the line out when there are none. Nothing is stored
 * between calls; all facts come from the rule or restriction passed in and from the fixed list of
 * profiles.
 */
#include "cli/output/explain.hpp"

#include "core/bt/bt.hpp"
#include "core/profiles/profiles.hpp"
#include "core/text/text.hpp"
#include "core/validation/rules/structural/structural.hpp"

#include <algorithm>
#include <utility>

namespace belvarn_cli::output {
namespace {

using belvarn::validation::Severity;
using belvarn::validation::profile::Restriction;
using belvarn::validation::profile::RestrictionKind;

// The allowed values of a one-of restriction, as its sentence and its line show them.
std::string joined(std::span<const std::string_view> values) {
    std::string out;
    for (const std::string_view v : values) {
        if (!out.empty()) out += ", ";
        out += v;
    }
    return out;
}

}  // namespace

// Every basis needs its case here: control that leaves the switch reaches std::unreachable, which
// is undefined behaviour and not an error message.
std::string_view basis_sentence(belvarn::validation::Basis basis) {
    using enum belvarn::validation::Basis;
    switch (basis) {
    case standard_and_artefact: return "EN 16931-1 and the CEN artefacts";
    case standard: return "EN 16931-1 only — not shipped as an artefact assertion";
    case artefact: return "the artefacts only — an authority's addition";
    case own: return "belvarn's own rule, not in EN 16931-1.";
    }
    std::unreachable();
}

// Fills each line with as many words as fit and never cuts one, so a word longer than the width
// stands alone on an overlong line. With width 10, "aa bbbb cccc" gives "aa bbbb" (2 + 1 + 4 = 7)
// and then "cccc", as 7 + 1 + 4 = 12 is too long. Text without words gives no lines.
std::vector<std::string> wrapped(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t length = 0;  // of `line`, in scalar values
    for (const std::string_view word : belvarn::text::words(text)) {
        const std::size_t n = belvarn::text::scalar_count(word);
        // The 1 is the space before the word. An empty line takes its first word below, without a
        // space and whatever its length.
        if (length > 0 && length + 1 + n <= width) {
            line += ' ';
            line += word;
            length += 1 + n;
            continue;
        }
        if (length > 0) lines.push_back(std::move(line));
        line = std::string(word);
        length = n;
    }
    if (length > 0) lines.push_back(std::move(line));
    return lines;
}

std::vector<RunBy> run_by(std::string_view rule_id) {
    std::vector<RunBy> out;
    for (const belvarn::validation::profile::Profile* p : belvarn::profiles::ALL) {
        const auto severity = p->severity_of(rule_id);
        // A profile is listed only if it both has a severity for the id and checks it. The
        // severity is the profile's own, which may differ from the one in the rule; the order is
        // that of the profile list.
        if (severity && p->checks(rule_id)) out.push_back({p->name, *severity});
    }
    return out;
}

std::string to_string(const std::vector<RunBy>& list) {
    std::string out;
    for (const RunBy& r : list) {
        if (!out.empty()) out += ", ";
        out += r.profile;
        out += " (";
        out += belvarn::validation::word(r.severity);
        out += ')';
    }
    return out;
}

void rule(std::string& out, const belvarn::validation::Rule& rule) {
    const std::vector<RunBy> runners = run_by(rule.id);
    // True as soon as one profile rates the rule differently from the rule itself; the single
    // severity in the heading would then mislead. With no runners it is false and the rule's own
    // severity is shown.
    const bool varies = std::ranges::any_of(runners, [&](const RunBy& r) { return r.severity != rule.severity; });
    out += rule.id;
    out += "  [";
    out += varies ? std::string_view("varies by profile") : belvarn::validation::word(rule.severity);
    out += "]  ";
    out += basis_sentence(rule.basis);
    out += "\n\n";
    for (const std::string& line : wrapped(rule.text)) out += "  " + line + "\n";
    if (!rule.terms.empty()) {
        out += "\n  terms: ";
        for (std::size_t i = 0; i < rule.terms.size(); ++i) {
            if (i > 0) out += ", ";
            out += belvarn::bt::to_string(rule.terms[i]);
        }
        out += '\n';
    }
    // the record, not its id: another family may reuse an id for a rule it checks
    if (std::ranges::find(belvarn::validation::rules::structural::STRUCTURAL_BY_TYPE, &rule) !=
        belvarn::validation::rules::structural::STRUCTURAL_BY_TYPE.end()) {
        out += "  held by: the model's types — an invoice built in code cannot break it; a\n"
               "           document that does is reported by its reader (`missing`, or `malformed`\n"
               "           for a currency), and `receive` rejects it\n";
    }
    if (!runners.empty()) out += "  run by: " + to_string(runners) + "\n";
}

void restriction(std::string& out, const belvarn::validation::profile::Profile& profile,
                 const Restriction& restriction) {
    out += restriction.id;
    out += "  [restriction]  ";
    out += profile.name;
    out += "\n\n  ";
    switch (restriction.kind) {
    case RestrictionKind::Mandatory: out += "cardinality 0..x → 1..x (mandatory)"; break;
    case RestrictionKind::NotUsed: out += "cardinality 0..x → 0..0 (not used)"; break;
    case RestrictionKind::CodeValues: out += "code list narrowed"; break;
    }
    // The accessor is dereferenced unchecked here and in restriction_text, so a restriction must
    // have one.
    out += "\n  term: " + belvarn::validation::profile::to_string(*restriction.accessor) + "\n";
    // Only a code list restriction has values to show; for the other kinds the cardinality above
    // already says everything.
    if (restriction.kind == RestrictionKind::CodeValues) out += "  allowed: " + joined(restriction.allowed) + "\n";
    if (const std::vector<RunBy> runners = run_by(restriction.id); !runners.empty())
        out += "  run by: " + to_string(runners) + "\n";
    out += "\n  A restriction is data, not code — see EN 16931-1 §7.3.2 and "
           "`belvarn::validation::profile::Restriction`.\n";
}

// The one-sentence form of a restriction, built from the accessor's label. Each kind returns from
// its own case, so a new kind must be added here as well as in the printer above.
std::string restriction_text(const Restriction& restriction) {
    const std::string term = restriction.accessor->label();
    switch (restriction.kind) {
    case RestrictionKind::Mandatory: return term + " shall be present.";
    case RestrictionKind::NotUsed: return term + " shall not be used.";
    case RestrictionKind::CodeValues: return term + " shall be one of: " + joined(restriction.allowed) + ".";
    }
    std::unreachable();
}

}  // namespace belvarn_cli::output
