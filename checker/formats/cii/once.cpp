/*
 * Hands out once_index by reference, so callers needn't include its rows.
 */
#include "formats/cii/once.hpp"

#include "formats/cii/once_rows.hpp"

namespace belvarn_formats::cii {

const xml::Once& once_table() { return once_index; }

}  // namespace belvarn_formats::cii
