/*
 * Keeps paragraph and gap entries in blocks, and each block holds its entries' summed length and
 * height while the map keeps the totals. A lookup by character or by y first finds the block
 * through prefix arrays that are extended lazily, then walks inside that block. Cursors carry
 * their entry's start and top, so next and previous move without a search. Every mutation updates
 * the sums and calls changedFrom with the first block it touched, so the next lookups rebuild the
 * prefix arrays only from that block on.
 */
#include "platform/text/paragraphmap.h"

void ParagraphMap::clear()
{
    m_blocks.clear();
    m_length = 0;
    m_height = 0;
    // The single 0 is block 0's start, the base that validateTo extends from.
    m_blockStarts.assign(1, 0);
    m_blockTops.assign(1, 0);
    m_validBlocks = 0;
}

int ParagraphMap::entryCount() const
{
    int n = 0;
    for (const Block& b : m_blocks)
        n += int(b.entries.size());
    return n;
}

void ParagraphMap::recount(Block& b)
{
    // Recomputes the sums from scratch, because after erases and inserts there is no single delta
    // to apply.
    b.length = 0;
    b.height = 0;
    for (const Entry& e : b.entries) {
        b.length += e.length;
        b.height += e.height;
    }
}

void ParagraphMap::validateTo(int block) const
{
    block = std::min(block, int(m_blocks.size()));
    if (block <= m_validBlocks)
        return;
    // Sizing the arrays to the block count plus one keeps every index the loop writes in range.
    m_blockStarts.resize(m_blocks.size() + 1);
    m_blockTops.resize(m_blocks.size() + 1);
    for (int b = m_validBlocks; b < block; ++b) {
        // Each start is the previous start plus the previous block's size: blocks of length 40 and
        // 25 give starts 0, 40 and 65.
        m_blockStarts[size_t(b) + 1] = m_blockStarts[size_t(b)] + m_blocks[size_t(b)].length;
        m_blockTops[size_t(b) + 1] = m_blockTops[size_t(b)] + m_blocks[size_t(b)].height;
    }
    m_validBlocks = block;
}

ParagraphMap::Cursor ParagraphMap::locate(int block, int index) const
{
    Cursor c;
    if (block < 0 || block >= int(m_blocks.size()))
        return c;
    validateTo(block);
    c.start = m_blockStarts[size_t(block)];
    c.top = m_blockTops[size_t(block)];
    const auto& entries = m_blocks[size_t(block)].entries;
    // The walk is linear in `index` because entries keep no prefix sums of their own.
    for (int i = 0; i < index; ++i) {
        c.start += entries[size_t(i)].length;
        c.top += entries[size_t(i)].height;
    }
    c.block = block;
    c.index = index;
    return c;
}

ParagraphMap::Cursor ParagraphMap::first() const
{
    return m_blocks.empty() ? Cursor() : locate(0, 0);
}

ParagraphMap::Cursor ParagraphMap::last() const
{
    if (m_blocks.empty())
        return Cursor();
    Cursor c;
    c.block = int(m_blocks.size()) - 1;
    c.index = int(m_blocks.back().entries.size()) - 1;
    const Entry& e = m_blocks.back().entries.back();
    // The last entry's position comes from the totals minus its own size, with no walk.
    c.start = m_length - e.length;
    c.top = m_height - e.height;
    return c;
}

ParagraphMap::Cursor ParagraphMap::next(const Cursor& c) const
{
    if (!c.isValid())
        return Cursor();
    const Entry& e = at(c);
    Cursor n = c;
    n.start += e.length;
    n.top += e.height;
    // Stepping past a block's last entry moves to the next block's first entry. Stepping past the
    // last block gives an invalid cursor.
    if (++n.index >= int(m_blocks[size_t(c.block)].entries.size())) {
        n.index = 0;
        if (++n.block >= int(m_blocks.size()))
            return Cursor();
    }
    return n;
}

ParagraphMap::Cursor ParagraphMap::previous(const Cursor& c) const
{
    if (!c.isValid())
        return Cursor();
    Cursor p = c;
    if (--p.index < 0) {
        if (--p.block < 0)
            return Cursor();
        p.index = int(m_blocks[size_t(p.block)].entries.size()) - 1;
    }
    const Entry& e = at(p);
    p.start -= e.length;
    p.top -= e.height;
    return p;
}

template <typename T>
int ParagraphMap::blockAt(T target, std::vector<T>& starts, T Block::*size) const
{
    const int blocks = int(m_blocks.size());
    // Bring the prefix arrays up to date only as far as the block holding `target`.
    while (m_validBlocks < blocks && starts[size_t(m_validBlocks)] + m_blocks[size_t(m_validBlocks)].*size <= target)
        validateTo(m_validBlocks + 1);
    // The loop left the frontier block ending after `target`, so that block holds it if it starts
    // at or before it.
    if (m_validBlocks < blocks && starts[size_t(m_validBlocks)] <= target)
        return m_validBlocks;
    const auto first = starts.begin();
    // Otherwise `target` lies in an already valid block. With starts 0, 40 and 65 and a target of
    // 40, upper_bound stops at index 2, which gives block 1.
    const int b = int(std::upper_bound(first, first + m_validBlocks + 1, target) - first) - 1;
    return std::clamp(b, 0, blocks - 1);
}

template <typename T>
ParagraphMap::Cursor ParagraphMap::walkInBlock(int block, T target, T Cursor::*position, T Entry::*size) const
{
    Cursor c = locate(block, 0);
    const auto& entries = m_blocks[size_t(block)].entries;
    // The loop never moves past the block's last entry, so a target at or beyond the block's end
    // lands on that entry.
    for (size_t i = 0; i + 1 < entries.size() && target >= c.*position + entries[i].*size; ++i) {
        c.start += entries[i].length;
        c.top += entries[i].height;
        c.index = int(i) + 1;
    }
    return c;
}

ParagraphMap::Cursor ParagraphMap::findCharacter(qsizetype index) const
{
    if (m_blocks.empty())
        return Cursor();
    // blockAt requires a target below the length, so indexes at or past the end are answered here.
    if (index >= m_length)
        return last();
    index = std::max<qsizetype>(index, 0);
    return walkInBlock(blockAt(index, m_blockStarts, &Block::length), index, &Cursor::start, &Entry::length);
}

ParagraphMap::Cursor ParagraphMap::findY(qreal y) const
{
    if (m_blocks.empty())
        return Cursor();
    // As with characters, blockAt requires a y below the height.
    if (y >= m_height)
        return last();
    y = std::max<qreal>(y, 0);
    return walkInBlock(blockAt(y, m_blockTops, &Block::height), y, &Cursor::top, &Entry::height);
}

void ParagraphMap::setHeight(const Cursor& c, qreal height, bool measured)
{
    Block& b = m_blocks[size_t(c.block)];
    Entry& e = b.entries[size_t(c.index)];
    const qreal delta = height - e.height;
    e.height = height;
    e.measured = measured;
    b.height += delta;
    m_height += delta;
    // Only a real change in height invalidates the prefix arrays. Setting the measured flag alone
    // leaves them valid.
    if (delta != 0)
        changedFrom(c.block);
}

ParagraphMap::Cursor ParagraphMap::replace(const Cursor& from, int count, const std::vector<Entry>& entries)
{
    int block = from.block;
    int index = from.index;
    // An empty map gets one empty block so the insertion has a target.
    if (m_blocks.empty()) {
        m_blocks.emplace_back();
        block = 0;
        index = 0;
    }
    // An invalid cursor means "after the last entry".
    if (block < 0) { // past the end
        block = int(m_blocks.size()) - 1;
        index = int(m_blocks.back().entries.size());
    }
    // Remove `count` entries, walking into later blocks as needed.
    int lastTouched = block;
    int remaining = count;
    int b = block;
    int i = index;
    while (remaining > 0 && b < int(m_blocks.size())) {
        Block& blk = m_blocks[size_t(b)];
        // `take` is limited to the entries left in this block after `i`. Later blocks are entered
        // at index 0.
        const int take = std::min<int>(remaining, int(blk.entries.size()) - i);
        for (int k = 0; k < take; ++k) {
            m_length -= blk.entries[size_t(i + k)].length;
            m_height -= blk.entries[size_t(i + k)].height;
        }
        blk.entries.erase(blk.entries.begin() + i, blk.entries.begin() + i + take);
        remaining -= take;
        lastTouched = b;
        ++b;
        i = 0;
    }
    Block& target = m_blocks[size_t(block)];
    // All new entries go into the starting block, which can grow past MaxBlockSize until normalize
    // runs.
    target.entries.insert(target.entries.begin() + index, entries.begin(), entries.end());
    for (const Entry& e : entries) {
        m_length += e.length;
        m_height += e.height;
    }
    // The removal loop adjusted only the map's totals, so the block sums are rebuilt here.
    for (int k = block; k <= lastTouched; ++k)
        recount(m_blocks[size_t(k)]);
    changedFrom(block);
    // Find the first new entry again after blocks are split or dropped.
    validateTo(block);
    // The character position of the first new entry is taken before normalize. Splitting or
    // dropping blocks changes block indexes but not character positions.
    qsizetype before = m_blockStarts[size_t(block)];
    for (int k = 0; k < index; ++k)
        before += target.entries[size_t(k)].length;
    normalize(block, lastTouched);
    if (entries.empty())
        return Cursor();
    Cursor c = findCharacter(before);
    // An empty first entry (only possible for an empty text) is found by its position too.
    return c;
}

void ParagraphMap::append(const Entry& entry)
{
    // A new block starts when the last block is full.
    if (m_blocks.empty() || m_blocks.back().entries.size() >= MaxBlockSize)
        m_blocks.emplace_back();
    // The last block's length is about to change, so the arrays stay valid only up to its start.
    changedFrom(int(m_blocks.size()) - 1);
    Block& b = m_blocks.back();
    b.entries.push_back(entry);
    b.length += entry.length;
    b.height += entry.height;
    m_length += entry.length;
    m_height += entry.height;
}

void ParagraphMap::normalize(int fromBlock, int toBlock)
{
    changedFrom(fromBlock);
    // Split oversized blocks, drop empty ones; only the touched blocks can need it.
    for (int k = toBlock; k >= fromBlock; --k) {
        Block& blk = m_blocks[size_t(k)];
        if (blk.entries.empty()) {
            m_blocks.erase(m_blocks.begin() + k);
            continue;
        }
        while (m_blocks[size_t(k)].entries.size() > MaxBlockSize) {
            Block& big = m_blocks[size_t(k)];
            Block tail;
            // `keep` is half the block, rounded down: 129 entries become 64 and 65.
            const size_t keep = big.entries.size() / 2;
            tail.entries.assign(big.entries.begin() + long(keep), big.entries.end());
            big.entries.resize(keep);
            recount(big);
            recount(tail);
            m_blocks.insert(m_blocks.begin() + k + 1, std::move(tail));
        }
    }
}
