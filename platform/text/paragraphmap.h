// The vertical map of a layout manager: one entry per paragraph (its length in characters,
// separator included, and its height, measured or estimated) and gap entries that stand for a
// stretch of whole paragraphs not yet split apart, with an estimated height. Entries sit in
// blocks with running sums, so finding the entry at a character or at a y costs a walk over
// the blocks plus one block, and a long text starts as a single gap (no scan of its lines).
#pragma once

#include <QtGlobal>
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

    // Walks the blocks, then the entries of the block that holds the target, until
    // `inside(cursor, length, height)` says the target lies in the paragraph at the cursor.
    template <typename Inside>
    Cursor walkTo(Inside inside) const;

    static constexpr size_t MaxBlockSize = 512;

    void recount(Block& b);
    void normalize(int fromBlock, int toBlock);
    Cursor locate(int block, int index) const;

    std::vector<Block> m_blocks;
    qsizetype m_length = 0;
    qreal m_height = 0;
};
