// Internal to vetch/: how long the script engine's allocator keeps freed memory.
#pragma once

#include <chrono>

namespace enginememory {

// Free memory lies unused this long before the allocator's background scavenger returns it
// to the system. Its default, 0.3 s, is shorter than the pause between two keystrokes: each
// keystroke's work would fault in again the pages the one before freed. Set once per process,
// before the first script context; where the engine lacks the setting, nothing changes.
void keepFreedMemoryFor(std::chrono::milliseconds time);

} // namespace enginememory
