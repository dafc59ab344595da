#include "formats/ubl/once.hpp"

#include "formats/ubl/once_rows.hpp"

namespace belvarn_formats::ubl {

const xml::Once& once_table() {
    static const xml::Once table = xml::Once::make(once_rows);
    return table;
}

}  // namespace belvarn_formats::ubl
