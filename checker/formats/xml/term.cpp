/*
 * Spells terms and indexed groups as text; to_string joins group and id before padding, so the
 * spec applies to the whole, as in "BG-27/BT-136".
 */
#include "formats/xml/term.hpp"

namespace belvarn_formats::xml {

std::string to_string(const Term& t, const belvarn::fmt::Spec& spec) {
    if (t.group.empty()) return belvarn::fmt::padded(spec, t.id);
    std::string text;
    text.reserve(t.group.size() + 1 + t.id.size());
    text.append(t.group).append("/").append(t.id);
    return belvarn::fmt::padded(spec, text);
}

std::string indexed(std::string_view group, std::size_t index) {
    return std::string(group) + "[" + std::to_string(index) + "]";
}

}  // namespace belvarn_formats::xml
