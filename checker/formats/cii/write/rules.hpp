#pragma once

#include "formats/cii/order/order.hpp"
#include "formats/cii/prohibitions/prohibitions.hpp"
#include "formats/xml/write.hpp"

namespace belvarn_formats::cii::write {

// What rendering enforces on written CII: the D16B element order and CEN's CII prohibitions.
inline constexpr xml::SchemaRules RULES{
    .children_of = &order::children_of,
    .forbidden_path = &prohibitions::forbidden_path,
    .forbidden_attribute = &prohibitions::forbidden_attribute,
};

}  // namespace belvarn_formats::cii::write
