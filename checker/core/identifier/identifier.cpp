/*
 * Builds an Identifier whose scheme is present even when the given view is empty.
 */
#include "core/identifier/identifier.hpp"

#include <utility>

namespace belvarn::identifier {

Identifier Identifier::schemed(std::string content, std::string_view scheme) {
    return Identifier{.content = std::move(content), .scheme = std::string(scheme), .scheme_version = {}};
}

}  // namespace belvarn::identifier
