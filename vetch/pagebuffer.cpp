#include "vetch/pagebuffer.h"

#include <algorithm>

#include <sys/mman.h>

namespace {

void adviseHugePages(void* start, std::size_t bytes)
{
    // Only advice: where transparent huge pages are off, small pages serve as before.
    madvise(start, bytes, MADV_HUGEPAGE);
}

} // namespace

PageBuffer::~PageBuffer()
{
    if (m_data)
        munmap(m_data, m_bytes);
}

bool PageBuffer::reserve(std::size_t units)
{
    if (units <= capacity())
        return true;
    const std::size_t page = 2 << 20; // a huge page: the mapping is a whole number of them
    const std::size_t bytes = (units * sizeof(char16_t) + page - 1) / page * page;
    void* memory = m_data ? mremap(m_data, m_bytes, bytes, MREMAP_MAYMOVE)
                          : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    adviseHugePages(memory, bytes);
    m_data = static_cast<char16_t*>(memory);
    m_bytes = bytes;
    return true;
}

void PageBuffer::keepForever(std::size_t units)
{
    const std::size_t page = 2 << 20;
    const std::size_t kept = std::min(m_bytes, (units * sizeof(char16_t) + page - 1) / page * page);
    if (kept < m_bytes)
        munmap(reinterpret_cast<char*>(m_data) + kept, m_bytes - kept);
    m_data = nullptr;
    m_bytes = 0;
}
