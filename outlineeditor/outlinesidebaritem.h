// One entry of the sidebar tree, mirrored from a script sidebar item: a palette item (type,
// title, represented object: the outline item's id for home and projects, "@name" for tags,
// the query for saved searches) with the script item's id and three hashes. An update rereads
// only what the hashes say changed and records it in four flags, which the sidebar's view reads
// to announce only the rows that changed.
#pragma once

#include "palettes/choicepaletteitem.h"
#include "vetch/scriptvalue.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class OutlineSidebarItem;
using OutlineSidebarItemPtr = std::shared_ptr<OutlineSidebarItem>;

class OutlineSidebarItem : public ChoicePaletteItem {
public:
    // Answers the native item of a script item, creating or updating it; null refuses the entry.
    using Factory = std::function<OutlineSidebarItemPtr(const ScriptValue& jsItem)>;

    // The names the host reads on a script sidebar item. The contract tests check each on the
    // items of a live sidebar.
    struct ScriptMember {
        static inline const QString id = QStringLiteral("id");
        static inline const QString type = QStringLiteral("type");
        static inline const QString title = QStringLiteral("title");
        static inline const QString representedObject = QStringLiteral("representedObject");
        static inline const QString children = QStringLiteral("children");
        static inline const QString attributesHash = QStringLiteral("attributesHash");
        static inline const QString childrenHash = QStringLiteral("childrenHash");
        static inline const QString branchHash = QStringLiteral("branchHash");
        // {ids, hashes}: the children's ids joined by U+0000 and a Float64Array of their hashes,
        // so that unchanged children are known without reading them one by one. Three numbers a
        // child (attributes, children, branch), or four: then the fourth is the hash of the
        // child's children's branch hashes, and a child whose branch changed through its own
        // attributes alone is known to keep its children as they are.
        static inline const QString childrenDigest = QStringLiteral("childrenDigest");
        static inline const QString digestIDs = QStringLiteral("ids");
        static inline const QString digestHashes = QStringLiteral("hashes");
        // {texts, lengths}: each child's type, title and represented object in one string, and a
        // Float64Array of their lengths, three a child (the represented object's -1 for none; all
        // three -2 for a child to read one by one). Read when many children's attributes changed.
        static inline const QString childrenAttributes = QStringLiteral("childrenAttributes");
        static inline const QString attributeTexts = QStringLiteral("texts");
        static inline const QString attributeLengths = QStringLiteral("lengths");
    };

    // The hashes of a script item as an update compares them. `below` is the hash of its
    // children's branch hashes, 0 when not known.
    struct Hashes {
        quint32 attributes = 0;
        quint32 children = 0;
        quint32 branch = 0;
        quint32 below = 0;
    };
    // What an item's attributes hash covers.
    struct Attributes {
        QString title;
        QVariant representedObject;
    };

    // A script hash as the mirror keeps it: the number's integer part modulo 2^32 (NaN and
    // infinities read as 0).
    static quint32 hashFromNumber(double value);

    OutlineSidebarItem(const QString& id, const QString& type, const QString& title);
    ~OutlineSidebarItem() override;
    // Reads id, type and title, then updates from the script item; a new item never reports
    // that it became a parent.
    static OutlineSidebarItemPtr fromJSItem(const ScriptValue& jsItem, const Factory& factory);

    const QString& id() const { return m_id; }
    // The children and parent as sidebar items (every item of a sidebar tree is one).
    qsizetype childCount() const { return children().size(); }
    OutlineSidebarItem* childAt(qsizetype index) const { return static_cast<OutlineSidebarItem*>(children().at(index).get()); }
    QList<OutlineSidebarItemPtr> sidebarChildren() const;
    OutlineSidebarItemPtr parentItem() const { return std::static_pointer_cast<OutlineSidebarItem>(parent()); }

    quint32 attributesHash() const { return m_attributesHash; }
    quint32 childrenHash() const { return m_childrenHash; }
    quint32 branchHash() const { return m_branchHash; }
    bool attributesChanged() const { return m_attributesChanged; }
    bool childrenChanged() const { return m_childrenChanged; }
    bool branchChanged() const { return m_branchChanged; }
    bool becameParent() const { return m_becameParent; }

    // Brings the item up to date with its script item, vending each child through the factory.
    void update(const ScriptValue& jsItem, const Factory& factory);

    // The same update in three steps, for a caller that vends the children without recursion:
    // beginUpdate compares the hashes and rereads the attributes; when the branch changed it
    // empties the children and answers true, and the caller vends the script's children in
    // order into appendVendedChild; endUpdate settles becameParent (never set for a new item,
    // whatever its children).
    bool beginUpdate(const ScriptValue& jsItem);
    // The same from hashes already read, the attributes asked of `attributes` only when their
    // hash changed. When `below` is known and the same as the item's, with the same children
    // hash, the branch changed through the item's own attributes: the children stay, and the
    // answer is false as for an unchanged branch.
    bool beginUpdate(const Hashes& hashes, const std::function<Attributes()>& attributes);
    void appendVendedChild(const OutlineSidebarItemPtr& child);
    void endUpdate(bool newItem = false);
    // The whole update of an item whose script item has these three hashes, when they are the
    // ones it has (nothing to read: flags cleared, parent link left for the vending parent);
    // false, and nothing done, when any differs.
    bool updateIfUnchanged(const Hashes& hashes);
    // Lets go of the children without touching them (the sidebar's release, so that a deep
    // chain is not freed by recursion).
    void dropChildren() { replaceChildren({}); }
    // Takes one child out of the list (a stale entry the sidebar refuses).
    void dropChild(const OutlineSidebarItem* child);

    // A sidebar item with the same id, type, title and represented object: a palette clone
    // that still selects its source.
    ChoicePaletteItemPtr cloneItem() const override;

private:
    QString m_id;
    qsizetype m_childCountBeforeUpdate = 0;
    quint32 m_attributesHash = 0;
    quint32 m_childrenHash = 0;
    quint32 m_branchHash = 0;
    quint32 m_belowHash = 0; // of the children as last listed, when a digest told it
    bool m_attributesChanged = false;
    bool m_childrenChanged = false;
    bool m_branchChanged = false;
    bool m_becameParent = false;
};
