/*
 * A bounded map from paragraph id to owned layout plus a list in use order; each item keeps its
 * list iterator, so find and eviction work in constant time.
 */
#include "platform/text/layoutcache.h"

ParagraphLayout* LayoutCache::find(quint64 id)
{
    auto it = m_items.find(id);
    if (it == m_items.end())
        return nullptr;
    m_uses.splice(m_uses.begin(), m_uses, it->second.use);
    return it->second.layout.get();
}

ParagraphLayout* LayoutCache::insert(quint64 id, std::unique_ptr<ParagraphLayout> layout)
{
    // Removing first keeps a single list node per id when an id is inserted again.
    remove(id);
    // Evicts before adding, so a full cache of 4000 drops its least recent layout and ends at 4000
    // again.
    while (int(m_items.size()) >= m_capacity && !m_uses.empty()) {
        m_items.erase(m_uses.back());
        m_uses.pop_back();
    }
    m_uses.push_front(id);
    ParagraphLayout* raw = layout.get();
    m_items.emplace(id, Item{std::move(layout), m_uses.begin()});
    return raw;
}

void LayoutCache::remove(quint64 id)
{
    auto it = m_items.find(id);
    if (it == m_items.end())
        return;
    m_uses.erase(it->second.use);
    m_items.erase(it);
}

void LayoutCache::clear()
{
    m_items.clear();
    m_uses.clear();
}
