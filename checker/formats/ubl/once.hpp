#pragma once
// The UBL once-only rules compiled for the check, built on first use.

#include "formats/xml/once.hpp"

namespace belvarn_formats::ubl {

// The same read-only index on every call; safe to call from several threads.
const xml::Once& once_table();

}  // namespace belvarn_formats::ubl
