// The native side of one script "OutlineSidebar": the part of the sidebar model the editor
// needs. It mirrors the script's item tree by id into OutlineSidebarItem objects (one native
// item per id for the sidebar's life), answers the home, projects and tags entries, completes
// tag names, and ends the script sidebar when the editor is released.
//
// The sidebar's view, selection, actions and saved searches belong to the sidebar controllers
// and are not here.
#pragma once

#include "outlineeditor/outlinesidebartype.h"
#include "vetch/scriptvalue.h"

#include <QHash>
#include <QSet>
#include <memory>

class OutlineEditor;
class VetchScriptContext;

class OutlineSidebar : public OutlineSidebarType {
public:
    // Constructs the script class "OutlineSidebar" with the editor's script editor and mirrors
    // its tree. The editor must have its script editor already. A script that answers no
    // sidebar or no root item is a programming error that stops the program.
    OutlineSidebar(const std::shared_ptr<OutlineEditor>& editor, VetchScriptContext& context);
    ~OutlineSidebar() override;

    // The names the host calls on the script sidebar. The contract tests check each on a live
    // sidebar.
    struct ScriptMember {
        static inline const QString rootItem = QStringLiteral("rootItem");
        static inline const QString homeItem = QStringLiteral("homeItem");
        static inline const QString projectsGroup = QStringLiteral("projectsGroup");
        static inline const QString searchesGroup = QStringLiteral("searchesGroup");
        static inline const QString tagsGroup = QStringLiteral("tagsGroup");
        static inline const QString destroy = QStringLiteral("destroy");
    };

    const ScriptValue& jsOutlineSidebar() const { return m_jsOutlineSidebar; }

    std::shared_ptr<OutlineSidebarItem> rootItem() const override { return m_rootItem; }
    std::shared_ptr<OutlineSidebarItem> homeItem() const override;
    std::shared_ptr<OutlineSidebarItem> projectsGroup() const override;
    std::shared_ptr<OutlineSidebarItem> searchesGroup() const;
    std::shared_ptr<OutlineSidebarItem> tagsGroup() const override;
    QStringList getAutocompleteTagsForPartialTag(const std::optional<QString>& partialTag) const override;
    void destroy() override;

    // The native item of an id, also of one that has left the tree; no script call.
    std::shared_ptr<OutlineSidebarItem> itemForID(const QString& id) const { return m_idsToItems.value(id); }
    // The titles of the tags group's children, in order.
    QStringList getTagAttributeNames() const;
    // Brings the mirror up to date with the script tree (only changed branches are read). An id
    // met a second time in one reload (a repeated id, or an item below itself) is logged and its
    // entry skipped: following it would rebuild a branch inside its own rebuild, or never end.
    void reload() const;

private:
    std::shared_ptr<OutlineSidebarItem> vend(const ScriptValue& jsItem) const;
    std::shared_ptr<OutlineSidebarItem> group(const QString& property) const;

    std::weak_ptr<OutlineEditor> m_outlineEditor;
    ScriptValue m_jsOutlineSidebar;
    mutable std::shared_ptr<OutlineSidebarItem> m_rootItem;
    mutable QHash<QString, std::shared_ptr<OutlineSidebarItem>> m_idsToItems;
    mutable QSet<QString> m_idsOfThisReload;
};
