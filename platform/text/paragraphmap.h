// The vertical map of a layout manager: one entry per paragraph (its length in characters,
// separator included, and its height, measured or estimated) and gap entries that stand for a
// stretch of whole paragraphs not yet split apart, with an estimated height. Entries sit in
// blocks with running sums, and a long text starts as a single gap (no scan of its lines).
//
// Where each block starts (character and y) is kept in prefix arrays that are valid up to the
// first block changed since they were last read: finding the entry at a character or a y is a
// binary search plus a walk inside one block, and after a change the arrays are brought up to
// date only as far as the next lookup reaches. A batch of edits in text order so costs one
// pass over the blocks, not one per edit.
#pragma once

#include <QtGlobal>
#include <algorithm>
#include <vector>

class ParagraphMap {
public:
    struct Entry {
        qsizetype length = 0;
        qreal height = 0;
        quint64 id = 0; // key of the paragraph's cached layout; 0 for a gap
        bool gap = false;
        bool measured = false;
    };
    // A located entry: its block and index, its first character and its top.
    struct Cursor {
        int block = -1;
        int index = 0;
        qsizetype start = 0;
        qreal top = 0;
        bool isValid() const { return block >= 0; }
    };

    void clear();
    bool isEmpty() const { return m_length == 0 && entryCount() == 0; }
    qsizetype length() const { return m_length; }
    qreal height() const { return m_height; }
    int entryCount() const;

    Cursor first() const;
    Cursor last() const;
    Cursor next(const Cursor& c) const;
    Cursor previous(const Cursor& c) const;
    // The entry holding `index`; an index at or past the end gives the last entry.
    Cursor findCharacter(qsizetype index) const;
    // The entry whose vertical extent holds `y`, clamped to the first and last entries.
    Cursor findY(qreal y) const;

    const Entry& at(const Cursor& c) const { return m_blocks[size_t(c.block)].entries[size_t(c.index)]; }
    void setHeight(const Cursor& c, qreal height, bool measured);

    // Replaces `count` consecutive entries starting at `from` (which may be past the last entry
    // when count is 0) by `entries`; answers the cursor of the first new entry.
    Cursor replace(const Cursor& from, int count, const std::vector<Entry>& entries);
    void append(const Entry& entry);
    // Marks every paragraph unmeasured (heights stay as estimates) and hands each id to `drop`.
    template <typename Fn> void markAllUnmeasured(Fn drop)
    {
        for (Block& b : m_blocks)
            for (Entry& e : b.entries)
                if (!e.gap) {
                    e.measured = false;
                    drop(e.id);
                }
    }

private:
    struct Block {
        std::vector<Entry> entries;
        qsizetype length = 0;
        qreal height = 0;
    };

    static constexpr size_t MaxBlockSize = 128;

    void recount(Block& b);
    void normalize(int fromBlock, int toBlock);
    Cursor locate(int block, int index) const;
    // Block `block` changed (its entries, length or height) or blocks from it were added or
    // removed: the prefix arrays stay valid up to its start.
    void changedFrom(int block) { m_validBlocks = std::min(m_validBlocks, std::max(block, 0)); }
    // Makes the prefix arrays valid up to the start of block `block` (at most the block count).
    void validateTo(int block) const;
    // The block holding `target` (a character below the length, with m_blockStarts and
    // Block::length, or a y below the height, with m_blockTops and Block::height).
    template <typename T>
    int blockAt(T target, std::vector<T>& starts, T Block::*size) const;
    // The entry of `block` holding `target`, by the cursor's and entries' matching members.
    template <typename T>
    Cursor walkInBlock(int block, T target, T Cursor::*position, T Entry::*size) const;

    std::vector<Block> m_blocks;
    qsizetype m_length = 0;
    qreal m_height = 0;
    // m_blockStarts[b] and m_blockTops[b] are where block b starts, for b <= m_validBlocks.
    mutable std::vector<qsizetype> m_blockStarts{0};
    mutable std::vector<qreal> m_blockTops{0};
    mutable int m_validBlocks = 0;
};
