/*
 * Implements the palette's list views. The table view filters mouse presses and drags so that a
 * click on a row that cannot be chosen, or on empty space (unless an empty selection is allowed),
 * never reaches QListView, and it emits selectionChangedByMouse after each change it lets through.
 * The model reads the row count from the script palette on each reload and fetches each row's item
 * lazily, once, into a cache that the next reload empties. The delegate asks its callback for a
 * row's cell and paints either a bold, smaller header or an entry with its selection fill,
 * right-aligned detail and highlighted characters.
 */
#include "palettes/choicepaletteviews.h"

#include "palettes/scriptchoicepalette.h"

#include <QFontMetrics>
#include <QItemSelection>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

ChoicePaletteTextField::ChoicePaletteTextField(QWidget* parent)
    : QLineEdit(parent)
{
}

// --- the list

ChoicePaletteTableView::ChoicePaletteTableView(QWidget* parent)
    : QListView(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Uniform sizes let the view take one row's size hint for all rows, which matches sizeHint
    // ignoring the index.
    setUniformItemSizes(true);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
}

QList<int> ChoicePaletteTableView::selectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.append(index.row());
    // Sorting and then removing repeats gives each row once, in order; for example, [3, 1, 3]
    // becomes [1, 3].
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int ChoicePaletteTableView::selectedRow() const
{
    if (!selectionModel())
        return -1;
    // The current index is set by a click or by selectRows (to its last row), and it wins only
    // while it is still selected.
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isSelected(current))
        return current.row();
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

void ChoicePaletteTableView::selectRows(const QList<int>& rows)
{
    if (!selectionModel() || !model())
        return;
    QItemSelection selection;
    // Rows outside the model give invalid indexes and are skipped, and merging collects everything
    // so that select() runs only once.
    for (int row : rows) {
        const QModelIndex index = model()->index(row, 0);
        if (index.isValid())
            selection.merge(QItemSelection(index, index), QItemSelectionModel::Select);
    }
    // ClearAndSelect drops the previous selection, so an empty list clears the selection.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // Moving the current index without changing the selection makes selectedRow report the last
    // row given; for example, [2, 5] reports 5.
    if (!rows.isEmpty())
        selectionModel()->setCurrentIndex(model()->index(rows.last(), 0), QItemSelectionModel::NoUpdate);
    else
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

bool ChoicePaletteTableView::keepsSelectionAt(QPoint position) const
{
    // A row that cannot be chosen (a header, a label) never takes the selection away.
    const QModelIndex index = indexAt(position);
    // A press below the last row keeps the selection unless an empty selection is allowed, in
    // which case QListView receives it and clears the selection.
    if (!index.isValid())
        return !m_allowsEmptySelection;
    return !(model()->flags(index) & Qt::ItemIsSelectable);
}

void ChoicePaletteTableView::mousePressEvent(QMouseEvent* event)
{
    // Returning without calling the base swallows the press, so nothing is selected and no signal
    // is sent.
    if (keepsSelectionAt(event->position().toPoint()))
        return;
    QListView::mousePressEvent(event);
    emit selectionChangedByMouse();
}

void ChoicePaletteTableView::mouseMoveEvent(QMouseEvent* event)
{
    if (keepsSelectionAt(event->position().toPoint()))
        return;
    QListView::mouseMoveEvent(event);
    // Only a drag with a button held extends the selection, so only then is a change reported.
    if (event->buttons() != Qt::NoButton)
        emit selectionChangedByMouse();
}

// --- the model

ChoicePaletteListModel::ChoicePaletteListModel(ScriptChoicePalette& palette, QObject* parent)
    : QAbstractListModel(parent), m_palette(palette)
{
}

void ChoicePaletteListModel::reload()
{
    beginResetModel();
    // The count is read once per reload, and every row's cache entry is reset to empty so that the
    // next item() asks the script again.
    m_count = m_palette.count();
    m_items.clear();
    m_items.resize(m_count);
    endResetModel();
}

ChoicePaletteItemPtr ChoicePaletteListModel::item(int row) const
{
    if (row < 0 || row >= m_count)
        return nullptr;
    // The cache is mutable so that the const data() and flags() can fill it; a null answer is
    // cached too, so a row without an item is not asked for again until the next reload.
    std::optional<ChoicePaletteItemPtr>& cached = m_items[row];
    if (!cached)
        cached = m_palette.itemAt(row);
    return *cached;
}

int ChoicePaletteListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : m_count;
}

QVariant ChoicePaletteListModel::data(const QModelIndex& index, int role) const
{
    // Only display and accessible text are answered, both with the item's title; any other role
    // gets an empty value.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const ChoicePaletteItemPtr row = item(index.row());
    return row ? QVariant(row->title()) : QVariant();
}

Qt::ItemFlags ChoicePaletteListModel::flags(const QModelIndex& index) const
{
    const ChoicePaletteItemPtr row = item(index.row());
    if (!row)
        return Qt::NoItemFlags;
    // Group and label rows cannot be chosen, by the pointer or the keys.
    return row->isSelectable() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                               : Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

// --- drawing a row

namespace {
constexpr int horizontalPadding = 6;
constexpr int verticalPadding = 4;

QFont headerFont(QFont font)
{
    font.setBold(true);
    // Headers use 0.85 of the point size, so a 13pt font becomes 11.05pt.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}
} // namespace

ChoicePaletteRowDelegate::ChoicePaletteRowDelegate(CellForRow cellForRow, QObject* parent)
    : QStyledItemDelegate(parent), m_cellForRow(std::move(cellForRow))
{
}

int ChoicePaletteRowDelegate::rowHeight(const QFont& font)
{
    // With a font height of 16, each row is 16 + 2·4 = 24 pixels.
    return QFontMetrics(font).height() + 2 * verticalPadding;
}

QSize ChoicePaletteRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), rowHeight(option.font)};
}

void ChoicePaletteRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    std::optional<ChoicePaletteTableCellView> cell = m_cellForRow(index.row());
    // A row with no cell is left unpainted.
    if (!cell)
        return;
    painter->save();
    const QRect rect = option.rect;
    // A header never shows the selection fill; it draws only its left-aligned title and returns
    // after restoring the painter.
    if (cell->isHeader()) {
        painter->setFont(headerFont(option.font));
        painter->setPen(cell->titleColor());
        painter->drawText(rect.adjusted(horizontalPadding, 0, -horizontalPadding, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          cell->title());
        painter->restore();
        return;
    }
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(rect, selectionColor);
        cell->setBackgroundStyle(ChoicePaletteTableCellView::BackgroundStyle::Dark);
    }
    const QFontMetricsF metrics(option.font);
    int detailWidth = 0;
    if (!cell->detail().isEmpty()) {
        // The detail takes its text advance plus one padding; an advance of 40 reserves 46 pixels.
        detailWidth = int(metrics.horizontalAdvance(cell->detail())) + horizontalPadding;
        if (cell->detailBackgroundColor().isValid()) {
            // The background box ends one padding short of the right edge, under the right-aligned
            // detail text, and is inset vertically by the row padding.
            const QRectF detailRect(rect.right() - detailWidth, rect.top() + verticalPadding,
                                    detailWidth - horizontalPadding, rect.height() - 2 * verticalPadding);
            painter->fillRect(detailRect, cell->detailBackgroundColor());
        }
        painter->setPen(cell->detailColor());
        painter->drawText(rect.adjusted(0, 0, -horizontalPadding, 0), Qt::AlignVCenter | Qt::AlignRight, cell->detail());
    }
    QTextLayout layout(cell->title(), option.font, painter->device());
    QList<QTextLayout::FormatRange> formats = cell->titleFormats();
    // Each highlighted position becomes a one-character range with the highlight background, added
    // after the cell's own title formats.
    for (int position : cell->highlightedPositions()) {
        QTextLayout::FormatRange range{position, 1, {}};
        range.format.setBackground(cell->highlightColor());
        formats.append(range);
    }
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The very wide line keeps the title on a single line; the clip rectangle below cuts off any
    // overflow.
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    // In a 560-wide row with indentation 20 and detail 46, the title gets 560 − 20 − 46 − 6 = 488
    // pixels, clamped at 0 when there is too little room.
    const QRectF titleRect(rect.left() + cell->indentation(), rect.top(),
                           std::max(0.0, rect.width() - cell->indentation() - detailWidth - horizontalPadding), rect.height());
    painter->setClipRect(titleRect);
    painter->setPen(cell->titleColor());
    // The text is centred using the font height: a 24-pixel row with a 16-pixel font starts 4
    // pixels down.
    layout.draw(painter, QPointF(titleRect.left(), titleRect.top() + (titleRect.height() - metrics.height()) / 2));
    painter->restore();
}
