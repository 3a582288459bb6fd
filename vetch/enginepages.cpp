#include "vetch/enginepages.h"

#include <jsc/jsc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

// The engine's allocator maps its regions through the C library's mmap, which this executable
// stands in for (its definition comes before the library's when the engine's calls are bound):
// each call goes to the system as it was, and the regions of the engine's heap are noted so
// that their advice can be given when it is wanted. A sanitizer wraps mmap itself, and its
// wrapper is not to be replaced; and the call to the system is mmap's own only on 64-bit Linux.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__linux__) || !defined(__LP64__)
#define QUILLET_ENGINE_PAGES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QUILLET_ENGINE_PAGES 0
#endif
#endif
#ifndef QUILLET_ENGINE_PAGES
#define QUILLET_ENGINE_PAGES 1
#endif

namespace {

#if QUILLET_ENGINE_PAGES
// The engine reserves its heap in a few large regions (gigabytes of address space, committed
// as it grows) and maps more of them as a large heap grows: regions of 2 MB and more, made
// writable (and not executable: that is its compiled code) at once, are its heap's.
constexpr std::size_t regionFrom = std::size_t(2) << 20;

struct Region {
    std::atomic<void*> start{nullptr};
    std::atomic<std::size_t> length{0};
};
// Regions past the last slot are advised when mapped once huge pages are in use, and not
// noted before (a process maps a handful).
std::array<Region, 256> regions;
std::atomic<std::size_t> regionCount{0};
std::atomic<bool> hugePages{false};

void advise(void* start, std::size_t length)
{
    madvise(start, length, MADV_HUGEPAGE);
}

// The base address of the engine's library, and whether `code` lies in it.
bool isEngineCode(const void* code)
{
    static const void* const engineBase = [] {
        Dl_info info{};
        return dladdr(reinterpret_cast<const void*>(&jsc_context_new), &info) ? info.dli_fbase : nullptr;
    }();
    Dl_info info{};
    return engineBase && dladdr(code, &info) && info.dli_fbase == engineBase;
}

void noteMapping(void* start, std::size_t length, int prot, int flags, const void* caller)
{
    if (length < regionFrom || !(flags & MAP_ANONYMOUS) || !(flags & MAP_PRIVATE) || (flags & MAP_STACK) ||
        !(prot & PROT_WRITE) || (prot & PROT_EXEC) || !isEngineCode(caller))
        return;
    const std::size_t slot = regionCount.fetch_add(1);
    if (slot < regions.size()) {
        regions[slot].length.store(length);
        regions[slot].start.store(start);
    }
    if (hugePages.load())
        advise(start, length);
}
#endif

} // namespace

#if QUILLET_ENGINE_PAGES
extern "C" void* mmap(void* addr, std::size_t length, int prot, int flags, int fd, off_t offset) noexcept
{
    const long result = syscall(SYS_mmap, addr, length, prot, flags, fd, offset);
    void* const start = result == -1 ? MAP_FAILED : reinterpret_cast<void*>(result);
    if (start != MAP_FAILED)
        noteMapping(start, length, prot, flags, __builtin_return_address(0));
    return start;
}
#endif

namespace enginepages {

void useHugePages()
{
#if QUILLET_ENGINE_PAGES
    // QUILLET_HUGE_PAGES=0 keeps the small pages (to compare, or to spare the memory).
    static const bool wanted = [] {
        const char* setting = std::getenv("QUILLET_HUGE_PAGES");
        return !setting || std::strcmp(setting, "0") != 0;
    }();
    if (!wanted || hugePages.exchange(true))
        return;
    const std::size_t count = std::min(regionCount.load(), regions.size());
    for (std::size_t k = 0; k < count; ++k) {
        // A slot taken but not yet written (a mapping under way on another thread) is advised
        // by that thread, which sees the flag set.
        if (void* start = regions[k].start.load())
            advise(start, regions[k].length.load());
    }
#endif
}

bool usesHugePages()
{
#if QUILLET_ENGINE_PAGES
    return hugePages.load();
#else
    return false;
#endif
}

} // namespace enginepages
