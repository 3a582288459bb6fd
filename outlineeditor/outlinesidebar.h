// The native side of one script "OutlineSidebar", made by the editor as its last step. It
// mirrors the script's item tree by id into OutlineSidebarItem objects (one native item per id
// for the sidebar's life, updated in place), forwards selection, actions, type select and saved
// searches to the script, and completes tag names.
//
// The mirror follows the script by one subscription of its own to the script's "items
// changed": each notification re-vends the root (only branches whose hash changed are read)
// and then runs the native subscribers, who read the items' change flags. So the mirror is
// current whoever listens, and is re-vended exactly once per change (a second re-vend would
// clear the flags before a later subscriber read them).
//
// A script item may give a digest of its children (ids and hashes in two reads): a child whose
// hashes there are the ones its native item has is then updated without being read at all,
// so a long list with one changed entry costs two crossings and the one entry. When many of
// the children have new attributes (a command that retitles every project), those come in one
// more crossing; and a child whose branch changed only by its own attributes (the digest tells
// the hash of its children's branches) keeps its children unread: such a child is not read.
//
// Vending walks the tree without recursion. An id met a second time in one pass (a repeated id,
// or an item below itself) is logged and that entry refused: following it would rebuild a
// branch inside its own rebuild, or never end. Branches whose hash did not change keep their
// children unread; after a pass those kept lists are checked without script calls: an entry
// that this pass placed elsewhere (hashes that broke their contract) is taken out and logged,
// so the tree never holds an item twice or a cycle, and a kept child's parent link is set to
// the entry that lists it.
#pragma once

#include "outlineeditor/outlinesidebaritem.h"
#include "outlineeditor/outlinesidebartype.h"
#include "vetch/scriptvalue.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class OutlineEditor;
class OutlineSidebarItem;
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
        static inline const QString selectedItem = QStringLiteral("selectedItem");
        static inline const QString onDidChangeSelection = QStringLiteral("onDidChangeSelection");
        static inline const QString onDidChangeItems = QStringLiteral("onDidChangeItems");
        static inline const QString singleAction = QStringLiteral("singleAction");
        static inline const QString doubleAction = QStringLiteral("doubleAction");
        static inline const QString reloadImmediate = QStringLiteral("reloadImmediate");
        static inline const QString matchItemFromIDs = QStringLiteral("matchItemFromIDs");
        static inline const QString searchItemForID = QStringLiteral("searchItemForID");
        static inline const QString createSearchItem = QStringLiteral("createSearchItem");
        static inline const QString updateSearchItem = QStringLiteral("updateSearchItem");
        static inline const QString destroy = QStringLiteral("destroy");
    };

    const ScriptValue& jsOutlineSidebar() const { return m_jsOutlineSidebar; }

    std::shared_ptr<OutlineSidebarItem> rootItem() const override { return m_rootItem; }
    std::shared_ptr<OutlineSidebarItem> homeItem() const override;
    std::shared_ptr<OutlineSidebarItem> projectsGroup() const override;
    std::shared_ptr<OutlineSidebarItem> searchesGroup() const override;
    std::shared_ptr<OutlineSidebarItem> tagsGroup() const override;
    std::shared_ptr<OutlineSidebarItem> selectedItem() const override;
    void setSelectedItem(const OutlineSidebarItem& item) override;
    Disposable onDidChangeSelection(std::function<void()> callback) override;
    Disposable onDidChangeItems(std::function<void()> callback) override;
    void singleAction() override;
    void doubleAction() override;
    void reloadImmediate() override;
    std::shared_ptr<OutlineSidebarItem> itemForID(const QString& id) const override { return m_idsToItems.value(id); }
    std::shared_ptr<OutlineSidebarItem> matchItemFromIDs(const QStringList& ids, const QString& searchString) const override;
    std::optional<ItemType> searchItemForID(const QString& id) const override;
    void createSearchItem(const QString& label, const QString& search, bool embedded,
                          const std::optional<QString>& referenceItemID) override;
    void updateSearchItem(const QString& id, const QString& label, const QString& search, bool embedded) override;
    QStringList getAutocompleteTagsForPartialTag(const std::optional<QString>& partialTag) const override;
    void destroy() override;

    // The titles of the tags group's children, in order.
    QStringList getTagAttributeNames() const;
    // Brings the mirror up to date with the script tree (only changed branches are read),
    // without telling the subscribers.
    void reload() const;

private:
    struct Frame;
    std::shared_ptr<OutlineSidebarItem> vend(const ScriptValue& jsItem, std::vector<Frame>& pending) const;
    std::shared_ptr<OutlineSidebarItem> vendListed(Frame& frame, int index, std::vector<Frame>& pending) const;
    std::shared_ptr<OutlineSidebarItem> itemToVend(const QString& id, bool& created,
                                                   const std::function<std::pair<QString, QString>()>& make) const;
    void pushFrame(const std::shared_ptr<OutlineSidebarItem>& item, const ScriptValue& jsItem, bool created,
                   std::vector<Frame>& pending) const;
    void endKept(OutlineSidebarItem& item, bool created) const;
    void checkKeptBranches() const;
    std::shared_ptr<OutlineSidebarItem> unchangedChild(const std::shared_ptr<OutlineSidebarItem>& known,
                                                       const OutlineSidebarItem::Hashes& hashes) const;
    std::shared_ptr<OutlineSidebarItem> itemNamedBy(const QString& property) const;
    void itemsDidChange();

    struct Listener {
        quint64 key;
        std::function<void()> callback;
    };

    VetchScriptContext* m_context = nullptr;
    std::weak_ptr<OutlineEditor> m_outlineEditor;
    ScriptValue m_jsOutlineSidebar;
    mutable std::shared_ptr<OutlineSidebarItem> m_rootItem;
    mutable QHash<QString, std::shared_ptr<OutlineSidebarItem>> m_idsToItems;
    mutable QSet<const OutlineSidebarItem*> m_vendedThisReload;
    mutable std::vector<OutlineSidebarItem*> m_keptThisReload; // vended, branch unchanged, with children
    // The functions handed to the script reach the sidebar through this; null once it is gone.
    std::shared_ptr<OutlineSidebar*> m_self;
    Disposable m_itemsSubscription;
    QList<Listener> m_itemsListeners;
    quint64 m_nextListenerKey = 1;
};
