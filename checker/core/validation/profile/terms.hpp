#pragma once
// The business terms the profiles' restrictions examine, one accessor each.

#include "core/validation/profile/profile.hpp"

namespace belvarn::validation::profile::terms {

extern const TermAccessor PAYMENT_INSTRUCTIONS;  // BG-16: "present" when there are payment instructions
extern const TermAccessor SELLER_CITY;           // BG-4/BT-37
extern const TermAccessor SELLER_POST_CODE;      // BG-4/BT-38
extern const TermAccessor SELLER_CONTACT_POINT;  // BG-4/BT-41
extern const TermAccessor SELLER_CONTACT_PHONE;  // BG-4/BT-42
extern const TermAccessor SELLER_CONTACT_EMAIL;  // BG-4/BT-43
extern const TermAccessor BUYER_CITY;            // BG-7/BT-52
extern const TermAccessor BUYER_POST_CODE;       // BG-7/BT-53
extern const TermAccessor VAT_RATE;              // BG-23[i]/BT-119, one slot per VAT breakdown group
extern const TermAccessor BUYER_REFERENCE;       // BT-10
extern const TermAccessor TYPE_CODE;             // BT-3
extern const TermAccessor SPECIFICATION_ID;      // BT-24

}  // namespace belvarn::validation::profile::terms
