#pragma once
// The business term an element stands for, as the readers and writers of both
// syntaxes name it in their entries.

#include "core/fmt/fmt.hpp"

#include <string>
#include <string_view>

namespace belvarn_formats::xml {

// Borrowed texts: the caller keeps an indexed group ("BG-25[0]") alive while the term is used.
struct Term {
    std::string_view group;  // BG-27, BG-25[0]/BG-28[1]; empty outside a group
    std::string_view id;     // BT-136
};

// "{group}/{id}", or the id alone when the group is empty
std::string to_string(const Term& t, const belvarn::fmt::Spec& spec = {});

// A list group with the index its member takes: indexed("BG-23", 0) is "BG-23[0]".
std::string indexed(std::string_view group, std::size_t index);

}  // namespace belvarn_formats::xml
