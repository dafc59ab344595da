#pragma once

#include "formats/ubl/order/order.hpp"
#include "formats/ubl/prohibitions/prohibitions.hpp"
#include "formats/xml/write.hpp"

namespace belvarn_formats::ubl::write {

// What rendering enforces on written UBL: the UBL 2.1 element order and CEN's UBL prohibitions.
inline constexpr xml::SchemaRules RULES{
    .children_of = &order::children_of,
    .forbidden_path = &prohibitions::forbidden_path,
    .forbidden_attribute = &prohibitions::forbidden_attribute,
};

}  // namespace belvarn_formats::ubl::write
