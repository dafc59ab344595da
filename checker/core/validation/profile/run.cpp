/*
 * Turns a profile's tables into one validation report. The selected core rules and the profile's
 * own rules run first through validate_with_all, and the later steps edit the report it returns.
 * The extension finding is dropped if the profile admits the data, restriction findings are
 * appended, and the whole is sorted. Severity changes come last because they must also reach the
 * restriction findings.
 */
#include "core/codes/codes.hpp"
#include "core/codes/guard.hpp"
#include "core/extensions/extensions.hpp"
#include "core/invoice/invoice.hpp"
#include "core/text/text.hpp"
#include "core/validation/profile/profile.hpp"
#include "core/validation/rules/registry.hpp"
#include "core/validation/validation.hpp"

#include <algorithm>

namespace belvarn::validation {

namespace {

// The advice on a code a CodeValues restriction refuses: the allowed value it
// misses by letter case, else the wider list it belongs to.
std::optional<std::string> code_hint(const profile::Restriction& r, std::string_view value) {
    // The caller has already ruled out an exact match, so a hit here differs by letter case alone:
    // with "EUR" allowed, "eur" is answered with "EUR".
    for (std::string_view allowed : r.allowed) {
        if (text::ascii_iequals(allowed, value)) {
            return "did you mean " + text::quoted(allowed) +
                   "? EN 16931-1 §6.5.8 requires codes \"entered exactly as shown\"";
        }
    }
    // The first list in registry order that holds the value supplies the hint. The size test skips
    // lists no longer than the allowed one, since the profile could not be said to narrow those.
    for (const codes::guard::CodeList* guard : codes::guard::ALL) {
        if (codes::contains(guard->codes, value) && guard->codes.size() > r.allowed.size()) {
            return text::quoted(value) + " is a valid " + std::string(guard->list) +
                   " value but this profile does not admit it — a CIUS may narrow a code list (§7.3.2), so this "
                   "is a scope question, not a typo";
        }
    }
    return std::nullopt;
}

std::string allowed_list(std::span<const std::string_view> allowed) {
    std::string out;
    for (std::string_view value : allowed) {
        if (!out.empty()) out += ", ";
        out += value;
    }
    return out;
}

// The findings of one restriction, in slot order.
void check_restriction(const invoice::Invoice& invoice, const profile::Restriction& r, std::vector<Finding>& out) {
    using enum profile::RestrictionKind;
    // The accessor and its getter are called unchecked, so a restriction must have both set. A
    // getter that returns no slots yields no finding, even for Mandatory.
    for (profile::Slot& slot : r.accessor->get(invoice)) {
        // Blank text counts as absent: it fails Mandatory and satisfies NotUsed.
        const bool blank = !slot.value || text::is_blank(*slot.value);
        std::string message;
        std::optional<std::string> hint;
        switch (r.kind) {
        case Mandatory:
            // Inside the switch, continue moves on to the next slot, while break falls through to
            // recording a finding.
            if (!blank) continue;
            message = r.accessor->label() + " shall be present";
            break;
        case NotUsed:
            if (blank) continue;
            message = r.accessor->label() + " shall not be used";
            break;
        case CodeValues:
            // The comparison is exact and nothing is trimmed, so " 380" is refused where "380" is
            // allowed. A blank value is refused as well, but gets no hint.
            if (!blank && std::ranges::find(r.allowed, *slot.value) != r.allowed.end()) continue;
            message = r.accessor->label() + " shall be one of: " + allowed_list(r.allowed);
            if (!blank) hint = code_hint(r, *slot.value);
            break;
        }
        out.push_back(Finding{.path = slot.path,
                              .rule = std::string(r.id),
                              .text = std::move(message),
                              .hint = std::move(hint),
                              .severity = Severity::fatal});
    }
}

// Severities of a relevel table, the first entry naming a rule winning; sorted again after.
void apply_level_changes(std::vector<Finding>& findings, std::span<const profile::LevelChange> table) {
    // Without a table the findings keep the order the caller gave them.
    if (table.empty()) return;
    for (Finding& f : findings) {
        const auto change =
            std::ranges::find_if(table, [&](const profile::LevelChange& c) { return canonical_eq(c.rule, f.rule); });
        if (change != table.end()) f.severity = change->severity;
    }
    if (findings.size() > 1) sort_findings(findings);
}

}  // namespace

namespace profile {

ValidationReport Profile::validate(const invoice::Invoice& invoice) const {
    std::vector<const Rule*> run;
    run.reserve(rules::CORE.size() + rules.size());
    for (const Rule* rule : rules::CORE)
        if (core.runs(rule->id)) run.push_back(rule);
    // Own rules follow the core ones without a check for duplicates, so a rule present in both
    // would be listed twice.
    run.insert(run.end(), rules.begin(), rules.end());
    ValidationReport report = validate_with_all(invoice, run);

    // Extension data the profile can represent is no loss: EN-EXT-01 stands down.
    const std::vector<std::string_view> populated = extensions::populated(invoice.extensions);
    // One populated group outside the admitted list is enough to keep the finding: with
    // "BG-DEX-01" admitted and a second group not, EN-EXT-01 stays.
    const bool admitted = std::ranges::all_of(populated, [&](std::string_view group) {
        return std::ranges::find(admitted_extensions, group) != admitted_extensions.end();
    });
    if (admitted) std::erase_if(report.findings, [](const Finding& f) { return f.rule == "EN-EXT-01"; });

    // Appending after validate_with_all leaves the findings out of order, hence the sort below,
    // which runs even when the relevel table is empty.
    for (const Restriction& r : restrictions) check_restriction(invoice, r, report.findings);
    report.rules_checked += restrictions.size();  // once each, whatever number of slots
    sort_findings(report.findings);

    apply_level_changes(report.findings, relevel);

    report.profile = std::string(name);
    report.artefacts = artefacts;
    report.edition = edition;
    return report;
}

}  // namespace profile

}  // namespace belvarn::validation
