#pragma once
// Business-term numbers and the path that locates a finding.

#include "core/fmt/fmt.hpp"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace belvarn::bt {

struct BtId {
    std::uint16_t number = 0;
    friend constexpr auto operator<=>(BtId, BtId) = default;
};
std::string to_string(BtId id, const fmt::Spec& spec = {});

// The twelve groups a path can name, in their order.
enum class Group : std::uint8_t {
    BG_4, BG_7, BG_10, BG_11, BG_13, BG_16, BG_20, BG_21, BG_22, BG_23, BG_24, BG_25,
};
std::uint16_t number_of(Group g);

struct Path {
    std::optional<Group> group;
    std::optional<std::uint64_t> index;  // 0-based, meaningful with a list group
    std::optional<BtId> term;

    friend constexpr bool operator==(const Path&, const Path&) = default;
};
std::string to_string(const Path& p, const fmt::Spec& spec = {});

}  // namespace belvarn::bt
