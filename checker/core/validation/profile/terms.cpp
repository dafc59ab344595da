/*
 * Reads single business terms out of an invoice and publishes each reader as a constant with its
 * display name and term number. A restriction points at such a constant; the check calls its
 * getter, tests the returned slots and builds the message from the label. Getters for terms that
 * occur once return one slot even when the value is absent, so that a mandatory term has a place
 * to report.
 */
#include "core/validation/profile/terms.hpp"

#include "core/invoice/invoice.hpp"
#include "core/numeric/numeric.hpp"

namespace belvarn::validation::profile::terms {
namespace {

using bt::BtId;
using bt::Group;
using bt::Path;

// The slot holds its own copy of the value, so it does not depend on the invoice staying alive.
std::vector<Slot> one(Path path, const std::optional<std::string>& value) { return {Slot{path, value}}; }

// The slot tells whether the payment group exists, not what it contains, so it suits Mandatory and
// NotUsed; a CodeValues restriction would be comparing against the word "present".
std::vector<Slot> payment_instructions(const invoice::Invoice& inv) {
    return {Slot{Path{.group = Group::BG_16},
                 inv.payment ? std::optional<std::string>("present") : std::nullopt}};
}
std::vector<Slot> seller_city(const invoice::Invoice& inv) {
    // The middle path member is the occurrence index, left empty because the seller group is not
    // repeated; vat_rate fills it.
    return one(Path{Group::BG_4, std::nullopt, BtId{37}}, inv.seller.address.city);
}
std::vector<Slot> seller_post_code(const invoice::Invoice& inv) {
    return one(Path{Group::BG_4, std::nullopt, BtId{38}}, inv.seller.address.post_code);
}
std::vector<Slot> seller_contact_point(const invoice::Invoice& inv) {
    // The contact point is read from the contact's name field.
    return one(Path{Group::BG_4, std::nullopt, BtId{41}}, inv.seller.contact.name);
}
std::vector<Slot> seller_contact_phone(const invoice::Invoice& inv) {
    return one(Path{Group::BG_4, std::nullopt, BtId{42}}, inv.seller.contact.phone);
}
std::vector<Slot> seller_contact_email(const invoice::Invoice& inv) {
    return one(Path{Group::BG_4, std::nullopt, BtId{43}}, inv.seller.contact.email);
}
std::vector<Slot> buyer_city(const invoice::Invoice& inv) {
    return one(Path{Group::BG_7, std::nullopt, BtId{52}}, inv.buyer.address.city);
}
std::vector<Slot> buyer_post_code(const invoice::Invoice& inv) {
    return one(Path{Group::BG_7, std::nullopt, BtId{53}}, inv.buyer.address.post_code);
}
// An empty breakdown gives no slots, so no restriction on the rate can report anything for such an
// invoice.
std::vector<Slot> vat_rate(const invoice::Invoice& inv) {
    std::vector<Slot> out;
    out.reserve(inv.vat_breakdown.size());
    for (std::size_t i = 0; i < inv.vat_breakdown.size(); ++i) {
        // A missing rate still gets its slot. With three groups and no rate in the second,
        // Mandatory reports once, at index 1.
        const auto& rate = inv.vat_breakdown[i].rate;
        out.push_back(Slot{Path{Group::BG_23, i, BtId{119}},
                           rate ? std::optional<std::string>(to_string(*rate)) : std::nullopt});
    }
    return out;
}
std::vector<Slot> buyer_reference(const invoice::Invoice& inv) {
    // Document-level terms set only the term in the path and leave the group at its default.
    return one(Path{.term = BtId{10}}, inv.buyer_reference);
}
std::vector<Slot> type_code(const invoice::Invoice& inv) { return one(Path{.term = BtId{3}}, inv.type_code); }
std::vector<Slot> specification_id(const invoice::Invoice& inv) {
    return one(Path{.term = BtId{24}}, inv.specification_id);
}

}  // namespace

// The extern declarations in the header give these constants external linkage, which constexpr
// alone would not, so that include must stay. The term is left at 0 here, which makes label()
// return the bare name; the group number is therefore written into the name.
constexpr TermAccessor PAYMENT_INSTRUCTIONS{.name = "PAYMENT INSTRUCTIONS (BG-16)", .get = payment_instructions};
// With Mandatory and no city, label() gives "Seller city (BT-37)" and the message reads "Seller
// city (BT-37) shall be present".
constexpr TermAccessor SELLER_CITY{.name = "Seller city", .get = seller_city, .term = 37};
constexpr TermAccessor SELLER_POST_CODE{.name = "Seller post code", .get = seller_post_code, .term = 38};
constexpr TermAccessor SELLER_CONTACT_POINT{.name = "Seller contact point", .get = seller_contact_point, .term = 41};
constexpr TermAccessor SELLER_CONTACT_PHONE{
    .name = "Seller contact telephone number", .get = seller_contact_phone, .term = 42};
constexpr TermAccessor SELLER_CONTACT_EMAIL{
    .name = "Seller contact email address", .get = seller_contact_email, .term = 43};
constexpr TermAccessor BUYER_CITY{.name = "Buyer city", .get = buyer_city, .term = 52};
constexpr TermAccessor BUYER_POST_CODE{.name = "Buyer post code", .get = buyer_post_code, .term = 53};
// The number here feeds the message, while the one in the getter feeds the finding's path, so the
// two must be changed together.
constexpr TermAccessor VAT_RATE{.name = "VAT category rate", .get = vat_rate, .term = 119};
constexpr TermAccessor BUYER_REFERENCE{.name = "Buyer reference", .get = buyer_reference, .term = 10};
constexpr TermAccessor TYPE_CODE{.name = "Invoice type code", .get = type_code, .term = 3};
constexpr TermAccessor SPECIFICATION_ID{.name = "Specification identifier", .get = specification_id, .term = 24};

}  // namespace belvarn::validation::profile::terms
