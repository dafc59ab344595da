// Converting through the model: the front door reads and writes, the receive decision
// assesses the source.
#include "formats/receive/receive.hpp"
#include "formats/write.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace belvarn_formats {

std::expected<Converted, ConvertError> convert(std::string_view bytes, Syntax target, bool allow_loss) {
    auto read = read_with(bytes, zugferd::Limits{});
    if (!read) return std::unexpected(ConvertError{std::move(read.error())});
    auto written = write_unchecked(read->invoice, target);
    if (!written) return std::unexpected(ConvertError{std::move(written.error())});

    std::vector<report::Entry> lost;
    std::ranges::copy_if(read->entries, std::back_inserter(lost), is_loss);
    std::ranges::copy_if(written->entries, std::back_inserter(lost), is_loss);
    // Losses from reading and from writing are judged together, so a conversion is refused before
    // the source is assessed, and the refusal carries both kinds.
    if (!allow_loss && !lost.empty()) return std::unexpected(ConvertError{ConvertError::Lost{std::move(lost)}});

    // Assessing comes last because it takes `read` over by move: the writer needs its invoice and
    // the loss filter its entries first, which is why the filter copies them.
    receive::Received received = receive::assess(std::move(read), receive::Policy{});
    return Converted{.written = std::move(*written), .report = std::move(received.report), .lost = std::move(lost)};
}

}  // namespace belvarn_formats
