#include "sidebar/outlinesidebarview.h"

#include "sidebar/outlinesidebarmodel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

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
