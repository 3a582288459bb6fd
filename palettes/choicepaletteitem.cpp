/*
 * Keeps a tree of palette items in which each item holds shared pointers to its children and a
 * weak link to its parent, and builds lists from that tree: ancestors, descendants in pre-order,
 * clones and flattened item lists. Tree walks use explicit stacks instead of recursion. Scripts
 * reach the same items through one static export table whose entries wrap items with scriptObject,
 * turn wrappers back into items with fromScriptValue and raise TypeError for anything else. The
 * match positions a script writes are read back only through titleMatchPositions, which keeps
 * positions that are whole numbers inside the title.
 */
#include "palettes/choicepaletteitem.h"

#include "vetch/scriptexception.h"
#include "vetch/vetchscriptcontext.h"

#include <cmath>
#include <utility>
#include <vector>

// A new item has no match positions, an invalid payload, no parent and no children.
ChoicePaletteItem::ChoicePaletteItem(const QString& type, const QString& title)
    : m_type(type), m_title(title)
{
}

ChoicePaletteItem::~ChoicePaletteItem() = default;

// Returns the valid title positions only. For the title "Inbox" (5 units), [0, 2.5, 7, -1, 3]
// gives [0, 3]; a value that is not an array gives an empty list.
QList<int> ChoicePaletteItem::titleMatchPositions() const
{
    QList<int> positions;
    if (!m_titleMatchIndexes.isArray())
        return positions;
    const int length = m_titleMatchIndexes.length();
    positions.reserve(length);
    for (int i = 0; i < length; ++i) {
        const double position = m_titleMatchIndexes.at(i).toNumber();
        // Positions outside the title are dropped, never drawn.
        if (std::isfinite(position) && position >= 0 && position < m_title.size() && position == std::trunc(position))
            positions.append(int(position));
    }
    return positions;
}

ChoicePaletteItemList ChoicePaletteItem::ancestors() const
{
    ChoicePaletteItemList chain;
    // Each step locks the weak parent link, so the chain ends at the first parent that no longer
    // exists.
    for (ChoicePaletteItemPtr item = parent(); item; item = item->parent())
        chain.append(item);
    return chain;
}

ChoicePaletteItemList ChoicePaletteItem::ancestorsWithSelf()
{
    ChoicePaletteItemList chain = ancestors();
    // shared_from_this needs the item to be owned by a shared_ptr, as items from make are.
    chain.prepend(shared_from_this());
    return chain;
}

ChoicePaletteItemList ChoicePaletteItem::descendents() const
{
    // Depth first in pre-order, without recursion: a deep branch costs no stack.
    ChoicePaletteItemList found;
    // pending holds the path from this item down to the current item, and next holds, for each
    // item on that path, the index of its next child to visit. A child is reported when it is
    // pushed, which gives pre-order: for a root with children A (holding B) and C, the result is
    // A, B, C.
    QList<const ChoicePaletteItem*> pending{this};
    QList<qsizetype> next{0};
    while (!pending.isEmpty()) {
        const ChoicePaletteItem* item = pending.last();
        // The reference into next is used only before next.append, which may move the list's
        // storage.
        qsizetype& index = next.last();
        // Once all of an item's children are visited, the item leaves the path and the walk goes
        // back to its parent's next child.
        if (index == item->m_children.size()) {
            pending.removeLast();
            next.removeLast();
            continue;
        }
        const ChoicePaletteItemPtr& child = item->m_children.at(index++);
        found.append(child);
        pending.append(child.get());
        next.append(0);
    }
    return found;
}

qint64 ChoicePaletteItem::indentationLevel() const
{
    qint64 level = 0;
    // Counts the parent links that still lock, so a top-level item is at level 0 and each item
    // below it is one more.
    for (ChoicePaletteItemPtr item = parent(); item; item = item->parent())
        ++level;
    return level;
}

void ChoicePaletteItem::appendChild(const ChoicePaletteItemPtr& child)
{
    // A null child is ignored.
    if (!child)
        return;
    // The parent link is weak, so parent and child do not keep each other alive. If this item is
    // not owned by a shared_ptr, weak_from_this is empty and the child gets no parent.
    child->m_parent = weak_from_this();
    m_children.append(child);
}

ChoicePaletteItemPtr ChoicePaletteItem::cloneItem() const
{
    // Match positions are not copied, so a clone starts unfiltered.
    ChoicePaletteItemPtr clone = make(m_type, m_title);
    clone->m_representedObject = m_representedObject;
    return clone;
}

ChoicePaletteItemPtr ChoicePaletteItem::cloneBranch() const
{
    // Without recursion: project nesting has no depth limit.
    const ChoicePaletteItemPtr root = cloneItem();
    // Raw pointers to the clones stay valid, because the root is held by root and each child clone
    // is held in its parent's children once appended. The stack changes which branch is cloned
    // first, but each parent's children are appended in their own order. Because cloneItem is
    // virtual, each node keeps the subclass kind of its source.
    std::vector<std::pair<const ChoicePaletteItem*, ChoicePaletteItem*>> pending{{this, root.get()}};
    while (!pending.empty()) {
        const auto [source, clone] = pending.back();
        pending.pop_back();
        for (const ChoicePaletteItemPtr& child : source->m_children) {
            ChoicePaletteItemPtr childClone = child->cloneItem();
            clone->appendChild(childClone);
            pending.emplace_back(child.get(), childClone.get());
        }
    }
    return root;
}

ChoicePaletteItemList ChoicePaletteItem::itemsWithDescendents(const ChoicePaletteItemList& items)
{
    ChoicePaletteItemList flat;
    // Only the top-level items are counted here, so the list may still grow once descendants are
    // added.
    flat.reserve(items.size());
    for (const ChoicePaletteItemPtr& item : items) {
        if (!item)
            continue;
        flat.append(item);
        // Each item is followed by its pre-order descendants, so [A holding B, C] flattens to A,
        // B, C; null entries are skipped.
        flat.append(item->descendents());
    }
    return flat;
}

ChoicePaletteItemPtr ChoicePaletteItem::fromScriptValue(const ScriptValue& value)
{
    // The dynamic_cast rejects wrappers of other exported classes. Locking weak_from_this gives
    // null for an item that is not owned by a shared_ptr.
    auto* item = dynamic_cast<ChoicePaletteItem*>(ExportedObject::fromScriptObject(value));
    return item ? item->weak_from_this().lock() : nullptr;
}

// --- what scripts see

namespace {

using Item = ChoicePaletteItem;
using Args = QList<ScriptValue>;

ScriptValue wrappers(const ChoicePaletteItemList& items, VetchScriptContext& context)
{
    QList<ScriptValue> elements;
    elements.reserve(items.size());
    for (const ChoicePaletteItemPtr& item : items)
        elements.append(item->scriptObject(context));
    return context.array(elements);
}

ScriptValue wrapperOrNull(const ChoicePaletteItemPtr& item, VetchScriptContext& context)
{
    return item ? item->scriptObject(context) : context.null();
}

ChoicePaletteItemPtr itemArgument(const ScriptValue& value, const char* what)
{
    ChoicePaletteItemPtr item = ChoicePaletteItem::fromScriptValue(value);
    // The TypeError is thrown to the calling script, and the message names the member that
    // received the wrong argument.
    if (!item)
        throw ScriptException{ScriptException::TypeError, QStringLiteral("%1 takes a ChoicePaletteItem").arg(QLatin1String(what))};
    return item;
}

} // namespace

const ExportTable& ChoicePaletteItem::exportTable() const
{
    // The table is static, so it is built once and shared by every item and every context; its
    // entries reach the item only through the self argument.
    static const ExportTable table{
        QStringLiteral("ChoicePaletteItem"),
        {
            ExportTable::method<Item>(QStringLiteral("cloneItem"),
                                      [](Item& self, const Args&, VetchScriptContext& context) {
                                          // The clone's only shared_ptr is this temporary, so it
                                          // is handed to scriptObjectOwning to give the script's
                                          // wrapper something to hold.
                                          return ExportedObject::scriptObjectOwning(self.cloneItem(), context);
                                      }),
            ExportTable::method<Item>(QStringLiteral("cloneBranch"),
                                      [](Item& self, const Args&, VetchScriptContext& context) {
                                          return ExportedObject::scriptObjectOwning(self.cloneBranch(), context);
                                      }),
            ExportTable::method<Item>(QStringLiteral("appendChild:"),
                                      [](Item& self, const Args& args, VetchScriptContext&) {
                                          // A missing or non-item argument throws before the tree
                                          // is touched.
                                          self.appendChild(itemArgument(args.value(0), "appendChild"));
                                          return ScriptValue();
                                      }),
        },
        {
            ExportTable::readWrite<Item>(
                QStringLiteral("parent"),
                [](Item& self, VetchScriptContext& context) { return wrapperOrNull(self.parent(), context); },
                [](Item& self, const ScriptValue& value, VetchScriptContext&) {
                    // An absent value clears the parent link. Only the link changes: neither the
                    // old nor the new parent's children list is touched.
                    self.setParent(value.isAbsent() ? nullptr : itemArgument(value, "parent"));
                }),
            ExportTable::readOnly<Item>(QStringLiteral("children"), [](Item& self, VetchScriptContext& context) {
                return wrappers(self.children(), context);
            }),
            ExportTable::readOnly<Item>(QStringLiteral("ancestors"), [](Item& self, VetchScriptContext& context) {
                return wrappers(self.ancestors(), context);
            }),
            ExportTable::readOnly<Item>(QStringLiteral("descendents"), [](Item& self, VetchScriptContext& context) {
                return wrappers(self.descendents(), context);
            }),
            ExportTable::readOnly<Item>(QStringLiteral("type"), [](Item& self, VetchScriptContext& context) {
                return context.string(self.type());
            }),
            ExportTable::readOnly<Item>(QStringLiteral("title"), [](Item& self, VetchScriptContext& context) {
                return context.string(self.title());
            }),
            ExportTable::readWrite<Item>(
                QStringLiteral("titleMatchIndexes"),
                [](Item& self, VetchScriptContext& context) {
                    // An empty value reads as null in scripts.
                    return self.titleMatchIndexes().isEmpty() ? context.null() : self.titleMatchIndexes();
                },
                [](Item& self, const ScriptValue& value, VetchScriptContext&) { self.setTitleMatchIndexes(value); }),
            ExportTable::readOnly<Item>(QStringLiteral("indentationLevel"), [](Item& self, VetchScriptContext& context) {
                return context.number(double(self.indentationLevel()));
            }),
            ExportTable::readOnly<Item>(QStringLiteral("representedObject"), [](Item& self, VetchScriptContext& context) {
                // An invalid payload reads as null; any other payload goes through the context's
                // variant conversion.
                return self.representedObject().isValid() ? context.fromVariant(self.representedObject()) : context.null();
            }),
            ExportTable::readOnly<Item>(QStringLiteral("isGroup"), [](Item& self, VetchScriptContext& context) {
                return context.boolean(self.isGroup());
            }),
            ExportTable::readOnly<Item>(QStringLiteral("isSelectable"), [](Item& self, VetchScriptContext& context) {
                return context.boolean(self.isSelectable());
            }),
        },
    };
    return table;
}
