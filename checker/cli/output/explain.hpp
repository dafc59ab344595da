#pragma once
// What `explain` prints: one rule record or one profile restriction for a person,
// with where it comes from and which profiles run it at which severity. The catalogue
// of `rules` borrows the restriction's sentence and the basis sentence from here.

#include "core/validation/profile/profile.hpp"
#include "core/validation/validation.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_cli::output {

// Where a rule comes from, as a sentence: "EN 16931-1 and the CEN artefacts", ...
std::string_view basis_sentence(belvarn::validation::Basis basis);

// The text's words (split at Unicode white space) on lines of at most `width` scalar
// values, one space between words; a longer word stands alone, uncut.
inline constexpr std::size_t explain_width = 88;
std::vector<std::string> wrapped(std::string_view text, std::size_t width = explain_width);

// One profile of profiles::ALL that runs an id, at its own severity.
struct RunBy {
    std::string_view profile;  // its name
    belvarn::validation::Severity severity;
};
// In the order of profiles::ALL: the profiles that check the id and know its severity.
std::vector<RunBy> run_by(std::string_view rule_id);
// "EN 16931 (fatal), XRechnung 3.0 (warning)"
std::string to_string(const std::vector<RunBy>& list);

// Header, wrapped text, terms, the held-by block of rules the types satisfy, run-by line.
void rule(std::string& out, const belvarn::validation::Rule& rule);

// Header with the profile it was found in, its kind, term, allowed values, run-by line
// and the closing note.
void restriction(std::string& out, const belvarn::validation::profile::Profile& profile,
                 const belvarn::validation::profile::Restriction& restriction);

// "Seller city (BT-37) shall be present.", "... shall not be used.", "... shall be one of: a, b."
std::string restriction_text(const belvarn::validation::profile::Restriction& restriction);

}  // namespace belvarn_cli::output
