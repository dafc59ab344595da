#pragma once
// Memory for the large vectors filled once per document: a tree's nodes and attributes,
// an invoice's lines.

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

namespace belvarn::memory {

// Faults in the whole pages of a buffer of at least 256 KiB that is about to be filled, with
// one call instead of one trap per page, and asks for transparent huge pages where 2 MiB
// fit: on a virtual machine the first write to every small page traps, which costs more
// than filling it. Without MADV_POPULATE_WRITE (Linux before 5.14) or huge pages the pages
// fault as before.
void prefault(void* data, std::size_t size);

// From 1 MiB on, memory in whole 2 MiB steps on a 2 MiB boundary, so that all of it can
// be huge pages, faulted in at once; below, the usual allocator, faulted in from 256 KiB.
template <class T>
struct LargePages {
    using value_type = T;
    static constexpr std::size_t huge = std::size_t{2} << 20;
    static constexpr std::size_t from = std::size_t{1} << 20;

    LargePages() = default;
    template <class U>
    LargePages(const LargePages<U>&) {}  // rebinding converts implicitly

    T* allocate(std::size_t n) {
        if (n > (std::numeric_limits<std::size_t>::max() - huge) / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < from) {
            T* p = std::allocator<T>{}.allocate(n);
            prefault(p, bytes);
            return p;
        }
        const std::size_t rounded = (bytes + huge - 1) / huge * huge;
        void* p = std::aligned_alloc(huge, rounded);
        if (p == nullptr) throw std::bad_alloc();
        prefault(p, rounded);  // the last huge page is whole memory once touched anyway
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) {
        if (n * sizeof(T) < from) {
            std::allocator<T>{}.deallocate(p, n);
        } else {
            std::free(p);
        }
    }
    friend bool operator==(const LargePages&, const LargePages&) = default;
};

}  // namespace belvarn::memory
