#include "sidebar/outlinesidebarview.h"

#include "platform/pasteboard/dragginginfo.h"
#include "platform/pasteboard/dragoperation.h"
#include "platform/pasteboard/pasteboard.h"
#include "sidebar/outlinesidebarmodel.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

const QString HomeType = QStringLiteral("home");
const QString RootItemID = QStringLiteral("Vetch");

} // namespace

OutlineSidebarView::OutlineSidebarView(QWidget* parent)
    : QTreeView(parent)
{
    setObjectName(QStringLiteral("Sidebar"));
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setItemDelegate(new OutlineSidebarItemDelegate(this));
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The view paints its own indicator: a drop may be retargeted onto another row.
    setDropIndicatorShown(false);
    applyPalette(palette());
}

void OutlineSidebarView::applyPalette(QPalette palette)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, selectionColor());
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    setPalette(palette);
}

void OutlineSidebarView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        event->accept();
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        event->accept();
        return;
    default:
        QTreeView::keyPressEvent(event);
    }
}

void OutlineSidebarView::keyboardSearch(const QString& search)
{
    if (search.isEmpty() || !m_typeSelect)
        return;
    const bool continuing = m_typedTimer.isValid() && m_typedTimer.elapsed() <= QApplication::keyboardInputInterval();
    m_typed = continuing ? m_typed + search : search;
    m_typedTimer.start();
    const QModelIndex match = m_typeSelect(m_typed, continuing);
    if (match.isValid())
        setCurrentIndex(match);
}

void OutlineSidebarView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    // The home entry stands for the outline's root: never a disclosure triangle.
    if (index.data(OutlineSidebarModel::IdRole).toString() == RootItemID)
        return;
    QTreeView::drawBranches(painter, rect, index);
}

// --- drag and drop

OutlineSidebarView::ProposedDrop OutlineSidebarView::proposedDrop(QPoint point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return {QModelIndex(), model() ? model()->rowCount() : 0};
    const QRect rect = visualRect(index);
    // The edges as wide as the platform's own item views make them.
    const int margin = std::clamp(qRound(rect.height() / 5.5), 2, 12);
    if (point.y() - rect.top() < margin)
        return {index.parent(), index.row()};
    if (rect.bottom() - point.y() < margin) {
        if (isExpanded(index) && model()->hasChildren(index))
            return {index, 0};
        return {index.parent(), index.row() + 1};
    }
    return {index, -1};
}

void OutlineSidebarView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex row = indexAt(at);
    // Presses on the disclosure triangle, with modifiers or on rows that never drag go on at once.
    const bool mayDrag = row.isValid() && (row.flags() & Qt::ItemIsDragEnabled) && at.x() >= visualRect(row).left();
    if (event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier || !mayDrag || !m_dragHandler) {
        m_pressedRow = QPersistentModelIndex();
        QTreeView::mousePressEvent(event);
        return;
    }
    m_pressedRow = row;
    m_pressPoint = at;
    event->accept();
}

void OutlineSidebarView::mouseMoveEvent(QMouseEvent* event)
{
    // A release this view never saw (another widget grabbed the mouse) ends the held press.
    if (!(event->buttons() & Qt::LeftButton))
        m_pressedRow = QPersistentModelIndex();
    if (!m_pressedRow.isValid())
        return QTreeView::mouseMoveEvent(event);
    if ((event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    const QModelIndex row = m_pressedRow;
    m_pressedRow = QPersistentModelIndex();
    // The handler runs the drag to its end; this view may be closing by then (deleted later).
    m_dragHandler(row);
}

void OutlineSidebarView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressedRow.isValid()) {
        // No drag: the press that was held back, then this release (the row is selected and
        // clicked as by any press and release).
        m_pressedRow = QPersistentModelIndex();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(m_pressPoint), viewport()->mapToGlobal(QPointF(m_pressPoint)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QTreeView::mousePressEvent(&press);
    }
    QTreeView::mouseReleaseEvent(event);
}

void OutlineSidebarView::startDrag(Qt::DropActions)
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.size() != 1 || !m_dragHandler)
        return;
    // The handler runs the drag to its end; this view may be closing by then (deleted later).
    m_dragHandler(rows.first());
}

bool OutlineSidebarView::holdsDraggedType(const QDropEvent* event) const
{
    return !Pasteboard::forMimeData(event->mimeData()).availableTypeFromArray(m_draggedTypes).isEmpty();
}

Qt::DropAction OutlineSidebarView::validateDrop(QDropEvent* event, ProposedDrop& drop)
{
    drop = proposedDrop(event->position().toPoint());
    const unsigned operation = m_dropHandler.validate && holdsDraggedType(event)
                                   ? m_dropHandler.validate(DraggingInfo(event), drop)
                                   : DragOperation::None;
    const Qt::DropAction action = DragOperation::toAllowedDropAction(operation, event->possibleActions());
    setDropIndicator(action == Qt::IgnoreAction ? std::nullopt : std::optional<ProposedDrop>(drop));
    return action;
}

void OutlineSidebarView::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
    // A widget that ignores a drag's entry gets none of its moves: a drag that enters where it
    // cannot drop (a project dragged out of its own row) is taken, and each move decides.
    if (m_dropHandler.validate && holdsDraggedType(event))
        event->accept();
}

void OutlineSidebarView::dragMoveEvent(QDragMoveEvent* event)
{
    ProposedDrop drop;
    const Qt::DropAction action = validateDrop(event, drop);
    if (action == Qt::IgnoreAction) {
        event->ignore();
    } else {
        event->setDropAction(action);
        event->accept();
    }
    // Near an edge the view scrolls on its own while the drag rests there.
    const QPoint at = event->position().toPoint();
    const QRect area = viewport()->rect();
    const int margin = autoScrollMargin();
    if (hasAutoScroll() && (at.y() < area.top() + margin || at.y() > area.bottom() - margin))
        startAutoScroll();
}

void OutlineSidebarView::dragLeaveEvent(QDragLeaveEvent*)
{
    stopAutoScroll();
    setDropIndicator(std::nullopt);
}

void OutlineSidebarView::dropEvent(QDropEvent* event)
{
    stopAutoScroll();
    ProposedDrop drop;
    const Qt::DropAction action = validateDrop(event, drop);
    setDropIndicator(std::nullopt);
    if (action != Qt::IgnoreAction && m_dropHandler.accept && m_dropHandler.accept(DraggingInfo(event), drop)) {
        event->setDropAction(action);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

void OutlineSidebarView::setDropIndicator(const std::optional<ProposedDrop>& drop)
{
    if (drop == m_dropIndicator)
        return;
    m_dropIndicator = drop;
    viewport()->update();
}

void OutlineSidebarView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (!m_dropIndicator || !model())
        return;
    const ProposedDrop& drop = *m_dropIndicator;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(selectionColor(), 2));
    if (drop.childIndex < 0) {
        if (drop.row.isValid())
            painter.drawRoundedRect(QRectF(visualRect(drop.row)).adjusted(1, 1, -1, -1), 4, 4);
        return;
    }
    // A line at the top of the child the drop goes before, or below the last child's branch.
    const int children = model()->rowCount(drop.row);
    if (children == 0)
        return;
    const QModelIndex child = model()->index(std::min(drop.childIndex, children - 1), 0, drop.row);
    int y = visualRect(child).top();
    if (drop.childIndex >= children) {
        QModelIndex last = child;
        for (QModelIndex below = indexBelow(last); below.isValid(); below = indexBelow(below)) {
            bool inBranch = false;
            for (QModelIndex up = below.parent(); up.isValid() && !inBranch; up = up.parent())
                inBranch = up == child;
            if (!inBranch)
                break;
            last = below;
        }
        y = visualRect(last).bottom();
    }
    const int x = visualRect(child).left();
    painter.drawEllipse(QPointF(x + 3, y), 3, 3);
    painter.drawLine(QPointF(x + 6, y), QPointF(viewport()->width(), y));
}

OutlineSidebarItemDelegate::OutlineSidebarItemDelegate(OutlineSidebarView* view)
    : QStyledItemDelegate(view), m_view(view)
{
}

void OutlineSidebarItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(OutlineSidebarModel::IsGroupRole).toBool()) {
        option->font.setBold(true);
        option->font.setPointSizeF(option->font.pointSizeF() * 0.85);
        option->palette.setColor(QPalette::Text, option->palette.color(QPalette::PlaceholderText));
    }
}

void OutlineSidebarItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.data(OutlineSidebarModel::TypeRole).toString() == HomeType) {
        QStyleOptionViewItem shifted = option;
        shifted.rect.setLeft(option.rect.left() - m_view->indentation());
        QStyledItemDelegate::paint(painter, shifted, index);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}
