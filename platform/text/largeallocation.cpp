#include "largeallocation.h"

#include <cstdlib>
#include <sys/mman.h>

namespace largeallocation {

void* allocate(std::size_t bytes)
{
    // A whole number of huge pages, so that the advice covers the last one too.
    const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
    void* memory = std::aligned_alloc(HugePage, rounded);
    // Only advice: where transparent huge pages are off, small pages serve as before.
    if (memory)
        madvise(memory, rounded, MADV_HUGEPAGE);
    return memory;
}

void release(void* memory)
{
    std::free(memory);
}

} // namespace largeallocation
