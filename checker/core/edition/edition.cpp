/*
 * Maps each edition to its printed name and pads that name on request.
 */
#include "core/edition/edition.hpp"

#include <utility>

namespace belvarn::edition {

std::string_view name(Edition e) {
    switch (e) {
    case Edition::en16931_2017_a1_2019: return "EN 16931-1:2017+A1:2019";
    case Edition::en16931_2026: return "EN 16931-1:2026";
    }
    // Reached only with a value that is no enumerator, which is undefined behaviour.
    std::unreachable();
}

std::string to_string(Edition e, const fmt::Spec& spec) { return fmt::padded(spec, name(e)); }

}  // namespace belvarn::edition
