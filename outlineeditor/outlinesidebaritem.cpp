/*
 * Mirrors a script sidebar item as a tree of palette items, rereading only what its hashes say
 * changed. An update runs in three steps. beginUpdate compares the hashes, rereads the attributes
 * lazily and empties the children only when the branch changed. The caller then vends each script
 * child into appendVendedChild, and endUpdate settles becameParent from the child count recorded
 * at the start. update and fromJSItem drive these steps through a factory, updateIfUnchanged does
 * the whole update at once when no hash differs, and the change flags are reset at the start of
 * each update so they describe only the latest one.
 */
#include "outlineeditor/outlinesidebaritem.h"

#include <cmath>

namespace {

quint32 hashOf(const ScriptValue& jsItem, const QString& name)
{
    return OutlineSidebarItem::hashFromNumber(jsItem.property(name).toNumber());
}

} // namespace

// Values already in range are cast directly. Others keep their integer part modulo 2^32: fmod
// keeps the sign, and the cast through qint64 wraps a negative remainder, so -1 gives 4294967295
// and 4294967297 gives 1.
quint32 OutlineSidebarItem::hashFromNumber(double value)
{
    // What a script's hashes are (unsigned 32-bit integers), read without a division.
    if (value >= 0 && value < 4294967296.0)
        return quint32(value);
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
    // update ends with endUpdate(false) while the count before was 0, so a new item given children
    // would report becoming a parent; the flag is cleared here.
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
    // Children are vended only when beginUpdate emptied them; endUpdate runs either way, so
    // becameParent is settled on every update.
    if (beginUpdate(jsItem)) {
        const ScriptValue jsChildren = jsItem.property(ScriptMember::children);
        // An absent children member, or a negative length, vends no children.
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
    // An item read straight from a script carries no below hash, so below stays 0 (unknown).
    const Hashes hashes{hashOf(jsItem, ScriptMember::attributesHash), hashOf(jsItem, ScriptMember::childrenHash),
                        hashOf(jsItem, ScriptMember::branchHash)};
    // Title and represented object are read only when the attributes hash changed; an absent
    // represented object becomes an invalid QVariant.
    return beginUpdate(hashes, [&jsItem] {
        const ScriptValue represented = jsItem.property(ScriptMember::representedObject);
        return Attributes{jsItem.property(ScriptMember::title).toString(), represented.isAbsent() ? QVariant() : represented.toVariant()};
    });
}

bool OutlineSidebarItem::beginUpdate(const Hashes& hashes, const std::function<Attributes()>& attributes)
{
    // Recorded before the children may be emptied, for endUpdate to compare against.
    m_childCountBeforeUpdate = children().size();
    setParent(nullptr);
    m_attributesChanged = m_childrenChanged = m_branchChanged = false;

    if (hashes.attributes != m_attributesHash) {
        m_attributesHash = hashes.attributes;
        Attributes read = attributes();
        setTitle(read.title);
        setRepresentedObject(read.representedObject);
        m_attributesChanged = true;
    }
    if (hashes.children != m_childrenHash) {
        m_childrenHash = hashes.children;
        m_childrenChanged = true;
    }
    // Branch unchanged: the children stay, and a known below hash is kept for a later comparison.
    if (hashes.branch == m_branchHash) {
        if (hashes.below != 0)
            m_belowHash = hashes.below;
        return false;
    }
    m_branchHash = hashes.branch;
    // Same known below hash and same children hash: the branch changed only through the item's own
    // attributes, so the children stay and branchChanged stays false; a retitled item with
    // untouched children reports only attributesChanged.
    if (hashes.below != 0 && hashes.below == m_belowHash && !m_childrenChanged)
        return false;
    // Stores 0 when no below hash was given, so a changed branch leaves it unknown.
    m_belowHash = hashes.below;
    m_branchChanged = true;
    // Emptied so that the caller can vend the script's children afresh, in order.
    replaceChildren({});
    return true;
}

bool OutlineSidebarItem::updateIfUnchanged(const Hashes& hashes)
{
    // below is not compared here: it only refines the branch test in beginUpdate.
    if (hashes.attributes != m_attributesHash || hashes.children != m_childrenHash || hashes.branch != m_branchHash)
        return false;
    if (hashes.below != 0)
        m_belowHash = hashes.below;
    // The same resets as beginUpdate; endUpdate then finds the child count unchanged, so
    // becameParent ends false.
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
    // Matches by address and removes every match; an address not among the children leaves the
    // list as it is.
    kept.removeIf([child](const ChoicePaletteItemPtr& each) { return each.get() == child; });
    replaceChildren(std::move(kept));
}

void OutlineSidebarItem::endUpdate(bool newItem)
{
    // True only for an existing item that went from no children to some: 0 before and 3 after
    // gives true, 2 before and 3 after gives false.
    m_becameParent = !newItem && m_childCountBeforeUpdate == 0 && !children().isEmpty();
}

ChoicePaletteItemPtr OutlineSidebarItem::cloneItem() const
{
    // Children, hashes and change flags are not copied.
    auto clone = std::make_shared<OutlineSidebarItem>(m_id, type(), title());
    clone->setRepresentedObject(representedObject());
    return clone;
}
