#include "core/invoice/invoice.hpp"

#include <algorithm>
#include <utility>

namespace belvarn::invoice {

bool is_in(std::string_view code, std::span<const std::string_view> sorted_list) {
    // string_view compares as unsigned bytes, a prefix first: the list's order
    return std::ranges::binary_search(sorted_list, code);
}

InvoiceNote InvoiceNote::make(std::string note) {
    return InvoiceNote{.subject_code = {}, .note = std::move(note)};
}

}  // namespace belvarn::invoice
