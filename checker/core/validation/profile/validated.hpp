#pragma once
// An invoice that passed validation under a profile type: what the profile-typed
// writer and the hybrid-PDF embedder demand.

#include "core/invoice/invoice.hpp"
#include "core/validation/profile/profile.hpp"
#include "core/validation/validation.hpp"

#include <concepts>
#include <expected>
#include <memory>
#include <utility>

namespace belvarn::validation::profile {

// The invoice given back with the report that refused it; one allocation keeps
// the error as small as a pointer.
struct Rejected {
    struct Pair {
        invoice::Invoice invoice;
        ValidationReport report;
    };
    std::unique_ptr<Pair> held;
};

// A type naming one profile: profiles::En16931, profiles::XRechnung.
template <class P>
concept ProfileType = requires {
    { P::profile() } -> std::same_as<const Profile&>;
};

template <ProfileType P>
class Validated {
public:
    // Runs P's profile over the invoice: valid (no fatal finding) makes it
    // Validated and drops the report, anything else is Rejected.
    static std::expected<Validated, Rejected> make(invoice::Invoice invoice) {
        ValidationReport report = P::profile().validate(invoice);
        if (is_valid(report)) return Validated(std::move(invoice));
        return std::unexpected(Rejected{std::make_unique<Rejected::Pair>(std::move(invoice), std::move(report))});
    }

    const invoice::Invoice& invoice() const { return invoice_; }
    static const Profile& profile() { return P::profile(); }

private:
    explicit Validated(invoice::Invoice invoice) : invoice_(std::move(invoice)) {}
    invoice::Invoice invoice_;
};

}  // namespace belvarn::validation::profile
