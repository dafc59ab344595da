#pragma once
// Elements that hold nothing: no child element and no text but white space. The model
// cannot tell such an element from an absent one, so some rules need the tree.

#include "formats/xml/xml.hpp"

#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace belvarn_formats::xml {

// `element` and everything below it, in document order; an element whose local name is
// in `exempt` is never reported (what is below it still is). Attributes do not count.
std::vector<Node> empty_elements(Node element, std::span<const std::string_view> exempt = {});
// The same, handed to `visit` one by one: hostile documents hold millions of them.
void each_empty_element(Node element, std::span<const std::string_view> exempt,
                        const std::function<void(Node)>& visit);

}  // namespace belvarn_formats::xml
