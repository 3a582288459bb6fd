#include "outlineeditor/outlinesidebaritem.h"

#include <cmath>

namespace {

quint32 hashOf(const ScriptValue& jsItem, const QString& name)
{
    return OutlineSidebarItem::hashFromNumber(jsItem.property(name).toNumber());
}

} // namespace

quint32 OutlineSidebarItem::hashFromNumber(double value)
{
    if (!std::isfinite(value))
        return 0;
    return quint32(qint64(std::fmod(std::trunc(value), 4294967296.0)));
}

OutlineSidebarItem::OutlineSidebarItem(const QString& id, const QString& type, const QString& title)
    : ChoicePaletteItem(type, title), m_id(id)
{
}

OutlineSidebarItem::~OutlineSidebarItem() = default;

OutlineSidebarItemPtr OutlineSidebarItem::fromJSItem(const ScriptValue& jsItem, const Factory& factory)
{
    auto item = std::make_shared<OutlineSidebarItem>(jsItem.property(ScriptMember::id).toString(),
                                                     jsItem.property(ScriptMember::type).toString(),
                                                     jsItem.property(ScriptMember::title).toString());
    item->update(jsItem, factory);
    item->m_becameParent = false;
    return item;
}

QList<OutlineSidebarItemPtr> OutlineSidebarItem::sidebarChildren() const
{
    QList<OutlineSidebarItemPtr> list;
    list.reserve(children().size());
    for (const ChoicePaletteItemPtr& child : children())
        list.append(std::static_pointer_cast<OutlineSidebarItem>(child));
    return list;
}

void OutlineSidebarItem::update(const ScriptValue& jsItem, const Factory& factory)
{
    if (beginUpdate(jsItem)) {
        const ScriptValue jsChildren = jsItem.property(ScriptMember::children);
        const int count = jsChildren.isAbsent() ? 0 : std::max(jsChildren.length(), 0);
        for (int i = 0; i < count; ++i) {
            if (OutlineSidebarItemPtr child = factory(jsChildren.at(i)))
                appendVendedChild(child);
        }
    }
    endUpdate();
}

bool OutlineSidebarItem::beginUpdate(const ScriptValue& jsItem)
{
    m_childCountBeforeUpdate = children().size();
    setParent(nullptr);
    m_attributesChanged = m_childrenChanged = m_branchChanged = false;

    const quint32 attributes = hashOf(jsItem, ScriptMember::attributesHash);
    if (attributes != m_attributesHash) {
        m_attributesHash = attributes;
        setTitle(jsItem.property(ScriptMember::title).toString());
        const ScriptValue represented = jsItem.property(ScriptMember::representedObject);
        setRepresentedObject(represented.isAbsent() ? QVariant() : represented.toVariant());
        m_attributesChanged = true;
    }
    const quint32 childrenHash = hashOf(jsItem, ScriptMember::childrenHash);
    if (childrenHash != m_childrenHash) {
        m_childrenHash = childrenHash;
        m_childrenChanged = true;
    }
    const quint32 branch = hashOf(jsItem, ScriptMember::branchHash);
    if (branch == m_branchHash)
        return false;
    m_branchHash = branch;
    m_branchChanged = true;
    replaceChildren({});
    return true;
}

bool OutlineSidebarItem::updateIfUnchanged(quint32 attributesHash, quint32 childrenHash, quint32 branchHash)
{
    if (attributesHash != m_attributesHash || childrenHash != m_childrenHash || branchHash != m_branchHash)
        return false;
    m_childCountBeforeUpdate = children().size();
    setParent(nullptr);
    m_attributesChanged = m_childrenChanged = m_branchChanged = false;
    endUpdate();
    return true;
}

void OutlineSidebarItem::appendVendedChild(const OutlineSidebarItemPtr& child)
{
    appendChild(child);
}

void OutlineSidebarItem::dropChild(const OutlineSidebarItem* child)
{
    ChoicePaletteItemList kept = children();
    kept.removeIf([child](const ChoicePaletteItemPtr& each) { return each.get() == child; });
    replaceChildren(std::move(kept));
}

void OutlineSidebarItem::endUpdate(bool newItem)
{
    m_becameParent = !newItem && m_childCountBeforeUpdate == 0 && !children().isEmpty();
}

ChoicePaletteItemPtr OutlineSidebarItem::cloneItem() const
{
    auto clone = std::make_shared<OutlineSidebarItem>(m_id, type(), title());
    clone->setRepresentedObject(representedObject());
    return clone;
}
