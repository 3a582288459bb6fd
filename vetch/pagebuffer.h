// Internal to vetch/: a large buffer of UTF-16 code units in pages of its own.
#pragma once

#include <cstddef>

// Memory mapped for one large text on its way into the engine, asked for in huge pages where
// the system gives them: on a machine where each page fault is dear, 16 MB of 4 KB pages cost
// thousands of faults. Given back to the system whole when the buffer goes, unless kept.
class PageBuffer {
public:
    PageBuffer() = default;
    ~PageBuffer();
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    // Room for at least `units` code units, keeping those held; false when none can be had.
    bool reserve(std::size_t units);
    char16_t* data() const { return m_data; }
    std::size_t capacity() const { return m_bytes / sizeof(char16_t); }
    // Gives up the first `units` code units for the rest of the process: they are never
    // unmapped, and the whole pages past them are given back now. The buffer is then empty.
    void keepForever(std::size_t units);

private:
    char16_t* m_data = nullptr;
    std::size_t m_bytes = 0;
};
