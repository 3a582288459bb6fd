// Internal to vetch/: how the script engine's allocator gives freed memory back to the system.
#pragma once

#include <chrono>

namespace enginememory {

// Free memory lies unused this long before the allocator's background scavenger returns it
// to the system. Its default, 0.3 s, is shorter than the pause between two keystrokes: each
// keystroke's work would fault in again the pages the one before freed. Set once per process,
// before the first script context; where the engine lacks the setting, nothing changes.
void keepFreedMemoryFor(std::chrono::milliseconds time);

// Returns the allocator's free memory to the system now, not at its next scavenge.
void releaseFreeMemory();

} // namespace enginememory
