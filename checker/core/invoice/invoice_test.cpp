#include "core/invoice/invoice.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace belvarn::invoice {
namespace {

using namespace std::string_view_literals;

TEST(Code, IsInComparesBytesOverASortedList) {
    // byte order: "633" before "71", a prefix first, capitals before small letters,
    // bytes above 0x7F last
    static constexpr std::array<std::string_view, 7> list{"", "380", "633", "71", "7A", "S", "\xC3\x9F"};
    static_assert(std::ranges::is_sorted(list));
    struct Case {
        std::string_view code;
        bool want;
    };
    const Case cases[] = {
        {"380", true}, {"71", true},    {"633", true},  {"", true},           {"\xC3\x9F", true},
        {"38", false}, {"3800", false}, {" 380", false}, {"380 ", false},     {"s", false},
        {"7a", false}, {"\xC3", false}, {"S\0"sv, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(is_in(c.code, list), c.want);
    }
    EXPECT_FALSE(is_in("", std::span<const std::string_view>{}));
    EXPECT_FALSE(is_in("S", std::span<const std::string_view>{}));
}

TEST(InvoiceNote, MakeHoldsTheTextWithoutSubject) {
    for (const std::string text : {"Thanks", "", "  padded  "}) {
        SCOPED_TRACE(text);
        const InvoiceNote note = InvoiceNote::make(text);
        EXPECT_EQ(note.note, std::optional<std::string>(text));
        EXPECT_EQ(note.subject_code, std::nullopt);
    }
}

}  // namespace
}  // namespace belvarn::invoice
