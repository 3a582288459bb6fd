// The sidebar's tree as a Qt item model, over the native mirror of the script sidebar.
//
// The mirror updates its items in place before anyone hears of a change, but a Qt model must
// announce every change before its answers change. So the model keeps a snapshot of the tree's
// shape (one node per item: its parent, children and row) and answers from it; after the
// mirror re-vended, itemsDidChange walks the branches whose hashes changed (the items' change
// flags), and brings the snapshot to the new shape one announced step at a time: rows moved
// (within a parent or across parents, so moved branches keep their state in the view), rows
// inserted, rows removed last, and dataChanged only for rows whose own attributes changed.
// Unchanged branches are not visited.
//
// The snapshot is a tree whatever the mirror holds: an item met where it cannot go (inside its
// own branch) is refused and logged, and no walk recurses.
#pragma once

#include "outlineeditor/outlinesidebaritem.h"

#include <QAbstractItemModel>
#include <QList>
#include <memory>
#include <unordered_map>
#include <vector>

class OutlineSidebarModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1, // the item's id (QString)
        TypeRole,                  // the item's type (QString)
        IsGroupRole,               // bool: a header row
    };

    explicit OutlineSidebarModel(QObject* parent = nullptr);
    ~OutlineSidebarModel() override;

    // Shows the tree below `root` (the sidebar's invisible root) as it is now: a model reset.
    // None empties the model.
    void setRootItem(const OutlineSidebarItemPtr& root);
    OutlineSidebarItemPtr rootItem() const;
    // The mirror has re-vended `root`: announces and applies what changed. A root of another
    // identity resets the model.
    void itemsDidChange(const OutlineSidebarItemPtr& root);

    // The item of an index (none for the invisible root), and the index of an item the model
    // shows (invalid when it shows none).
    OutlineSidebarItemPtr itemForIndex(const QModelIndex& index) const;
    QModelIndex indexForItem(const OutlineSidebarItem* item) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // After a change: an item that had no children has some now (the view expands it).
    void itemBecameParent(const QModelIndex& index);

private:
    struct Node;
    Node* nodeOf(const OutlineSidebarItem* item) const;
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;
    Node* makeNode(OutlineSidebarItem* item, Node* parent);
    void buildBranch(Node* top);
    std::vector<Node*> syncChildren(Node* parent, std::vector<Node*>& inserted, std::vector<Node*>& leftovers);
    bool moveNode(Node* node, Node* to, int row);
    void removeLeftovers(Node* parent);
    void freeBranch(Node* top);
    static void renumber(Node* parent, size_t from);
    bool isAncestorOrSelf(const Node* candidate, const Node* node) const;

    std::unordered_map<const OutlineSidebarItem*, std::unique_ptr<Node>> m_nodes;
    Node* m_root = nullptr;
};
