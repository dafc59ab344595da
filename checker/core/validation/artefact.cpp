/*
 * Joins publisher and version with one space, leaves the repository out, then pads to the spec.
 */
#include "core/validation/artefact.hpp"

namespace belvarn::validation::profile {

std::string to_string(const ArtefactRef& a, const fmt::Spec& spec) {
    std::string out(a.publisher);
    out += ' ';
    out += a.version;
    return fmt::padded(spec, out);
}

}  // namespace belvarn::validation::profile
