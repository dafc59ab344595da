/*
 * Puts severities, findings and whole reports into words, parses severities typed by a user,
 * orders findings and runs a rule list over an invoice. During a run, checks push into the
 * report's list through a sink that stamps each finding with its rule's id, text and severity. The
 * summary functions then only read the report. Rendering prints findings in the order they are
 * stored, so the sort has to come first.
 */
#include "core/validation/validation.hpp"

#include "core/text/text.hpp"
#include "core/validation/rules/arith/arith.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

namespace belvarn::validation {

namespace {

// each item's text, ", " between them
template <class Range, class F>
void append_joined(std::string& out, const Range& items, F&& text_of) {
    bool first = true;
    for (const auto& item : items) {
        if (!first) out += ", ";
        first = false;
        out += text_of(item);
    }
}

}  // namespace

std::string_view word(Severity s) {
    switch (s) {  // no default: a missing word fails the build
    case Severity::fatal: return "fatal";
    case Severity::warning: return "warning";
    case Severity::information: return "information";
    }
    // Reached only by a value outside the enumeration, such as an unchecked cast from an integer,
    // and then the behaviour is undefined. Convert outside input with parse_severity instead.
    std::unreachable();
}

std::string to_string(Severity s, const fmt::Spec& spec) { return fmt::padded(spec, word(s)); }

std::string to_string(const UnknownSeverity& e) {
    return text::quoted(e.text) +
           " is not a severity; use fatal, warning or information (error and info are accepted too)";
}

std::expected<Severity, UnknownSeverity> parse_severity(std::string_view text) {
    const std::string_view trimmed = text::trim(text);
    const std::string lower = text::ascii_lower(trimmed);
    // Whole words only: " ERROR " gives fatal, but "warn" is unknown.
    if (lower == "fatal" || lower == "error") return Severity::fatal;
    if (lower == "warning") return Severity::warning;
    if (lower == "information" || lower == "info") return Severity::information;
    // Copied into a string because trimmed is only a view, and the error may outlive the text it
    // looks into.
    return std::unexpected(UnknownSeverity{std::string(trimmed)});
}

std::string_view word(Basis b) {
    switch (b) {
    case Basis::standard_and_artefact: return "standard+artefact";
    case Basis::standard: return "standard";
    case Basis::artefact: return "artefact";
    case Basis::own: return "belvarn";
    }
    std::unreachable();
}

bool canonical_eq(std::string_view a, std::string_view b) {
    // Trimming has to come before the split: in "BR-9 " the trailing space is not a digit, so the
    // whole text would become the stem and no longer equal "BR-09".
    return canonical_order(split_trailing_number(text::trim(a)), split_trailing_number(text::trim(b))) == 0;
}

std::string to_string(RuleId id, const fmt::Spec& spec) { return fmt::padded(spec, id.text); }

std::string to_string(const Finding& f, const fmt::Spec& spec) {
    // "information" has 11 letters, so a width of 12 leaves at least one space and lines up the
    // brackets of successive findings.
    std::string out = fmt::padded(fmt::Spec{.width = 12, .align = fmt::Align::left}, word(f.severity));
    out += " [";
    out += f.rule;
    out += "] ";
    out += bt::to_string(f.path);
    out += " — ";
    out += f.text;
    if (f.detail) {
        out += " (expected ";
        out += f.detail->expected;
        out += ", found ";
        out += f.detail->found;
        out += ')';
    }
    if (f.hint) {
        out += " [hint: ";
        out += *f.hint;
        out += ']';
    }
    // The caller's spec applies to the finished line, not to the severity column inside it.
    return fmt::padded(spec, out);
}

bool finding_less(const Finding& a, const Finding& b) {
    // std::optional orders an absent value before every present one
    const auto key = [](const Finding& f) {
        // The tuple holds references into the finding, which is why the lambda takes it by
        // reference; a by-value parameter would leave them dangling on return.
        return std::tie(f.severity, f.path.group, f.path.index, f.path.term);
    };
    // The rule id decides only between findings of equal severity and path. It is compared as
    // plain text, so BR-10 comes before BR-2, unlike in canonical_order, where 2 precedes 10.
    if (key(a) != key(b)) return key(a) < key(b);
    // byte order (char_traits compares as unsigned char); a proper prefix first
    return a.rule < b.rule;
}

void sort_findings(std::vector<Finding>& findings) { std::ranges::stable_sort(findings, finding_less); }

void Findings::push(bt::Path path, std::optional<Detail> detail, std::optional<std::string> hint) {
    // The finding owns copies of the rule's id and text, and its severity can be changed later
    // without touching the rule. Appending may reallocate the list, so pointers to earlier
    // findings must not be kept across a push.
    list_.push_back(Finding{
        .path = std::move(path),
        .rule = std::string(rule_.id),
        .text = std::string(rule_.text),
        .detail = std::move(detail),
        .hint = std::move(hint),
        .severity = rule_.severity,
    });
}

void Findings::arithmetic_failure(bt::Path path, const rules::arith::ArithmeticFailure& failure) {
    push(std::move(path), std::nullopt, std::string(rules::arith::hint(failure.kind)));
}

bool is_valid(const ValidationReport& r) {
    // True for an empty list too; warnings and information never make a report invalid.
    return std::ranges::none_of(r.findings, [](const Finding& f) { return f.severity == Severity::fatal; });
}

std::vector<const Finding*> fatal_findings(const ValidationReport& r) {
    std::vector<const Finding*> out;
    // Iterating by reference matters, since the addresses handed out are those of the report's own
    // elements. They stay usable only while the report lives and its findings are neither added
    // to, removed nor reordered.
    for (const Finding& f : r.findings) {
        if (f.severity == Severity::fatal) out.push_back(&f);
    }
    return out;
}

Breakdown breakdown(const ValidationReport& r) {
    Breakdown b;
    for (const Finding& f : r.findings) {
        switch (f.severity) {
        case Severity::fatal: ++b.fatal; break;
        case Severity::warning: ++b.warning; break;
        case Severity::information: ++b.information; break;
        }
    }
    return b;
}

std::string to_string(const Breakdown& b) {
    // The array fixes the order of the words, most severe first, whatever order the findings have.
    const std::pair<std::size_t, Severity> counts[] = {
        {b.fatal, Severity::fatal}, {b.warning, Severity::warning}, {b.information, Severity::information}};
    std::vector<std::string> parts;
    for (const auto& [count, severity] : counts) {
        if (count != 0) parts.push_back(std::to_string(count) + " " + std::string(word(severity)));
    }
    // With a single severity the split would only repeat the total: three fatal findings give one
    // part and so no text, while 3 fatal and 2 information give " (3 fatal, 2 information)".
    if (parts.size() < 2) return {};
    std::string out = " (";
    append_joined(out, parts, [](const std::string& part) { return part; });
    out += ')';
    return out;
}

std::string to_string(const ValidationReport& r, const fmt::Spec& spec) {
    std::string out = r.profile ? *r.profile : std::string("EN 16931");
    out += " validation (";
    out += edition::to_string(r.edition);
    out += ") — ";
    out += std::to_string(r.rules_checked);
    out += " rule(s) checked, ";
    out += std::to_string(r.findings.size());
    out += " finding(s)";
    out += to_string(breakdown(r));
    out += is_valid(r) ? ", valid\n" : ", INVALID\n";

    // The caller's changes come before the findings, so a reader learns that rules were left out
    // before relying on the verdict. Both sections disappear when their lists are empty.
    if (!r.skipped.empty()) {
        out += "  ⚠ " + std::to_string(r.skipped.size()) + " rule(s) suppressed and NOT checked: ";
        append_joined(out, r.skipped, [](const std::string& id) { return id; });
        out += '\n';
    }
    if (!r.relevelled.empty()) {
        out += "  ⚠ " + std::to_string(r.relevelled.size()) + " rule(s) re-levelled by the caller: ";
        append_joined(out, r.relevelled,
                      [](const Relevel& e) { return e.rule + " → " + std::string(word(e.severity)); });
        out += '\n';
    }
    for (const Finding& f : r.findings) {
        out += "  ";
        out += to_string(f);
        out += '\n';
    }
    if (!r.artefacts.empty()) {
        out += "  verified against: ";
        append_joined(out, r.artefacts,
                      [](const profile::ArtefactRef& a) { return profile::to_string(a); });
        out += '\n';
    }
    // The notice ends without a newline, unlike the lines above it, so a caller printing more text
    // has to add one.
    out += "  (";
    out += cen_notice;
    out += ')';
    return fmt::padded(spec, out);
}

ValidationReport validate_with_all(const invoice::Invoice& invoice, std::span<const Rule* const> rules) {
    ValidationReport report{.artefacts = profile::CEN_ARTEFACTS, .edition = edition::Edition::en16931_2017_a1_2019};
    for (const Rule* rule : rules) {
        // Every pointer in the list must be non-null, because it is dereferenced here before its
        // check is tested. The sink holds references to the list and the rule and cannot be
        // rebound, hence a new one per rule.
        Findings sink(report.findings, *rule);
        if (rule->check != nullptr) rule->check(invoice, sink);  // a record without a check never reports
        ++report.rules_checked;
    }
    // One sort after the loop is enough, as checks only append and never read the list.
    sort_findings(report.findings);
    return report;
}

}  // namespace belvarn::validation
