// A sequence kept with a gap at the place of the last change: the elements before the gap at
// the front of one allocation, those after it at the back. Inserting or erasing at the gap costs
// what is inserted or erased; moving the gap costs the elements it passes. Edits that come in
// text order (the batches of a text storage) so move each element at most once per batch,
// instead of moving everything after each edit.
//
// A caller whose elements hold positions keeps those after the gap relative to the end (so an
// edit at the gap leaves them as they are): the crossing function given to moveGap() converts
// each element that passes the gap.
#pragma once

#include "largeallocation.h"

#include <QtGlobal>
#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Leaves elements of trivial types uninitialised when a vector grows: the gap of a long text is
// never read, and zeroing it would touch every page of it. A large vector's memory is asked for
// in huge pages (largeallocation.h).
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() = default;
    template <typename U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    T* allocate(std::size_t n)
    {
        if (n * sizeof(T) < largeallocation::HugePage)
            return std::allocator<T>::allocate(n);
        if (void* memory = largeallocation::allocate(n * sizeof(T)))
            return static_cast<T*>(memory);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n * sizeof(T) < largeallocation::HugePage)
            std::allocator<T>::deallocate(p, n);
        else
            largeallocation::release(p);
    }
};

template <typename T>
class GapVector {
public:
    qsizetype size() const { return qsizetype(m_data.size()) - (m_gapEnd - m_gapStart); }
    bool isEmpty() const { return size() == 0; }
    // Logical index of the first element after the gap.
    qsizetype gapPosition() const { return m_gapStart; }

    const T& operator[](qsizetype i) const { return m_data[size_t(physical(i))]; }
    T& operator[](qsizetype i) { return m_data[size_t(physical(i))]; }
    const T& back() const { return (*this)[size() - 1]; }

    // The elements before the gap and after it, each contiguous.
    const T* frontData() const { return m_data.data(); }
    const T* backData() const { return m_data.data() + m_gapEnd; }

    void clear()
    {
        m_data.clear();
        m_data.shrink_to_fit();
        m_gapStart = m_gapEnd = 0;
    }

    // Moves the gap before logical index `i`, calling crossing(element) on each element that
    // passes from one side to the other.
    template <typename Crossing>
    void moveGap(qsizetype i, Crossing crossing)
    {
        if (i < m_gapStart) {
            // [i, gapStart) go behind the gap.
            const qsizetype n = m_gapStart - i;
            for (qsizetype k = i; k < m_gapStart; ++k)
                crossing(m_data[size_t(k)]);
            std::move_backward(m_data.begin() + i, m_data.begin() + m_gapStart, m_data.begin() + m_gapEnd);
            m_gapStart -= n;
            m_gapEnd -= n;
        } else if (i > m_gapStart) {
            // The first i - gapStart elements behind the gap come in front of it.
            const qsizetype n = i - m_gapStart;
            for (qsizetype k = m_gapEnd; k < m_gapEnd + n; ++k)
                crossing(m_data[size_t(k)]);
            std::move(m_data.begin() + m_gapEnd, m_data.begin() + m_gapEnd + n, m_data.begin() + m_gapStart);
            m_gapStart += n;
            m_gapEnd += n;
        }
    }
    void moveGap(qsizetype i) { moveGap(i, [](T&) { }); }

    // Makes room for `n` elements at the gap.
    void reserve(qsizetype n) { reserveGap(n); }

    // Puts `value` just before the gap (it becomes element gapPosition() - 1).
    void insertAtGap(const T& value)
    {
        reserveGap(1);
        m_data[size_t(m_gapStart++)] = value;
    }
    template <typename It>
    void insertAtGap(It first, It last)
    {
        const qsizetype n = qsizetype(std::distance(first, last));
        reserveGap(n);
        std::copy(first, last, m_data.begin() + m_gapStart);
        m_gapStart += n;
    }
    // Removes the `count` elements just after the gap.
    void eraseAtGap(qsizetype count)
    {
        count = std::min(count, qsizetype(m_data.size()) - m_gapEnd);
        if constexpr (!std::is_trivially_copyable_v<T>)
            std::fill(m_data.begin() + m_gapEnd, m_data.begin() + m_gapEnd + count, T()); // let go of what they hold
        m_gapEnd += count;
    }

private:
    qsizetype physical(qsizetype i) const { return i < m_gapStart ? i : i + (m_gapEnd - m_gapStart); }

    // Makes the gap hold at least `n` elements. A grown allocation keeps a quarter of what it
    // holds free besides, so that the edit after one that filled a long text (a text set whole)
    // does not move it all again.
    void reserveGap(qsizetype n)
    {
        if (m_gapEnd - m_gapStart >= n)
            return;
        const qsizetype used = size();
        const qsizetype capacity = std::max<qsizetype>({used + n + (used + n) / 4, qsizetype(m_data.size()) * 3 / 2, 16});
        std::vector<T, DefaultInitAllocator<T>> grown(static_cast<size_t>(capacity));
        const qsizetype tail = qsizetype(m_data.size()) - m_gapEnd;
        std::move(m_data.begin(), m_data.begin() + m_gapStart, grown.begin());
        std::move(m_data.begin() + m_gapEnd, m_data.end(), grown.end() - tail);
        m_data = std::move(grown);
        m_gapEnd = capacity - tail;
    }

    std::vector<T, DefaultInitAllocator<T>> m_data; // elements before the gap, the gap, elements after it
    qsizetype m_gapStart = 0;
    qsizetype m_gapEnd = 0;
};

// The first index in [0, count) where `before(i)` is false (count when none), for a `before`
// that holds on a prefix: the elements of a sorted gap vector that come before some place.
// Places sought in a batch lie at the gap, so the search starts at `from` (the gap position)
// and widens by steps that double away from it before halving: a place near the gap costs a
// few probes, one anywhere else about twice a plain binary search's.
template <typename Before>
qsizetype partitionFrom(qsizetype count, qsizetype from, Before before)
{
    from = std::clamp<qsizetype>(from, 0, count);
    qsizetype low = 0; // before(i) for every i < low
    qsizetype high = count; // !before(i) for every i >= high
    if (from < count && before(from)) {
        low = from + 1;
        for (qsizetype step = 1; from + step < count; step *= 2) {
            if (!before(from + step)) {
                high = from + step;
                break;
            }
            low = from + step + 1;
        }
    } else {
        high = from;
        for (qsizetype step = 1; from - step >= 0; step *= 2) {
            if (before(from - step)) {
                low = from - step + 1;
                break;
            }
            high = from - step;
        }
    }
    while (low < high) {
        const qsizetype mid = low + (high - low) / 2;
        if (before(mid))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}
