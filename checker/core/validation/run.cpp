/*
 * Runs a rule list over one invoice: checks append findings through a sink bound to their rule,
 * and one sort after the loop fixes the order.
 */
#include "core/validation/validation.hpp"

namespace belvarn::validation {

ValidationReport validate_with_all(const invoice::Invoice& invoice, std::span<const Rule* const> rules) {
    ValidationReport report{.artefacts = profile::CEN_ARTEFACTS, .edition = edition::Edition::en16931_2017_a1_2019};
    for (const Rule* rule : rules) {
        Findings sink(report.findings, *rule);
        if (rule->check != nullptr) rule->check(invoice, sink);  // a record without a check never reports
        // Counted outside the null test, so a record without a check still raises the total.
        ++report.rules_checked;
    }
    sort_findings(report.findings);
    return report;
}

}  // namespace belvarn::validation
