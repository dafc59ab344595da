#pragma once
// A caller-configured run of one profile: rules the caller does not want checked
// and severities the caller imposes, both recorded in the report.

#include "core/validation/profile/profile.hpp"
#include "core/validation/validation.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace belvarn::validation {

struct Check {
    std::vector<std::string> skip{};     // rule ids, compared canonically
    std::vector<Relevel> relevel{};      // the last entry naming a rule wins
    const profile::Profile& profile;

    // The profile's run, less the skipped rules' findings and count, then the
    // caller's severities.
    ValidationReport run(const invoice::Invoice& invoice) const;
    // How many of the profile's check_ids some skip entry names.
    std::size_t skipped() const;
};

}  // namespace belvarn::validation
