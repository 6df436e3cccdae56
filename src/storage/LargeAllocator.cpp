#include "storage/LargeAllocator.h"

#include <sys/mman.h>

#include <cstdlib>

namespace molvex {

namespace {

constexpr size_t kLargePage = size_t(2) << 20;

}  // namespace

void* TLargeAllocatorBase::AllocateLarge(size_t bytes) {
    const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* memory = std::aligned_alloc(kLargePage, rounded);
    if (memory == nullptr) throw std::bad_alloc();
    // Only a hint: without transparent huge pages the memory is used as it is.
    madvise(memory, rounded, MADV_HUGEPAGE);
    return memory;
}

void TLargeAllocatorBase::FreeLarge(void* memory) { std::free(memory); }

}  // namespace molvex
