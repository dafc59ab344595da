#pragma once
// The paths the XRechnung, CVD and extension checks report at.

#include "core/bt/bt.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace belvarn::validation::rules::xrechnung::paths {

// a document-level term, such as BT-20
constexpr bt::Path term(std::uint16_t t) {
    return bt::Path{.group = std::nullopt, .index = std::nullopt, .term = bt::BtId{t}};
}
// a group as a whole, such as BG-4
constexpr bt::Path group(bt::Group g) { return bt::Path{.group = g, .index = std::nullopt, .term = std::nullopt}; }
// a term of a group without index, such as BG-16/BT-84
constexpr bt::Path in_group(bt::Group g, std::uint16_t t) {
    return bt::Path{.group = g, .index = std::nullopt, .term = bt::BtId{t}};
}
// a term of one element of a list group, such as BG-25[2]/BT-131
constexpr bt::Path at(bt::Group g, std::size_t i, std::uint16_t t) {
    return bt::Path{.group = g, .index = i, .term = bt::BtId{t}};
}

}  // namespace belvarn::validation::rules::xrechnung::paths
