#include "vetch/enginememory.h"

#include <cstdint>
#include <dlfcn.h>

// Exported by JavaScriptCore but not declared in its GLib headers.
namespace WTF {
void releaseFastMallocFreeMemory();
}

namespace enginememory {

void keepFreedMemoryFor(std::chrono::milliseconds time)
{
    // The scavenger's age limit, in nanoseconds. Looked up, not linked: an executable that
    // named it would get its own copy of the variable, which the engine might never read.
    auto* maxAge = static_cast<std::uint64_t*>(dlsym(RTLD_DEFAULT, "pas_scavenger_max_epoch_delta"));
    if (maxAge && time.count() > 0)
        *maxAge = std::uint64_t(std::chrono::nanoseconds(time).count());
}

void releaseFreeMemory()
{
    WTF::releaseFastMallocFreeMemory();
}

} // namespace enginememory
