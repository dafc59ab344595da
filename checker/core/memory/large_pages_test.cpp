#include "core/memory/large_pages.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace belvarn::memory {
namespace {

// Faulting pages in ahead leaves what they hold alone, whatever the alignment and size.
TEST(Prefault, KeepsTheBytes) {
    std::vector<unsigned char> buffer((std::size_t{3} << 20) + 123);
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<unsigned char>(i * 31 + 7);
    const std::vector<unsigned char> before = buffer;
    for (const std::size_t skip : {0, 1, 4095}) prefault(buffer.data() + skip, buffer.size() - skip);
    prefault(buffer.data(), 100);  // below the size worth a call
    prefault(nullptr, 0);
    EXPECT_EQ(buffer, before);
}

// Large vectors start on a huge-page boundary and keep their elements across growth from
// small to large and back; small ones come from the usual allocator.
TEST(LargePages, AlignsLargeVectorsAndKeepsTheirElements) {
    std::vector<std::uint32_t, LargePages<std::uint32_t>> v;
    for (std::uint32_t i = 0; i < (3u << 20) / 4; ++i) v.push_back(i * 7);  // grows through both paths
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % LargePages<std::uint32_t>::huge, 0u);
    for (std::uint32_t i = 0; i < v.size(); ++i) ASSERT_EQ(v[i], i * 7);
    v.resize(10);
    v.shrink_to_fit();
    EXPECT_EQ(v.back(), 63u);
    const std::vector<std::uint32_t, LargePages<std::uint32_t>> copy = v;
    EXPECT_EQ(copy, v);
}

}  // namespace
}  // namespace belvarn::memory
