#include "sidebar/outlinesidebarmodel.h"

#include "sidebar/outlinesidebarlogging.h"

#include <QColor>
#include <QSet>
#include <algorithm>

struct OutlineSidebarModel::Node {
    OutlineSidebarItemPtr item; // kept alive while shown
    Node* parent = nullptr;
    std::vector<Node*> children;
    int row = 0;
};

namespace {

OutlineSidebarItem* sidebarItem(const ChoicePaletteItemPtr& item)
{
    return static_cast<OutlineSidebarItem*>(item.get());
}

} // namespace

OutlineSidebarModel::OutlineSidebarModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

OutlineSidebarModel::~OutlineSidebarModel() = default;

OutlineSidebarModel::Node* OutlineSidebarModel::nodeOf(const OutlineSidebarItem* item) const
{
    const auto it = m_nodes.find(item);
    return it == m_nodes.end() ? nullptr : it->second.get();
}

OutlineSidebarModel::Node* OutlineSidebarModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root;
}

QModelIndex OutlineSidebarModel::indexOf(const Node* node) const
{
    if (!node || node == m_root)
        return {};
    return createIndex(node->row, 0, const_cast<Node*>(node));
}

OutlineSidebarItemPtr OutlineSidebarModel::rootItem() const
{
    return m_root ? m_root->item : nullptr;
}

OutlineSidebarItemPtr OutlineSidebarModel::itemForIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<Node*>(index.internalPointer())->item;
}

QModelIndex OutlineSidebarModel::indexForItem(const OutlineSidebarItem* item) const
{
    return indexOf(nodeOf(item));
}

// --- the snapshot

OutlineSidebarModel::Node* OutlineSidebarModel::makeNode(OutlineSidebarItem* item, Node* parent)
{
    auto node = std::make_unique<Node>();
    node->item = std::static_pointer_cast<OutlineSidebarItem>(item->shared_from_this());
    node->parent = parent;
    Node* made = node.get();
    m_nodes.emplace(item, std::move(node));
    return made;
}

void OutlineSidebarModel::renumber(Node* parent, size_t from)
{
    for (size_t i = from; i < parent->children.size(); ++i)
        parent->children[i]->row = int(i);
}

bool OutlineSidebarModel::isAncestorOrSelf(const Node* candidate, const Node* node) const
{
    for (const Node* each = node; each; each = each->parent) {
        if (each == candidate)
            return true;
    }
    return false;
}

// Adds the nodes of a branch whose top node exists, as the mirror holds it now (no
// announcement: a reset, or rows not yet announced). An item already shown elsewhere is refused.
void OutlineSidebarModel::buildBranch(Node* top)
{
    std::vector<Node*> pending{top};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        const ChoicePaletteItemList& children = node->item->children();
        node->children.reserve(children.size());
        for (const ChoicePaletteItemPtr& each : children) {
            OutlineSidebarItem* item = sidebarItem(each);
            if (nodeOf(item)) {
                qCWarning(lcOutlineSidebar, "sidebar: \"%s\" is listed twice in the tree; shown once", qPrintable(item->id()));
                continue;
            }
            Node* child = makeNode(item, node);
            child->row = int(node->children.size());
            node->children.push_back(child);
            pending.push_back(child);
        }
    }
}

void OutlineSidebarModel::setRootItem(const OutlineSidebarItemPtr& root)
{
    beginResetModel();
    m_root = nullptr;
    m_nodes.clear();
    if (root) {
        m_root = makeNode(root.get(), nullptr);
        buildBranch(m_root);
    }
    endResetModel();
}

void OutlineSidebarModel::itemsDidChange(const OutlineSidebarItemPtr& root)
{
    if (!m_root || !root || root != m_root->item) {
        setRootItem(root);
        return;
    }
    if (!root->branchChanged())
        return;

    // Top down through the branches the mirror rebuilt. Below an inserted item everything is
    // new to the view, so its whole branch is walked whatever its flags say.
    struct Step {
        Node* node;
        bool whole;
    };
    std::vector<Step> pending{{m_root, false}};
    std::vector<Node*> leftovers;
    QList<OutlineSidebarItemPtr> becameParents;
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        std::vector<Node*> inserted;
        const std::vector<Node*> shown = syncChildren(step.node, inserted, leftovers);
        const QSet<Node*> fresh(inserted.begin(), inserted.end());
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
            Node* child = *it;
            if (step.whole || fresh.contains(child)) {
                pending.push_back({child, true});
                continue;
            }
            const OutlineSidebarItem& item = *child->item;
            if (item.attributesChanged()) {
                const QModelIndex index = indexOf(child);
                emit dataChanged(index, index);
            }
            if (item.becameParent())
                becameParents.append(child->item);
            if (item.branchChanged())
                pending.push_back({child, false});
        }
    }
    // Rows no longer listed go last, so that an item moved to a parent handled later kept its
    // branch on the way.
    for (auto it = leftovers.rbegin(); it != leftovers.rend(); ++it) {
        Node* parent = *it;
        if (nodeOf(parent->item.get()) == parent)
            removeLeftovers(parent);
    }
    for (const OutlineSidebarItemPtr& item : std::as_const(becameParents)) {
        const QModelIndex index = indexForItem(item.get());
        if (index.isValid())
            emit itemBecameParent(index);
    }
}

// The rows of `parent` (by their current index) that keep their place: the longest run, in
// the mirror's order, of listed items that are rows here in increasing row order. Every other
// listed row moves, so one item moved far is one move, not one per row it passed.
static QSet<int> rowsKeepingTheirPlace(const std::vector<int>& rowsInListedOrder)
{
    // Patience sorting: tails[k] is the list position ending the best run of length k + 1.
    std::vector<size_t> tails;
    std::vector<qsizetype> previous(rowsInListedOrder.size(), -1);
    for (size_t i = 0; i < rowsInListedOrder.size(); ++i) {
        const int row = rowsInListedOrder[i];
        if (row < 0)
            continue;
        const auto at = std::lower_bound(tails.begin(), tails.end(), row,
                                         [&](size_t tail, int value) { return rowsInListedOrder[tail] < value; });
        if (at != tails.begin())
            previous[i] = qsizetype(*(at - 1));
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    QSet<int> keep;
    for (qsizetype i = tails.empty() ? -1 : qsizetype(tails.back()); i >= 0; i = previous[size_t(i)])
        keep.insert(rowsInListedOrder[size_t(i)]);
    return keep;
}

// Brings the rows of `parent` to the mirror's children, in order: the rows keeping their
// place stay, the other listed rows (from here or another parent) move in, unknown items are
// inserted in runs. Rows that are no longer listed stay where they are for now (another parent
// may still take them); `leftovers` gets the parent when it has any. Answers the rows that show
// the listed items, in order.
std::vector<OutlineSidebarModel::Node*> OutlineSidebarModel::syncChildren(Node* parent, std::vector<Node*>& inserted,
                                                                          std::vector<Node*>& leftovers)
{
    const ChoicePaletteItemList& listed = parent->item->children();
    const qsizetype count = listed.size();
    std::vector<Node*>& rows = parent->children;
    if (qsizetype(rows.size()) == count
        && std::equal(rows.begin(), rows.end(), listed.begin(),
                      [](const Node* node, const ChoicePaletteItemPtr& item) { return node->item == item; }))
        return rows;

    QSet<const ChoicePaletteItem*> isListed;
    isListed.reserve(count);
    std::vector<int> rowsInListedOrder;
    rowsInListedOrder.reserve(size_t(count));
    for (const ChoicePaletteItemPtr& each : listed) {
        isListed.insert(each.get());
        const Node* node = nodeOf(sidebarItem(each));
        rowsInListedOrder.push_back(node && node->parent == parent ? node->row : -1);
    }
    const QSet<int> keepRows = rowsKeepingTheirPlace(rowsInListedOrder);
    QSet<const Node*> staying;
    for (const int row : keepRows)
        staying.insert(rows[size_t(row)]);

    const QModelIndex parentIndex = indexOf(parent);
    std::vector<Node*> placed;
    placed.reserve(size_t(count));
    QSet<const Node*> isPlaced;
    size_t r = 0; // the next row not yet passed
    for (qsizetype i = 0; i < count; ++i) {
        OutlineSidebarItem* item = sidebarItem(listed.at(i));
        // Rows that are not listed, or will move when their turn comes, are passed over.
        while (r < rows.size() && !isPlaced.contains(rows[r]) && (!isListed.contains(rows[r]->item.get()) || !staying.contains(rows[r])))
            ++r;
        if (r < rows.size() && rows[r]->item.get() == item) {
            placed.push_back(rows[r]);
            isPlaced.insert(rows[r]);
            ++r;
            continue;
        }
        if (Node* existing = nodeOf(item)) {
            if (isPlaced.contains(existing) || isAncestorOrSelf(existing, parent)) {
                qCWarning(lcOutlineSidebar, "sidebar: \"%s\" cannot be shown there (listed twice, or inside its own branch); skipped",
                          qPrintable(item->id()));
                continue;
            }
            const bool fromAbove = existing->parent == parent && size_t(existing->row) < r;
            if (moveNode(existing, parent, int(r))) {
                placed.push_back(existing);
                isPlaced.insert(existing);
                if (!fromAbove)
                    ++r;
            }
            continue;
        }
        // A run of items the model does not show yet.
        qsizetype end = i + 1;
        while (end < count && !nodeOf(sidebarItem(listed.at(end))))
            ++end;
        std::vector<OutlineSidebarItem*> newItems;
        QSet<const OutlineSidebarItem*> inRun;
        for (qsizetype k = i; k < end; ++k) {
            OutlineSidebarItem* each = sidebarItem(listed.at(k));
            if (!inRun.contains(each)) {
                inRun.insert(each);
                newItems.push_back(each);
            }
        }
        beginInsertRows(parentIndex, int(r), int(r + newItems.size() - 1));
        std::vector<Node*> run;
        run.reserve(newItems.size());
        for (OutlineSidebarItem* each : newItems)
            run.push_back(makeNode(each, parent));
        rows.insert(rows.begin() + qsizetype(r), run.begin(), run.end());
        renumber(parent, r);
        endInsertRows();
        inserted.insert(inserted.end(), run.begin(), run.end());
        placed.insert(placed.end(), run.begin(), run.end());
        for (Node* node : run)
            isPlaced.insert(node);
        r += run.size();
        i = end - 1;
    }
    if (rows.size() > placed.size())
        leftovers.push_back(parent);
    return placed;
}

bool OutlineSidebarModel::moveNode(Node* node, Node* to, int row)
{
    Node* from = node->parent;
    const int sourceRow = node->row;
    if (!beginMoveRows(indexOf(from), sourceRow, sourceRow, indexOf(to), row)) {
        qCWarning(lcOutlineSidebar, "sidebar: \"%s\" could not be moved; skipped", qPrintable(node->item->id()));
        return false;
    }
    from->children.erase(from->children.begin() + sourceRow);
    if (from == to && row > sourceRow)
        --row;
    to->children.insert(to->children.begin() + row, node);
    node->parent = to;
    renumber(from, size_t(std::min(sourceRow, from == to ? row : sourceRow)));
    if (from != to)
        renumber(to, size_t(row));
    endMoveRows();
    return true;
}

// Removes the rows of `parent` whose items it no longer lists, in runs from the end.
void OutlineSidebarModel::removeLeftovers(Node* parent)
{
    QSet<const ChoicePaletteItem*> listed;
    for (const ChoicePaletteItemPtr& item : parent->item->children())
        listed.insert(item.get());
    std::vector<Node*>& rows = parent->children;
    const QModelIndex parentIndex = indexOf(parent);
    int last = int(rows.size()) - 1;
    while (last >= 0) {
        if (listed.contains(rows[size_t(last)]->item.get())) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !listed.contains(rows[size_t(first - 1)]->item.get()))
            --first;
        beginRemoveRows(parentIndex, first, last);
        std::vector<Node*> gone(rows.begin() + first, rows.begin() + last + 1);
        rows.erase(rows.begin() + first, rows.begin() + last + 1);
        renumber(parent, size_t(first));
        for (Node* node : gone)
            freeBranch(node);
        endRemoveRows();
        last = first - 1;
    }
}

void OutlineSidebarModel::freeBranch(Node* top)
{
    std::vector<Node*> pending{top};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), node->children.begin(), node->children.end());
        m_nodes.erase(node->item.get());
    }
}

// --- QAbstractItemModel

QModelIndex OutlineSidebarModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    if (!node || column != 0 || row < 0 || size_t(row) >= node->children.size())
        return {};
    return createIndex(row, 0, node->children[size_t(row)]);
}

QModelIndex OutlineSidebarModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return indexOf(static_cast<Node*>(child.internalPointer())->parent);
}

int OutlineSidebarModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const Node* node = nodeOf(parent);
    return node ? int(node->children.size()) : 0;
}

int OutlineSidebarModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool OutlineSidebarModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant OutlineSidebarModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const OutlineSidebarItem& item = *static_cast<Node*>(index.internalPointer())->item;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return item.title();
    case Qt::ForegroundRole:
        // A label cannot be chosen: its title is red.
        if (!item.isGroup() && !item.isSelectable())
            return QColor(Qt::red);
        return {};
    case IdRole:
        return item.id();
    case TypeRole:
        return item.type();
    case IsGroupRole:
        return item.isGroup();
    default:
        return {};
    }
}

Qt::ItemFlags OutlineSidebarModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const OutlineSidebarItem& item = *static_cast<Node*>(index.internalPointer())->item;
    // A selected row may start a drag; the controller decides whether it drags.
    return item.isSelectable() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::ItemIsEnabled;
}
