/*
 * Builds a palette view with a text field, a divider and a list, and connects them to a script
 * palette that filters and orders the items. The list model reads that palette, and the row
 * delegate asks cellForRow for each row's cell. Each text change resets the filter and calls
 * updateDisplay, which reloads the list, selects the top match and resizes the list and window.
 * Keys typed in the field go through eventFilter, commandForKey and doCommand. doCommand moves a
 * selection head and anchor, whose range is the selectable rows between them.
 * performChoicePaletteItem hands the result to the completion handler at most once.
 */
#include "palettes/choicepaletteviewcontroller.h"

#include "palettes/choicepaletteviews.h"
#include "palettes/palettefield.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The list shows at most this many rows before it scrolls.
constexpr int maxVisibleRows = 10;
// A row's indentation is its level times indentationStep plus indentationBase, so level 2 is 2 ×
// 15 + 3 = 33 pixels.
constexpr int indentationStep = 15;
constexpr int indentationBase = 3;
} // namespace

using Command = ChoicePaletteViewController::Command;

std::optional<Command> ChoicePaletteViewController::commandForKey(const QKeyEvent& event)
{
    // Without the keypad flag, the arrows on the keypad behave like the main arrows. With Shift,
    // each move extends the selection instead of replacing it.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool control = modifiers & Qt::ControlModifier;
    switch (event.key()) {
    case Qt::Key_Up:
        return shift ? Command::MoveUpAndModifySelection : Command::MoveUp;
    case Qt::Key_Down:
        return shift ? Command::MoveDownAndModifySelection : Command::MoveDown;
    case Qt::Key_PageUp:
        return shift ? Command::MoveToBeginningOfDocumentAndModifySelection : Command::MoveToBeginningOfDocument;
    case Qt::Key_PageDown:
        return shift ? Command::MoveToEndOfDocumentAndModifySelection : Command::MoveToEndOfDocument;
    // Home and End alone move the caret in the field; with Control they move in the list.
    case Qt::Key_Home:
        if (!control)
            return std::nullopt;
        return shift ? Command::MoveToBeginningOfDocumentAndModifySelection : Command::MoveToBeginningOfDocument;
    case Qt::Key_End:
        if (!control)
            return std::nullopt;
        return shift ? Command::MoveToEndOfDocumentAndModifySelection : Command::MoveToEndOfDocument;
    default:
        // Keys with no list movement are handed to paletteEndCommand.
        return paletteEndCommand<Command>(event);
    }
}

ChoicePaletteViewController::ChoicePaletteViewController(VetchScriptContext& context, QObject* parent)
    : platform::ViewController(parent), m_palette(context)
{
    QVBoxLayout* layout = makePaletteContent(QStringLiteral("ChoicePalette"));
    QWidget* view = layout->parentWidget();

    m_textField = new ChoicePaletteTextField(view);
    m_textField->setFrame(false);
    addPaletteField(layout, m_textField, this);

    m_divider = new QFrame(view);
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(m_divider);

    m_tableView = new ChoicePaletteTableView(view);
    // The model is made after m_palette, which it reads, and the delegate builds each row's cell
    // from cellForRow on demand.
    m_model = new ChoicePaletteListModel(m_palette, this);
    m_tableView->setModel(m_model);
    m_tableView->setItemDelegate(
        new ChoicePaletteRowDelegate([this](int row) { return cellForRow(row); }, m_tableView));
    // The list's height cap is ten rows of the current font's row height; for example, rows of 22
    // pixels give 220.
    m_scrollViewMaxHeight = maxVisibleRows * ChoicePaletteRowDelegate::rowHeight(m_tableView->font());
    layout->addWidget(m_tableView);
    setView(view);
    // Focusing the view puts the caret in the field, so typing filters the list.
    view->setFocusProxy(m_textField);

    connect(m_textField, &QLineEdit::textChanged, this, &ChoicePaletteViewController::textDidChange);
    connect(m_tableView, &ChoicePaletteTableView::selectionChangedByMouse, this,
            &ChoicePaletteViewController::mouseSelectionChanged);
    connect(m_tableView, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { doubleClicked(index.row()); });
    // The first update sets the list's height and hides the divider and list until there are rows.
    updateDisplay();
}

ChoicePaletteViewController::~ChoicePaletteViewController()
{
    // The list may outlive this controller inside its window; it must not read the model,
    // which reads the script palette that goes with this controller.
    if (view())
        m_tableView->setModel(nullptr);
}

QString ChoicePaletteViewController::filterQuery() const
{
    return m_palette.filterQuery();
}

void ChoicePaletteViewController::setFilterQuery(const QString& query)
{
    // The palette gets the query first so the reload in updateDisplay sees it. m_settingQuery
    // stops the field's textChanged from coming back through textDidChange into this method.
    m_palette.setFilterQuery(query);
    m_settingQuery = true;
    m_textField->setText(query);
    m_settingQuery = false;
    updateDisplay();
}

void ChoicePaletteViewController::textDidChange(const QString& text)
{
    // Typing reaches here through textChanged; a change made by setFilterQuery itself is ignored.
    if (!m_settingQuery)
        setFilterQuery(text);
}

QString ChoicePaletteViewController::placeholderString() const
{
    return m_textField->placeholderText();
}

void ChoicePaletteViewController::setPlaceholderString(const QString& placeholder)
{
    m_textField->setPlaceholderText(placeholder);
}

void ChoicePaletteViewController::setChoicePaletteItems(const ChoicePaletteItemList& items)
{
    m_palette.setItems(items);
    updateDisplay();
}

int ChoicePaletteViewController::numberOfMatchingChoicePaletteItems() const
{
    return m_model->rowCount();
}

ChoicePaletteItemPtr ChoicePaletteViewController::matchingChoicePaletteItemAtIndex(int row) const
{
    return m_model->item(row);
}

std::optional<int> ChoicePaletteViewController::topChoicePaletteItemIndex() const
{
    // The palette's top index counts only while it names an existing row, so a negative or
    // past-the-end index gives none.
    const int top = m_palette.topIndex();
    return top >= 0 && top < m_model->rowCount() ? std::optional<int>(top) : std::nullopt;
}

void ChoicePaletteViewController::setAllowsEmptySelection(bool allows)
{
    m_allowsEmptySelection = allows;
    // The flag is kept here for doCommand and also passed to the list, which applies it to mouse
    // selection.
    m_tableView->setAllowsEmptySelection(allows);
}

void ChoicePaletteViewController::setAllowsMutlipleSelection(bool allows)
{
    m_allowsMultipleSelection = allows;
    m_tableView->setAllowsMultipleSelection(allows);
}

// --- display

void ChoicePaletteViewController::updateDisplay()
{
    // After the reload, the top match is selected and scrolled into view. Head and anchor are
    // reset to what the list actually selected, so keyboard moves start from it.
    m_model->reload();
    const std::optional<int> top = topChoicePaletteItemIndex();
    m_tableView->selectRows(top ? QList<int>{*top} : QList<int>{});
    if (top)
        m_tableView->scrollTo(m_model->index(*top, 0));
    const QList<int> selected = m_tableView->selectedRows();
    m_selectionHead = selected.isEmpty() ? std::nullopt : std::optional<int>(selected.first());
    m_selectionAnchor = m_selectionHead;
    const bool hasRows = m_model->rowCount() >= 1;
    m_divider->setVisible(hasRows);
    m_tableView->setVisible(hasRows);
    updateListHeight();
}

void ChoicePaletteViewController::updateListHeight()
{
    // The list is as tall as its rows plus its frame, up to the cap. With 22-pixel rows and a
    // 1-pixel frame, 3 rows give 68 and 12 rows give min(220, 266) = 220.
    const int rowsHeight = m_model->rowCount() * ChoicePaletteRowDelegate::rowHeight(m_tableView->font());
    m_tableView->setFixedHeight(std::min(m_scrollViewMaxHeight, rowsHeight + 2 * m_tableView->frameWidth()));
    // The window follows at once, not at the next turn of the event loop.
    view()->layout()->activate();
    // The window is adjusted only when it is a separate widget from the view, so that it shrinks
    // or grows with the list.
    if (QWidget* window = view()->window(); window && window != view()) {
        if (window->layout())
            window->layout()->activate();
        window->adjustSize();
    }
}

std::optional<ChoicePaletteTableCellView> ChoicePaletteViewController::cellForRow(int row) const
{
    // A row outside the model gives no cell.
    const ChoicePaletteItemPtr item = matchingChoicePaletteItemAtIndex(row);
    if (!item)
        return std::nullopt;
    ChoicePaletteTableCellView cell(item->isGroup(), m_tableView->palette());
    cell.setTitle(item->title());
    // Header rows show only their title in header colours. An entry gets the light style, which
    // sets the detail to the text colour; the title is then put back to the label colour, so this
    // order is needed.
    if (!item->isGroup()) {
        cell.setBackgroundStyle(ChoicePaletteTableCellView::BackgroundStyle::Light);
        cell.setDetail(QString());
        cell.setTitleColor(cell.labelColor());
        cell.setHighlightedPositions(item->titleMatchPositions());
        cell.setIndentation(qreal(item->indentationLevel() * indentationStep + indentationBase));
    }
    // The handler sees the prepared cell last and can change any of it.
    if (m_willDisplay)
        m_willDisplay(item, &cell);
    return cell;
}

// --- selection

bool ChoicePaletteViewController::isRowSelectable(int row) const
{
    const ChoicePaletteItemPtr item = matchingChoicePaletteItemAtIndex(row);
    // A row with no item, a group and a label are all unselectable.
    return item && item->isSelectable();
}

std::optional<int> ChoicePaletteViewController::nextSelectableRow(std::optional<int> after) const
{
    // The search starts just after the given row, or at row 0 when none is given; any negative
    // start rows are skipped.
    for (int row = after ? *after + 1 : 0; row < m_model->rowCount(); ++row) {
        if (row >= 0 && isRowSelectable(row))
            return row;
    }
    return std::nullopt;
}

std::optional<int> ChoicePaletteViewController::previousSelectableRow(int from) const
{
    // The start is clamped to the last row, so a start past the end still searches from the
    // bottom; a start below 0 finds nothing.
    for (int row = std::min(from, m_model->rowCount() - 1); row >= 0; --row) {
        if (isRowSelectable(row))
            return row;
    }
    return std::nullopt;
}

std::optional<int> ChoicePaletteViewController::lastSelectableRow() const
{
    return previousSelectableRow(m_model->rowCount() - 1);
}

QList<int> ChoicePaletteViewController::rangeSelectionIndexes()
{
    // With single selection the anchor follows the head, so every range collapses to one row.
    if (!m_tableView->allowsMultipleSelection())
        m_selectionAnchor = m_selectionHead;
    if (!m_selectionHead || !m_selectionAnchor)
        return {};
    // An equal head and anchor give that row as it is, without the selectable check.
    if (*m_selectionHead == *m_selectionAnchor)
        return {*m_selectionHead};
    QList<int> rows;
    // Otherwise the range covers the selectable rows between head and anchor, both included. With
    // the head at 5, the anchor at 2 and a group at 3, the range is 2, 4 and 5.
    for (int row = std::min(*m_selectionHead, *m_selectionAnchor); row <= std::max(*m_selectionHead, *m_selectionAnchor); ++row) {
        if (isRowSelectable(row))
            rows.append(row);
    }
    return rows;
}

void ChoicePaletteViewController::applyRangeSelection()
{
    m_tableView->selectRows(rangeSelectionIndexes());
    if (m_selectionHead)
        m_tableView->scrollTo(m_model->index(*m_selectionHead, 0));
}

void ChoicePaletteViewController::selectAll()
{
    // Head at the first selectable row and anchor at the last; under single selection only the
    // first row ends up selected.
    m_selectionHead = nextSelectableRow(std::nullopt);
    m_selectionAnchor = lastSelectableRow();
    m_tableView->selectRows(rangeSelectionIndexes());
}

void ChoicePaletteViewController::mouseSelectionChanged()
{
    const int row = m_tableView->selectedRow();
    // A mouse click starts a new range at the clicked row, or clears head and anchor when nothing
    // is selected.
    m_selectionHead = row >= 0 ? std::optional<int>(row) : std::nullopt;
    m_selectionAnchor = m_selectionHead;
}

void ChoicePaletteViewController::doubleClicked(int row)
{
    // Only a double-click on the row that is already selected chooses it, and it is chosen alone.
    if (row < 0 || row != m_tableView->selectedRow())
        return;
    if (const ChoicePaletteItemPtr item = matchingChoicePaletteItemAtIndex(row))
        performChoicePaletteItem(filterQuery(), ChoicePaletteItemList{item});
}

bool ChoicePaletteViewController::doCommand(Command command)
{
    // The range is taken before any move, so each move starts from the current selection.
    const QList<int> range = rangeSelectionIndexes();
    const int lastRow = m_model->rowCount() - 1;
    auto setBoth = [this](std::optional<int> row) { m_selectionHead = m_selectionAnchor = row; };
    switch (command) {
    case Command::MoveUp: {
        const std::optional<int> top = topChoicePaletteItemIndex();
        // Typed text can be completed without an item even while it matches one: up from the
        // top match clears the selection.
        if (!filterQuery().isEmpty() && m_allowsEmptySelection && top && range == QList<int>{*top}) {
            setBoth(std::nullopt);
            m_tableView->selectRows({});
            return true;
        }
        // Moving up starts above the range's first row, or at the last row when nothing is
        // selected. When no selectable row lies above, the selection shrinks to the range's first
        // row.
        if (const std::optional<int> found = previousSelectableRow(range.isEmpty() ? lastRow : range.first() - 1))
            setBoth(found);
        else if (!range.isEmpty())
            setBoth(range.first());
        break;
    }
    case Command::MoveUpAndModifySelection:
        // Only the head moves, and the anchor stays, so the range grows or shrinks toward the
        // head; with no head the search starts at the bottom.
        if (const std::optional<int> found = previousSelectableRow(m_selectionHead ? *m_selectionHead - 1 : lastRow))
            m_selectionHead = found;
        break;
    case Command::MoveToBeginningOfDocument:
        if (const std::optional<int> first = nextSelectableRow(std::nullopt))
            setBoth(first);
        break;
    case Command::MoveToBeginningOfDocumentAndModifySelection:
        if (const std::optional<int> first = nextSelectableRow(std::nullopt))
            m_selectionHead = first;
        break;
    case Command::MoveDown:
        // Moving down starts below the range's last row, or at the first selectable row when
        // nothing is selected; at the bottom the selection shrinks to the last row.
        if (const std::optional<int> found = nextSelectableRow(range.isEmpty() ? std::nullopt : std::optional<int>(range.last())))
            setBoth(found);
        else if (!range.isEmpty())
            setBoth(range.last());
        break;
    case Command::MoveDownAndModifySelection:
        // Passing no head searches from row 0, so the head lands on the first selectable row.
        if (const std::optional<int> found = nextSelectableRow(m_selectionHead))
            m_selectionHead = found;
        break;
    case Command::MoveToEndOfDocument:
        if (const std::optional<int> last = lastSelectableRow())
            setBoth(last);
        break;
    case Command::MoveToEndOfDocumentAndModifySelection:
        if (const std::optional<int> last = lastSelectableRow())
            m_selectionHead = last;
        break;
    case Command::InsertNewline: {
        const QList<int> selected = m_tableView->selectedRows();
        // An empty selection can be confirmed only when empty selection is allowed and text has
        // been typed; the handler then gets the typed text with an empty item list.
        if (selected.isEmpty() && (!m_allowsEmptySelection || filterQuery().isEmpty())) {
            QApplication::beep();
            return false;
        }
        ChoicePaletteItemList items;
        for (int row : selected) {
            if (const ChoicePaletteItemPtr item = matchingChoicePaletteItemAtIndex(row))
                items.append(item);
        }
        performChoicePaletteItem(filterQuery(), items);
        return true;
    }
    case Command::CancelOperation:
    case Command::InsertTab:
    case Command::InsertBacktab:
        // Cancel, Tab and Backtab all finish the palette with neither query nor items.
        performChoicePaletteItem(std::nullopt, std::nullopt);
        return true;
    }
    // Every move ends by selecting the new range and scrolling the head into view.
    applyRangeSelection();
    return true;
}

void ChoicePaletteViewController::performChoicePaletteItem(const std::optional<QString>& query,
                                                           const std::optional<ChoicePaletteItemList>& items)
{
    // Taken out before it runs: whatever the handler does (it may make another window active,
    // which cancels this palette) cannot call it a second time.
    if (CompletionHandler handler = std::exchange(m_completionHandler, nullptr))
        handler(query, items);
    // After the handler returns, the field and placeholder are cleared, and clearing the query
    // reloads the list.
    setFilterQuery(QString());
    setPlaceholderString(QString());
}

bool ChoicePaletteViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Only the field's events are translated into palette commands; every other watched object
    // gets the base filter.
    if (watched == m_textField)
        return filterPaletteKey(event, &commandForKey, [this](Command command) { return doCommand(command); });
    return platform::ViewController::eventFilter(watched, event);
}
