/*
 * Prints term numbers and finding paths. The whole text is put together first and padded once at
 * the end, so a width applies to the full path and not to its pieces.
 */
#include "core/bt/bt.hpp"

#include <array>
#include <utility>

namespace belvarn::bt {

namespace {

// Indexed by the enumerator's position, so the order must follow Group: BG_10 stands at index 2
// and yields 10.
constexpr std::array<std::uint16_t, 12> group_numbers{4, 7, 10, 11, 13, 16, 20, 21, 22, 23, 24, 25};
// Catches a changed number of groups, not a changed order.
static_assert(std::to_underlying(Group::BG_25) + 1 == group_numbers.size());

void append_term(std::string& out, BtId id) {
    out += "BT-";
    out += std::to_string(id.number);
}

}  // namespace

std::uint16_t number_of(Group g) { return group_numbers[std::to_underlying(g)]; }

std::string to_string(BtId id, const fmt::Spec& spec) {
    std::string out;
    append_term(out, id);
    return fmt::padded(spec, out);
}

std::string to_string(const Path& p, const fmt::Spec& spec) {
    std::string out;
    if (p.group) {
        out += "BG-";
        out += std::to_string(number_of(*p.group));
        if (p.index) {
            out += '[';
            out += std::to_string(*p.index);
            out += ']';
        }
        if (p.term) {
            out += '/';
            append_term(out, *p.term);
        }
    } else if (p.term) {
        append_term(out, *p.term);  // an index means nothing without its group
    } else {
        out = "Invoice";
    }
    return fmt::padded(spec, out);
}

}  // namespace belvarn::bt
