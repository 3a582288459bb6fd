/*
 * Connects an OutlineSidebarView and its OutlineSidebarModel to the script sidebar of the current
 * editor. The view reports user selections, clicks, type-select, drags and drops back to the
 * controller, and the script's "selection changed" and "items changed" subscriptions flow the
 * other way into the model and the selection. The counter m_syncingToJSSidebar is raised around
 * every change the program makes, so that selectionDidChange forwards only the user's own
 * selections. Expanded rows are tracked by id in m_expandedIDs and written to the user defaults.
 * They are reapplied both when a sidebar is loaded and when rows are inserted later.
 */
#include "sidebar/outlinesidebarviewcontroller.h"

#include "outlineeditor/itempasteboardutilities.h"
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlinesidebartype.h"
#include "services/userdefaults.h"
#include "sidebar/outlinesidebarlogging.h"
#include "sidebar/outlinesidebarmodel.h"
#include "sidebar/outlinesidebarview.h"
#include "style/stylesheet.h"

#include <QItemSelectionModel>
#include <QMenu>

OutlineSidebarViewController::OutlineSidebarViewController(QObject* parent)
    : platform::ViewController(parent)
{
    m_sidebarView = new OutlineSidebarView;
    m_model = new OutlineSidebarModel(this);
    m_sidebarView->setModel(m_model);
    setView(m_sidebarView);
    // The menu is a child of the view, so Qt deletes it together with the view.
    m_menu = new QMenu(m_sidebarView);

    connect(m_sidebarView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &OutlineSidebarViewController::selectionDidChange);
    connect(m_sidebarView, &QAbstractItemView::clicked, this, [this] { singleAction(m_sidebarView); });
    connect(m_sidebarView, &QAbstractItemView::doubleClicked, this, [this] { doubleAction(m_sidebarView); });
    connect(m_sidebarView, &QWidget::customContextMenuRequested, this, &OutlineSidebarViewController::showMenu);
    m_sidebarView->setTypeSelectHandler([this](const QString& text, bool continuing) { return typeSelectMatch(text, continuing); });
    // The view may outlive its controller (it belongs to the window it is placed in).
    const QPointer<OutlineSidebarViewController> self(this);
    m_sidebarView->setDropHandler({
        [self](const DraggingInfo& info, OutlineSidebarView::ProposedDrop& drop) {
            // Once the controller is destroyed, 0 refuses every drop and the accept handler below
            // reports false.
            return self ? self->validateDrop(info, drop) : 0u;
        },
        [self](const DraggingInfo& info, const OutlineSidebarView::ProposedDrop& drop) {
            return self && self->acceptDrop(info, drop);
        },
    });
    m_sidebarView->registerForDraggedTypes(ItemPasteboardUtilities::readablePasteboardTypes());
    m_sidebarView->setDragHandler([self](const QModelIndex& row) {
        if (self)
            self->beginDraggingRow(row);
    });

    // During restoreExpandedItems these expansions still update m_expandedIDs, but
    // saveExpandedItems returns early until the restore's single final save.
    connect(m_sidebarView, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        m_expandedIDs.insert(index.data(OutlineSidebarModel::IdRole).toString());
        saveExpandedItems();
    });
    connect(m_sidebarView, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        m_expandedIDs.remove(index.data(OutlineSidebarModel::IdRole).toString());
        saveExpandedItems();
    });
    // Rows that come (back) into the tree open as they were left.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &OutlineSidebarViewController::expandStoredItems);
    // Expanding here emits expanded, so the connection above records the new parent's id as
    // expanded.
    connect(m_model, &OutlineSidebarModel::itemBecameParent, m_sidebarView, &QTreeView::expand);
}

OutlineSidebarViewController::~OutlineSidebarViewController()
{
    // Ends the script callbacks; those that still arrive find the QPointer null and do nothing.
    disposeSubscriptions();
}

OutlineSidebarType* OutlineSidebarViewController::sidebar() const
{
    // An expired editor locks to null, the cast then fails, and the result is nullptr.
    const std::shared_ptr<OutlineEditorType> editor = m_outlineEditor.lock();
    // Only the real editor drives a sidebar; any other kind counts as none.
    return dynamic_cast<OutlineEditor*>(editor.get()) ? editor->outlineSidebar() : nullptr;
}

void OutlineSidebarViewController::disposeSubscriptions()
{
    for (Disposable& subscription : m_sidebarSubscriptions)
        subscription.dispose();
    // Cleared so a later call does not dispose the same subscriptions again.
    m_sidebarSubscriptions.clear();
}

void OutlineSidebarViewController::setOutlineEditor(const std::shared_ptr<OutlineEditorType>& editor)
{
    m_outlineEditor = editor;
    outlineEditorDidChange();
}

void OutlineSidebarViewController::outlineEditorDidChange()
{
    // Dropped first so the previous sidebar's callbacks no longer reach this controller once
    // another editor is set.
    disposeSubscriptions();
    OutlineSidebarType* sidebar = this->sidebar();
    if (!sidebar) {
        // A counter rather than a flag, because calls nest: sidebarItemsDidChange takes it 0→1,
        // updateSelectionFromJS takes it 1→2→1, and forwarding resumes only back at 0.
        ++m_syncingToJSSidebar;
        m_model->setRootItem(nullptr);
        --m_syncingToJSSidebar;
        emit sidebarDidChange();
        return;
    }
    const QPointer<OutlineSidebarViewController> self(this);
    m_sidebarSubscriptions.append(sidebar->onDidChangeSelection([self] {
        if (self) {
            self->updateSelectionFromJS();
            emit self->sidebarDidChange();
        }
    }));
    m_sidebarSubscriptions.append(sidebar->onDidChangeItems([self] {
        if (self)
            self->sidebarItemsDidChange();
    }));
    ++m_syncingToJSSidebar;
    m_model->setRootItem(sidebar->rootItem());
    restoreExpandedItems(*sidebar);
    --m_syncingToJSSidebar;
    // Runs after the reset and the expansion so that isShown sees the rows' final expanded state.
    updateSelectionFromJS();
    emit sidebarDidChange();
}

void OutlineSidebarViewController::sidebarItemsDidChange()
{
    OutlineSidebarType* sidebar = this->sidebar();
    if (!sidebar || !m_sidebarView)
        return;
    ++m_syncingToJSSidebar;
    m_model->itemsDidChange(sidebar->rootItem());
    updateSelectionFromJS();
    --m_syncingToJSSidebar;
    emit sidebarDidChange();
}

// --- expansion

void OutlineSidebarViewController::restoreExpandedItems(OutlineSidebarType& sidebar)
{
    // An absent key reads as an invalid QVariant, which is treated as first use.
    const QVariant stored = userDefaults().object(ExpandedItemsKey);
    m_restoringExpansion = true;
    if (!stored.isValid()) {
        // First use: the groups open.
        m_expandedIDs.clear();
        for (const OutlineSidebarItemPtr& group : {sidebar.projectsGroup(), sidebar.searchesGroup(), sidebar.tagsGroup()})
            m_sidebarView->expand(m_model->indexForItem(group.get()));
    } else {
        const QStringList ids = stored.toStringList();
        // Ids whose items are gone stay in the set and are saved again, so such a row opens if it
        // returns through expandStoredItems.
        m_expandedIDs = QSet<QString>(ids.begin(), ids.end());
        for (const QString& id : ids) {
            if (const OutlineSidebarItemPtr item = sidebar.itemForID(id))
                m_sidebarView->expand(m_model->indexForItem(item.get()));
        }
    }
    m_restoringExpansion = false;
    // The one save after the restore; on first use it writes the ids that the groups' expansions
    // added to the emptied set.
    saveExpandedItems();
}

// Slot for rowsInserted on the model, called for rows first..last under parent.
void OutlineSidebarViewController::expandStoredItems(const QModelIndex& parent, int first, int last)
{
    // The parent may have been empty until now (a row comes back first, then its children).
    if (parent.isValid() && !m_sidebarView->isExpanded(parent)
        && m_expandedIDs.contains(parent.data(OutlineSidebarModel::IdRole).toString()))
        m_sidebarView->expand(parent);
    // The inserted rows and their branches.
    QList<QModelIndex> pending;
    for (int row = first; row <= last; ++row)
        pending.append(m_model->index(row, 0, parent));
    // Depth-first walk with an explicit stack. Children of collapsed rows are still visited, so
    // nested stored expansions apply once their parents open; leaves are skipped because they
    // cannot expand.
    while (!pending.isEmpty()) {
        const QModelIndex index = pending.takeLast();
        const int count = m_model->rowCount(index);
        if (count == 0)
            continue;
        if (m_expandedIDs.contains(index.data(OutlineSidebarModel::IdRole).toString()))
            m_sidebarView->expand(index);
        for (int row = 0; row < count; ++row)
            pending.append(m_model->index(row, 0, index));
    }
}

void OutlineSidebarViewController::saveExpandedItems()
{
    if (m_restoringExpansion)
        return;
    QStringList ids(m_expandedIDs.begin(), m_expandedIDs.end());
    ids.sort();
    // Sorting makes the comparison independent of QSet order ({b,a} and {a,b} both give
    // ["a","b"]). The write is also made when hasUserValue reports no value, so the key is stored
    // at least once.
    if (userDefaults().object(ExpandedItemsKey).toStringList() != ids || !userDefaults().hasUserValue(ExpandedItemsKey))
        userDefaults().setObject(ids, ExpandedItemsKey);
}

// --- selection

bool OutlineSidebarViewController::isShown(const QModelIndex& index) const
{
    // An item the model has no row for is never shown.
    if (!index.isValid())
        return false;
    // A row is shown when each of its ancestors is expanded; a top-level row has no valid parent
    // and counts as shown.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) {
        if (!m_sidebarView->isExpanded(parent))
            return false;
    }
    return true;
}

void OutlineSidebarViewController::updateSelectionFromJS()
{
    OutlineSidebarType* sidebar = this->sidebar();
    if (!sidebar || !m_sidebarView)
        return;
    const OutlineSidebarItemPtr target = sidebar->selectedItem();
    QModelIndex index = m_model->indexForItem(target.get());
    if (!isShown(index)) {
        // Folded away: the outermost shown selectable ancestor stands for it.
        QList<QModelIndex> ancestors;
        // Collected nearest-first, then scanned from the root down. Example: C under B under A,
        // with A expanded and B collapsed: if A is not selectable, B (shown) is chosen.
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
            ancestors.append(parent);
        for (auto it = ancestors.crbegin(); it != ancestors.crend(); ++it) {
            if (isShown(*it) && (m_model->flags(*it) & Qt::ItemIsSelectable)) {
                index = *it;
                break;
            }
        }
    }
    // Keeps the setCurrentIndex or clearSelection below from being sent back to the script as a
    // user selection.
    ++m_syncingToJSSidebar;
    QItemSelectionModel* selection = m_sidebarView->selectionModel();
    // With no shown row to stand for it, no row is selected (a folded-away row would show nothing).
    if (isShown(index))
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selection->clearSelection();
    --m_syncingToJSSidebar;
}

void OutlineSidebarViewController::selectionDidChange()
{
    OutlineSidebarType* sidebar = this->sidebar();
    if (!sidebar || m_syncingToJSSidebar != 0)
        return;
    const QModelIndexList rows = m_sidebarView->selectionModel()->selectedRows();
    // No row, several rows, or a row without an item all restore the script's selection instead.
    const OutlineSidebarItemPtr item = rows.size() == 1 ? m_model->itemForIndex(rows.first()) : nullptr;
    if (item)
        sidebar->setSelectedItem(*item);
    else
        updateSelectionFromJS();
}

void OutlineSidebarViewController::singleAction(QObject*)
{
    if (OutlineSidebarType* sidebar = this->sidebar())
        sidebar->singleAction();
}

void OutlineSidebarViewController::doubleAction(QObject*)
{
    if (OutlineSidebarType* sidebar = this->sidebar())
        sidebar->doubleAction();
}

// Type select: the script chooses among the selectable rows shown, from the current row on
// (the one after it for a new search), round to the row before it.
QModelIndex OutlineSidebarViewController::typeSelectMatch(const QString& text, bool continuing)
{
    OutlineSidebarType* sidebar = this->sidebar();
    if (!sidebar)
        return {};
    QList<QModelIndex> rows;
    // indexBelow walks only the rows on screen, in display order, so the children of collapsed
    // rows are left out.
    for (QModelIndex index = m_model->index(0, 0); index.isValid(); index = m_sidebarView->indexBelow(index))
        rows.append(index);
    if (rows.isEmpty())
        return {};
    const qsizetype current = rows.indexOf(m_sidebarView->currentIndex());
    // With 5 rows and the current row at 4, a new search starts at (4+1)%5 = 0 and a continuing
    // one starts at 4; with no current row, both start at 0.
    const qsizetype start = current < 0 ? 0 : (continuing ? current : current + 1) % rows.size();
    QStringList ids;
    // Ids are gathered in that rotated order, so the script's match favours rows from the start
    // position on, wrapping around.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QModelIndex& index = rows.at((start + i) % rows.size());
        if (m_model->flags(index) & Qt::ItemIsSelectable)
            ids.append(index.data(OutlineSidebarModel::IdRole).toString());
    }
    const OutlineSidebarItemPtr match = sidebar->matchItemFromIDs(ids, text);
    return match ? m_model->indexForItem(match.get()) : QModelIndex();
}

// --- style

void OutlineSidebarViewController::setStyleSheet(const std::shared_ptr<StyleSheet>& styleSheet)
{
    m_styleSheet = styleSheet;
    styleSheetDidChange();
}

void OutlineSidebarViewController::styleSheetDidChange()
{
    if (!m_styleSheet || !m_sidebarView)
        return;
    const ComputedStyle& style = m_styleSheet->computedStyle(m_styleSheet->computedStyleKeyPath(QStringLiteral("sidebar")));
    // The pane's surroundings take the sheet's appearance, else their own.
    QPalette palette = m_sidebarView->parentWidget() ? m_sidebarView->parentWidget()->palette() : m_sidebarView->palette();
    if (QWidget* pane = m_sidebarView->parentWidget()) {
        // Only a pane is repainted with the sheet's appearance; without a parent, that appearance
        // is ignored.
        if (const std::optional<QPalette> appearance = style.appearance()) {
            pane->setPalette(*appearance);
            palette = *appearance;
        }
    }
    // The foreground colour overrides only the text role, and applyPalette keeps the view's fixed
    // selection colour.
    if (const std::optional<QColor> color = style.color(TextAttribute::ForegroundColor))
        palette.setColor(QPalette::Text, *color);
    m_sidebarView->applyPalette(palette);
    if (const std::optional<QFont> font = style.font())
        m_sidebarView->setFont(*font);
}
