#include "storage/LargeAllocator.h"

#include <sys/mman.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstdlib>

#include "foundation/UtilParallel.h"
#include "foundation/UtilProcess.h"

namespace molvex {

namespace {

constexpr size_t kLargePage = size_t(2) << 20;
constexpr size_t kPageBytes = 4096;
// Each part touches at least this much, a large page: fewer pages would not pay for the task.
constexpr size_t kLeastPartBytes = size_t(2) << 20;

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

void TouchPagesInParts(unsigned char* bytes, size_t count, size_t parts) {
    if (count == 0) return;
    // Isolated: a thread waiting for its parts must not take up another task of the pool (a bulk
    // write's line parts, say) and leave the pages it was touching waiting behind it.
    tbb::this_task_arena::isolate([&] {
        ForEachPart(parts, [&](size_t part) {
            const size_t first = count * part / parts;
            const size_t end = count * (part + 1) / parts;
            for (size_t offset = first; offset < end; offset += kPageBytes) bytes[offset] = 0;
        });
    });
}

size_t TouchParts(size_t bytes) {
    return std::clamp<size_t>(bytes / kLeastPartBytes, 1, static_cast<size_t>(std::max(1, GetProcessorCount())));
}

}  // namespace molvex
