#pragma once
// Test-only: a finding as one line of its rule, path, detail and hint, so that a
// table row states exactly what a rule reports and a failure shows the difference.

#include "core/validation/validation.hpp"

#include <span>
#include <string>
#include <vector>

namespace belvarn::validation::rules::testing {

// "BR-CO-10 BG-22/BT-106 (100.00, 100.01)", "EN-EXT-01 BT-113 warning", "... [hint]"
inline std::string label(const Finding& f) {
    std::string out = f.rule + " " + bt::to_string(f.path);
    if (f.severity != Severity::fatal) out += " " + std::string(word(f.severity));
    if (f.detail) out += " (" + f.detail->expected + ", " + f.detail->found + ")";
    if (f.hint) out += " [" + *f.hint + "]";
    return out;
}

inline std::vector<std::string> labels(const invoice::Invoice& inv, std::span<const Rule* const> rules) {
    std::vector<std::string> out;
    for (const Finding& f : validate_with_all(inv, rules).findings) out.push_back(label(f));
    return out;
}

}  // namespace belvarn::validation::rules::testing
