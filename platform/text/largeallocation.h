// Internal to the text layer: the memory of large buffers (a long text's code units, its
// attribute runs), asked for in huge pages where the system gives them. Fresh memory is dear on
// some machines (tens of microseconds a 4 KB page): a document of 100k lines fills 16 MB of text
// storage, and the first batch that moves its gap fills megabytes more.
#pragma once

#include <cstddef>

namespace largeallocation {

// From this size on, allocate() serves a buffer.
inline constexpr std::size_t HugePage = std::size_t(2) << 20;

// Memory for `bytes` (HugePage or more), aligned to a huge page; nullptr when none is left.
// Give it back with release().
void* allocate(std::size_t bytes);
void release(void* memory);

} // namespace largeallocation
