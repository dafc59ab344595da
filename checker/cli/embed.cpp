#include "cli/embed.hpp"

#include "cli/input/input.hpp"
#include "cli/write_out.hpp"
#include "core/invoice/invoice.hpp"
#include "core/json/json.hpp"
#include "core/profiles/profiles.hpp"
#include "core/validation/profile/validated.hpp"
#include "core/validation/validation.hpp"
#include "formats/error.hpp"
#include "formats/read.hpp"
#include "formats/zugferd/embed/embed.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <variant>

namespace belvarn_cli {
namespace {

namespace embed = belvarn_formats::zugferd::embed;

// The invoice in its JSON envelope or as a document; the reader's entries are not wanted.
std::expected<belvarn::invoice::Invoice, std::string> invoice_of(std::string_view bytes) {
    if (is_invoice_json(bytes)) {
        auto invoice = belvarn::invoice::Invoice::deserialize(bytes);
        if (!invoice) return std::unexpected(belvarn::json::to_string(invoice.error()));
        return std::move(*invoice);
    }
    auto read = belvarn_formats::read(bytes);
    if (!read) return std::unexpected(belvarn_formats::to_string(read.error()));
    return std::move(read->invoice);
}

// "belvarn: {invoice}: not embedded — the invoice is not valid", a line feed, the
// report's text form and a line feed, on standard error.
void not_valid(const std::filesystem::path& invoice, const belvarn::validation::ValidationReport& report) {
    warn("belvarn: " + input::display(invoice) + ": not embedded — the invoice is not valid\n" +
         belvarn::validation::to_string(report) + "\n");
}

// Validated under P, then embedded; the new file's bytes, or the status of a refusal
// already printed.
template <class P>
std::expected<std::string, std::uint8_t> validated_and_embedded(std::string_view pdf, belvarn::invoice::Invoice invoice,
                                                                const command::Embed& c) {
    auto validated = belvarn::validation::profile::Validated<P>::make(std::move(invoice));
    if (!validated) {
        not_valid(c.invoice, validated.error().held->report);
        return std::unexpected(1);
    }
    const embed::EmbedOptions options{
        .metadata = std::nullopt,
        .time = std::nullopt,
        .relationship = c.relationship == RelationshipArg::source ? embed::Relationship::Source
                                                                   : embed::Relationship::Alternative,
    };
    auto written = embed::embed<P>(pdf, *validated, options);
    if (!written) {
        warn("belvarn: " + input::display(c.pdf) + ": not embedded: " + embed::to_string(written.error()) + "\n");
        return std::unexpected(1);
    }
    return std::move(*written);
}

}  // namespace

bool is_invoice_json(std::string_view bytes) {
    const std::size_t first = bytes.find_first_not_of(" \t\n\r");
    return first != std::string_view::npos && bytes[first] == '{';
}

Outcome run_embed(const command::Embed& c) {
    // both read before anything is judged: with both "-" the PDF takes all of standard input
    const auto pdf = input::bytes(c.pdf);
    if (!pdf) return std::unexpected(pdf.error());
    const auto bytes = input::bytes(c.invoice);
    if (!bytes) return std::unexpected(bytes.error());
    const std::string shown = input::display(c.invoice);
    auto invoice = invoice_of(bytes->view());
    if (!invoice) return std::unexpected(shown + ": " + invoice.error());

    const belvarn::validation::profile::Profile* profile = nullptr;
    if (c.profile) {
        auto resolved = resolve(*c.profile);
        if (!resolved) return std::unexpected(std::move(resolved.error()));
        profile = *resolved;
    } else {
        const auto declared = belvarn::profiles::classify(invoice->specification_id);
        const auto* known = std::get_if<belvarn::profiles::Known>(&declared);
        if (known == nullptr) {
            warn("belvarn: " + shown +
                 ": BT-24 names no profile this build knows; pass --profile en16931 or xrechnung\n");
            return 1;
        }
        profile = known->profile;
    }

    // by identity: only these two have a carrier and a profile type
    std::expected<std::string, std::uint8_t> written;
    if (profile == &belvarn::profiles::EN16931) {
        written = validated_and_embedded<belvarn::profiles::En16931>(pdf->view(), std::move(*invoice), c);
    } else if (profile == &belvarn::profiles::XRECHNUNG) {
        written = validated_and_embedded<belvarn::profiles::XRechnung>(pdf->view(), std::move(*invoice), c);
    } else {
        warn("belvarn: " + shown + ": " + std::string(profile->name) +
             " has no ZUGFeRD / Factur-X carrier; embed writes EN 16931 and XRechnung\n");
        return 1;
    }
    if (!written) return written.error();
    if (auto error = write_out(c.output, *written)) return std::unexpected(std::move(*error));
    return 0;
}

}  // namespace belvarn_cli
