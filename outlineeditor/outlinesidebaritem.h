// One entry of the sidebar tree, mirrored from a script sidebar item: id, type, title and
// represented object (the outline item's id for home and projects, "@name" for tags), with its
// children. An update rereads only what the script item's three hashes say changed.
#pragma once

#include "vetch/scriptvalue.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class OutlineSidebarItem : public std::enable_shared_from_this<OutlineSidebarItem> {
public:
    // Answers the native item of a script item, creating or updating it.
    using Factory = std::function<std::shared_ptr<OutlineSidebarItem>(const ScriptValue& jsItem)>;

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
    };

    OutlineSidebarItem(const QString& id, const QString& type, const QString& title);
    // Reads id, type and title, then updates from the script item.
    static std::shared_ptr<OutlineSidebarItem> fromJSItem(const ScriptValue& jsItem, const Factory& factory);

    const QString& id() const { return m_id; }
    const QString& type() const { return m_type; }
    const QString& title() const { return m_title; }
    const QVariant& representedObject() const { return m_representedObject; } // invalid: none
    const QList<std::shared_ptr<OutlineSidebarItem>>& children() const { return m_children; }
    std::shared_ptr<OutlineSidebarItem> parent() const { return m_parent.lock(); }

    quint32 attributesHash() const { return m_attributesHash; }
    quint32 childrenHash() const { return m_childrenHash; }
    quint32 branchHash() const { return m_branchHash; }
    bool attributesChanged() const { return m_attributesChanged; }
    bool childrenChanged() const { return m_childrenChanged; }
    bool branchChanged() const { return m_branchChanged; }
    bool becameParent() const { return m_becameParent; }

    void update(const ScriptValue& jsItem, const Factory& factory);

private:
    QString m_id;
    QString m_type;
    QString m_title;
    QVariant m_representedObject;
    QList<std::shared_ptr<OutlineSidebarItem>> m_children;
    std::weak_ptr<OutlineSidebarItem> m_parent;
    quint32 m_attributesHash = 0;
    quint32 m_childrenHash = 0;
    quint32 m_branchHash = 0;
    bool m_attributesChanged = false;
    bool m_childrenChanged = false;
    bool m_branchChanged = false;
    bool m_becameParent = false;
};
