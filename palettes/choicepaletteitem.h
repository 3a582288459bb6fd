// One row of a choice palette: a small tree node with a type, a title, an optional payload, a
// weak link to its parent and its children in order. Builders make trees of items (a group
// with its entries, or clones of sidebar branches), flatten them with itemsWithDescendents and
// hand the list to a palette. Scripts see every item through the "ChoicePaletteItem" export
// table; the script palette writes the matched positions of each title into titleMatchIndexes.
//
// Type rules: "group" is a header row (not selectable), "label" an ordinary row that cannot be
// chosen, any other text (the empty text included) a row that can be chosen.
#pragma once

#include "vetch/exportedobject.h"
#include "vetch/scriptvalue.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

class ChoicePaletteItem;
using ChoicePaletteItemPtr = std::shared_ptr<ChoicePaletteItem>;
using ChoicePaletteItemList = QList<ChoicePaletteItemPtr>;

class ChoicePaletteItem : public ExportedObject, public std::enable_shared_from_this<ChoicePaletteItem> {
public:
    static inline const QString groupType = QStringLiteral("group");
    static inline const QString labelType = QStringLiteral("label");

    ChoicePaletteItem(const QString& type, const QString& title);
    ~ChoicePaletteItem() override;
    static ChoicePaletteItemPtr make(const QString& type, const QString& title)
    {
        return std::make_shared<ChoicePaletteItem>(type, title);
    }

    const QString& type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    // The builder's payload: a command name, an item id, a tag, a reminder list... Invalid: none.
    const QVariant& representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant& value) { m_representedObject = value; }
    // Written by the script palette while it filters: a script array of UTF-16 positions in
    // the title. Native code only reads it (titleMatchPositions).
    const ScriptValue& titleMatchIndexes() const { return m_titleMatchIndexes; }
    void setTitleMatchIndexes(const ScriptValue& value) { m_titleMatchIndexes = value; }
    // The positions of titleMatchIndexes that lie inside the title, in order; a value that is not
    // an array of integers gives none.
    QList<int> titleMatchPositions() const;

    ChoicePaletteItemPtr parent() const { return m_parent.lock(); }
    void setParent(const ChoicePaletteItemPtr& parent) { m_parent = parent; }
    const ChoicePaletteItemList& children() const { return m_children; }

    bool isGroup() const { return m_type == groupType; }
    bool isSelectable() const { return m_type != groupType && m_type != labelType; }

    // The parent chain, nearest first; with self, the item first.
    ChoicePaletteItemList ancestors() const;
    ChoicePaletteItemList ancestorsWithSelf();
    // Every item below this one, depth first in pre-order.
    ChoicePaletteItemList descendents() const;
    qint64 indentationLevel() const;

    // Links the child to this item and appends it. A former parent keeps it in its children.
    void appendChild(const ChoicePaletteItemPtr& child);
    // A new item of this kind with the same type, title and payload; no match positions, no
    // parent, no children. Subclasses answer their own kind, so cloneBranch copies it.
    virtual ChoicePaletteItemPtr cloneItem() const;
    // cloneItem, with the cloneBranch of each child appended in order.
    ChoicePaletteItemPtr cloneBranch() const;

    // Each item followed by all its descendants, then the next item.
    static ChoicePaletteItemList itemsWithDescendents(const ChoicePaletteItemList& items);

    // The native item behind a script value that is an item's wrapper; null for anything else
    // (another class's wrapper, an item that is gone, a plain value).
    static ChoicePaletteItemPtr fromScriptValue(const ScriptValue& value);

protected:
    const ExportTable& exportTable() const override;
    // Replaces the list of children as it is; the children's parent links are the caller's to
    // set (a mirror that rebuilds its children in place, keeping the items).
    void replaceChildren(ChoicePaletteItemList children) { m_children = std::move(children); }

private:
    QString m_type;
    QString m_title;
    ScriptValue m_titleMatchIndexes;
    QVariant m_representedObject;
    std::weak_ptr<ChoicePaletteItem> m_parent;
    ChoicePaletteItemList m_children;
};
