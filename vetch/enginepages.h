// Internal to vetch/: transparent huge pages for the script engine's heap.
#pragma once

namespace enginepages {

// From now on the memory the engine maps for its heap is advised to take transparent huge
// pages: the regions it reserved so far and those it maps later. A large document's lines,
// queries and commands over every line then take fresh memory two megabytes a fault, not four
// kilobytes: where a fault costs microseconds, tens of thousands of them were most of opening
// a document of a million items. The cost is memory: the engine's sparsely used regions grow
// to whole huge pages (about 20 MB in all), so a process takes them only once it reads a
// large document. Only advice: where the system's huge pages are off ("never"), nothing
// changes; where they are on for every mapping ("always"), the engine had them already.
void useHugePages();

// Whether useHugePages has run (and can: not under a sanitizer, which wraps the same call).
bool usesHugePages();

} // namespace enginepages
