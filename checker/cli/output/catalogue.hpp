#pragma once
// What `profiles`, `rules` and `categories` print: answers from the static rule and
// profile tables, no document read. Renderers only append; the branch writes.

#include "core/codes/codes.hpp"
#include "core/validation/profile/profile.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace belvarn_cli::output {

// The profiles of profiles::ALL as a table, what the columns mean, the ZUGFeRD
// profiles, the edition and the artefacts they were verified against.
void profiles(std::string& out);

// The rule catalogue: with a profile the whole core registry, its own rules and its
// restrictions; without one every rule of every listed profile. Narrowed to rules
// and restrictions naming `term` when given. Text, or one pretty JSON object.
void catalogue(std::string& out, const belvarn::validation::profile::Profile* profile,
               std::optional<std::uint16_t> term, bool json);

// The TEXT column of the catalogue: the words joined by single spaces, up to and with
// the first period that a space follows; the whole joined text when none does.
std::string summary(std::string_view text);

// "standard rate", "zero rated goods", ...
std::string_view category_name(belvarn::codes::VatCategory category);

// One line per category as given, then whether they may share one invoice and, if
// not, the conflict and the rules governing it.
void categories(std::string& out, std::span<const belvarn::codes::VatCategory> categories);

}  // namespace belvarn_cli::output
