// An outline item as the host sees it: the script item object itself, with typed reads and
// calls under the script's member names. Nothing is converted or copied: two handles are the
// same item when they hold the same script object, and an item handed back to a script is
// that object. A script answer is taken as an item without checking; reads of a value that
// is no item answer nothing (or empty), as the members say.
#pragma once

#include "vetch/scriptvalue.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

class VetchScriptContext;

class ItemType {
public:
    ItemType() = default; // holds nothing; isEmpty() is true
    explicit ItemType(ScriptValue jsItem);

    const ScriptValue& jsItem() const { return m_item; } // the script item object
    bool isEmpty() const { return m_item.isAbsent(); }
    ScriptValue jsOutline() const; // the script object of the outline the item belongs to

    // The names the members below call on the script item (and getCommonAncestors on the
    // script's "Vetch" object). The contract tests check each on a live item.
    struct ScriptMember {
        static inline const QString outline = QStringLiteral("outline");
        static inline const QString id = QStringLiteral("id");
        static inline const QString depth = QStringLiteral("depth");
        static inline const QString parent = QStringLiteral("parent");
        static inline const QString firstChild = QStringLiteral("firstChild");
        static inline const QString lastChild = QStringLiteral("lastChild");
        static inline const QString previousSibling = QStringLiteral("previousSibling");
        static inline const QString nextSibling = QStringLiteral("nextSibling");
        static inline const QString children = QStringLiteral("children");
        static inline const QString isAncestorOf = QStringLiteral("isAncestorOf");
        static inline const QString insertChildren = QStringLiteral("insertChildren");
        static inline const QString appendChildren = QStringLiteral("appendChildren");
        static inline const QString removeFromParent = QStringLiteral("removeFromParent");
        static inline const QString hasAttribute = QStringLiteral("hasAttribute");
        static inline const QString getAttribute = QStringLiteral("getAttribute");
        static inline const QString setAttribute = QStringLiteral("setAttribute");
        static inline const QString removeAttribute = QStringLiteral("removeAttribute");
        static inline const QString plainText = QStringLiteral("plainText");
        static inline const QString body = QStringLiteral("body");
        static inline const QString getCommonAncestors = QStringLiteral("getCommonAncestors");
    };

    // Identity: the same script object.
    bool operator==(const ItemType& other) const { return m_item.strictEquals(other.m_item); }
    bool operator!=(const ItemType& other) const { return !(*this == other); }

    QString id() const; // unique in its outline; the root's is "Vetch"
    QString type() const; // "project", "task" or "note"
    // 0 for the root, 1 for its children, ...; a detached item counts from the top of its
    // branch as if it were a child of the root.
    int depth() const;

    std::optional<ItemType> parent() const; // none for the root and detached items
    std::optional<ItemType> firstChild() const;
    std::optional<ItemType> lastChild() const;
    std::optional<ItemType> previousSibling() const;
    std::optional<ItemType> nextSibling() const;
    QList<ItemType> children() const; // in outline order; tasks and notes included
    bool isAncestorOf(const ItemType& item) const; // a strict ancestor

    // Detached items become children before beforeSibling (a child of this item), or after
    // the last child when it is none. Undoable, like every change below.
    void insertChildren(const QList<ItemType>& items, const std::optional<ItemType>& beforeSibling = std::nullopt) const;
    void appendChildren(const QList<ItemType>& items) const;
    void removeFromParent() const; // with its whole branch

    // Attributes are "data-" and a tag name, plus "data-type".
    bool hasAttribute(const QString& name) const;
    std::optional<QString> getAttribute(const QString& name) const;
    // The value read as className ("Date", "Number") by the script; none when absent or not
    // convertible. The typed forms below are what callers normally use.
    std::optional<ScriptValue> getAttribute(const QString& name, const QString& className) const;
    std::optional<QDateTime> getDateAttribute(const QString& name) const; // local time
    std::optional<double> getNumberAttribute(const QString& name) const;  // finite numbers only
    // Sets the attribute and its tag in the line text; "" makes a tag without a value.
    void setAttribute(const QString& name, const QString& value) const;
    void setAttribute(const QString& name, qint64 value) const;
    void removeAttribute(const QString& name) const; // and its tag

    QString plainText() const; // the line without type syntax, tags included
    QString body() const;      // the line without type syntax and trailing tags
    void setBody(const QString& body) const; // keeps type and tags

    // The top-most of the items: those without an ancestor among the others, in input order.
    static QList<ItemType> getCommonAncestors(const QList<ItemType>& items);

private:
    std::optional<ItemType> itemMember(const QString& name) const;
    QString stringMember(const QString& name) const;
    VetchScriptContext* context() const; // reports and answers nullptr when there is none

    ScriptValue m_item;
};

// Item lists and script arrays. Items keep their identity both ways.
QList<ItemType> toItemTypeArray(const ScriptValue& array); // not an array -> empty
ScriptValue fromItemTypeArray(const QList<ItemType>& items, VetchScriptContext& context);

Q_DECLARE_METATYPE(ItemType)
