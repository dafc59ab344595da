#pragma once
// The official validation artefacts whose assertions the rules reproduce.

#include "core/fmt/fmt.hpp"

#include <array>
#include <string>
#include <string_view>

namespace belvarn::validation::profile {

struct ArtefactRef {
    std::string_view publisher;
    std::string_view repository;
    std::string_view version;  // a tag or a commit
};
// publisher, a space, version: "CEN validation-1.3.17"
std::string to_string(const ArtefactRef& a, const fmt::Spec& spec = {});

inline constexpr ArtefactRef CEN{
    .publisher = "CEN",
    .repository = "ConnectingEurope/eInvoicing-EN16931",
    .version = "validation-1.3.17",
};

// what every run over the EN 16931 rules alone reproduces
inline constexpr std::array<ArtefactRef, 1> CEN_ARTEFACTS{CEN};

}  // namespace belvarn::validation::profile
