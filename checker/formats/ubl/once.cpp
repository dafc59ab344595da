/*
 * Returns once_index by reference, so callers share it and own nothing.
 */
#include "formats/ubl/once.hpp"

#include "formats/ubl/once_rows.hpp"

namespace belvarn_formats::ubl {

const xml::Once& once_table() { return once_index; }

}  // namespace belvarn_formats::ubl
