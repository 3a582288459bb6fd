// The laid-out paragraphs a layout manager keeps, by paragraph id, with a least-recently-used
// bound so that scrolling through a long text does not keep every line's shaping.
#pragma once

#include "platform/text/paragraphlayout.h"

#include <list>
#include <memory>
#include <unordered_map>

class LayoutCache {
public:
    explicit LayoutCache(int capacity = 4000) : m_capacity(capacity) { }

    ParagraphLayout* find(quint64 id);
    ParagraphLayout* insert(quint64 id, std::unique_ptr<ParagraphLayout> layout);
    void remove(quint64 id);
    void clear();
    int size() const { return int(m_items.size()); }
    void setCapacity(int capacity) { m_capacity = std::max(1, capacity); }

private:
    struct Item {
        std::unique_ptr<ParagraphLayout> layout;
        std::list<quint64>::iterator use;
    };
    std::unordered_map<quint64, Item> m_items;
    std::list<quint64> m_uses; // most recent first
    int m_capacity;
};
