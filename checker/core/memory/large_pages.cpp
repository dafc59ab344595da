/*
 * Trims a buffer to whole pages, then advises huge pages before populating, since the advice must
 * be in place when the pages are faulted in.
 */
#include "core/memory/large_pages.hpp"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace belvarn::memory {

void prefault(void* data, std::size_t size) {
#if defined(MADV_POPULATE_WRITE)
    constexpr std::size_t worth = std::size_t{256} << 10;
    if (size < worth) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // madvise needs a page-aligned start; with 4 KiB pages, address 0x1001 and size 0x40000 give
    // 0x2000 to 0x41000.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) / page * page;
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    const auto huge_begin = (begin + huge - 1) / huge * huge;
    const auto huge_end = end / huge * huge;
#if defined(MADV_HUGEPAGE)
    // Without an aligned 2 MiB block inside, huge_end can fall below huge_begin and the unsigned
    // length would wrap.
    if (huge_end > huge_begin) (void)::madvise(reinterpret_cast<void*>(huge_begin), huge_end - huge_begin, MADV_HUGEPAGE);
#endif
    if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace belvarn::memory
