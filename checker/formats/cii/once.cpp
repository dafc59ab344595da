#include "formats/cii/once.hpp"

#include "formats/cii/once_rows.hpp"

namespace belvarn_formats::cii {

const xml::Once& once_table() {
    static const xml::Once table = xml::Once::make(once_rows);
    return table;
}

}  // namespace belvarn_formats::cii
