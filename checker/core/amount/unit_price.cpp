#include "core/amount/amount.hpp"

namespace belvarn::amount {

// the same text form as Percentage and Quantity
std::string to_string(const UnitPriceAmount& p, const fmt::Spec& spec) {
    return numeric::to_string(numeric::normalize(p.value), spec);
}

}  // namespace belvarn::amount
