/*
 * Runs a profile, then edits the finished report: skipped rules lose their findings and count
 * first, then the caller's severities go onto what remains. The profile is told of neither list.
 * Ids match through canonical_eq, so variant spellings of one rule agree.
 */
#include "core/validation/check/check.hpp"

#include <algorithm>

namespace belvarn::validation {

namespace {

bool names_any(const std::vector<std::string>& ids, std::string_view rule_id) {
    return std::ranges::any_of(ids, [&](const std::string& id) { return canonical_eq(id, rule_id); });
}

}  // namespace

// Counts profile ids, not skip entries: an id named twice counts once, an unknown one not at all.
std::size_t Check::skipped() const {
    if (skip.empty()) return 0;
    return static_cast<std::size_t>(
        std::ranges::count_if(profile.check_ids(), [&](std::string_view id) { return names_any(skip, id); }));
}

ValidationReport Check::run(const invoice::Invoice& invoice) const {
    ValidationReport report = profile.validate(invoice);
    if (!skip.empty()) {
        std::erase_if(report.findings, [&](const Finding& f) { return names_any(skip, f.rule); });
        // The min keeps the unsigned count from wrapping.
        report.rules_checked -= std::min(report.rules_checked, skipped());
        report.skipped = skip;
    }
    if (!relevel.empty()) {
        for (Finding& f : report.findings) {
            // the caller's last word on a rule counts
            const auto hit = std::ranges::find_if(relevel.rbegin(), relevel.rend(),
                                                  [&](const Relevel& r) { return canonical_eq(r.rule, f.rule); });
            if (hit != relevel.rend()) f.severity = hit->severity;
        }
        // Restores sorted order after severities changed.
        if (report.findings.size() > 1) sort_findings(report.findings);
        report.relevelled = relevel;
    }
    return report;
}

}  // namespace belvarn::validation
