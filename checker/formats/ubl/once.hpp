#pragma once
// The UBL once-only rules compiled for the check: constant data from the table generator.

#include "formats/xml/once.hpp"

namespace belvarn_formats::ubl {

// The same read-only index on every call; nothing to build, safe from several threads.
const xml::Once& once_table();

}  // namespace belvarn_formats::ubl
