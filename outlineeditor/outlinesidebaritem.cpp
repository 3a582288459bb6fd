#include "outlineeditor/outlinesidebaritem.h"

#include <cmath>

namespace {

quint32 hashOf(const ScriptValue& jsItem, const QString& name)
{
    const double value = jsItem.property(name).toNumber();
    if (!std::isfinite(value))
        return 0;
    return quint32(qint64(std::fmod(std::trunc(value), 4294967296.0)));
}

} // namespace

OutlineSidebarItem::OutlineSidebarItem(const QString& id, const QString& type, const QString& title)
    : m_id(id), m_type(type), m_title(title)
{
}

std::shared_ptr<OutlineSidebarItem> OutlineSidebarItem::fromJSItem(const ScriptValue& jsItem, const Factory& factory)
{
    auto item = std::make_shared<OutlineSidebarItem>(jsItem.property(ScriptMember::id).toString(),
                                                     jsItem.property(ScriptMember::type).toString(),
                                                     jsItem.property(ScriptMember::title).toString());
    item->update(jsItem, factory);
    item->m_becameParent = false;
    return item;
}

void OutlineSidebarItem::update(const ScriptValue& jsItem, const Factory& factory)
{
    const qsizetype childCount = m_children.size();
    m_parent.reset();
    m_attributesChanged = m_childrenChanged = m_branchChanged = false;

    const quint32 attributes = hashOf(jsItem, ScriptMember::attributesHash);
    if (attributes != m_attributesHash) {
        m_attributesHash = attributes;
        m_title = jsItem.property(ScriptMember::title).toString();
        const ScriptValue represented = jsItem.property(ScriptMember::representedObject);
        m_representedObject = represented.isAbsent() ? QVariant() : represented.toVariant();
        m_attributesChanged = true;
    }
    const quint32 children = hashOf(jsItem, ScriptMember::childrenHash);
    if (children != m_childrenHash) {
        m_childrenHash = children;
        m_childrenChanged = true;
    }
    const quint32 branch = hashOf(jsItem, ScriptMember::branchHash);
    if (branch != m_branchHash) {
        m_branchHash = branch;
        m_branchChanged = true;
        m_children.clear();
        const ScriptValue jsChildren = jsItem.property(ScriptMember::children);
        if (!jsChildren.isAbsent()) {
            const int count = std::max(jsChildren.length(), 0);
            for (int i = 0; i < count; ++i) {
                std::shared_ptr<OutlineSidebarItem> child = factory(jsChildren.at(i));
                if (!child)
                    continue;
                m_children.append(child);
                child->m_parent = weak_from_this();
            }
        }
    }
    m_becameParent = childCount == 0 && !m_children.isEmpty();
}
