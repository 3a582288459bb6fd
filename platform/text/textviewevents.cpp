// TextView's event handling: keys, input methods, the mouse (clicks, drag-select with
// autoscroll, hover and cursors), the context menu, drag and drop, focus and timers.
#include "platform/text/textview.h"

#include "platform/text/keybindings.h"
#include "platform/text/layoutmanager.h"
#include "platform/text/textboundaries.h"
#include "platform/text/textcontainer.h"
#include "platform/text/textstorage.h"
#include "platform/text/textviewdelegate.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QUndoStack>

// --- keys

bool TextView::focusNextPrevChild(bool)
{
    return false; // Tab and Shift-Tab are commands of the text
}

bool TextView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (KeyBindings::typesText(key) || !KeyBindings::commandForKeyEvent(key).isEmpty()) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    const QString command = KeyBindings::commandForKeyEvent(event);
    if (!command.isEmpty()) {
        doCommand(command);
        event->accept();
        return;
    }
    if (KeyBindings::typesText(event)) {
        insertText(event->text());
        event->accept();
        return;
    }
    event->ignore();
}

// --- input methods

void TextView::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        m_markedText.clear();
        TextRange range = m_selection;
        if (event->replacementLength() > 0 && m_selection.isEmpty())
            range = TextRange(m_selection.location + event->replacementStart(), event->replacementLength());
        insertTextReplacing(event->commitString(), range);
    }
    m_markedText = event->preeditString();
    m_markedCursor = int(m_markedText.size());
    for (const QInputMethodEvent::Attribute& a : event->attributes())
        if (a.type == QInputMethodEvent::Cursor)
            m_markedCursor = a.start;
    viewport()->update();
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    TextStorage* s = textStorage();
    switch (query) {
    case Qt::ImEnabled:
        return m_editable;
    case Qt::ImCursorRectangle: {
        const QRectF r = insertionPointRect();
        return QRectF(viewToViewport(r.topLeft()) + viewport()->pos(), r.size());
    }
    case Qt::ImFont:
        return m_typingAttributes.value(TextAttribute::Font);
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        break;
    }
    if (!s)
        return QAbstractScrollArea::inputMethodQuery(query);
    const TextRange paragraph = TextBoundaries(*s).paragraphContentRange(m_selection.location);
    // The cursor is the selection's moving end, the one away from the anchor.
    const qsizetype cursor = m_anchor == m_selection.location ? m_selection.end() : m_selection.location;
    switch (query) {
    case Qt::ImSurroundingText:
        return s->substring(paragraph);
    case Qt::ImCursorPosition:
        return int(cursor - paragraph.location);
    case Qt::ImAnchorPosition:
        return int(m_anchor - paragraph.location);
    case Qt::ImCurrentSelection:
        return s->substring(m_selection);
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// --- the mouse

TextRange TextView::rangeForGranularity(qsizetype index, SelectionGranularity granularity) const
{
    TextStorage* s = textStorage();
    if (!s)
        return TextRange();
    switch (granularity) {
    case SelectionGranularity::Word:
        return TextBoundaries(*s).wordRange(index);
    case SelectionGranularity::Paragraph:
        return s->paragraphRange(TextRange(index, 0));
    default:
        return TextRange(index, 0);
    }
}

void TextView::mousePressEvent(QMouseEvent* event)
{
    mouseDownInText(viewportToView(event->position()), event);
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    mouseDownInText(viewportToView(event->position()), event);
}

void TextView::mouseDownInText(QPointF point, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !textStorage())
        return;
    setFocus(Qt::MouseFocusReason);
    const bool again = m_lastClick.isValid() && m_lastClick.elapsed() < QApplication::doubleClickInterval()
        && (point - m_lastClickPoint).manhattanLength() < 5;
    m_clickCount = again ? (m_clickCount % 3) + 1 : 1;
    m_lastClick.start();
    m_lastClickPoint = point;
    m_goalX = -1;
    unmarkText();

    const qsizetype n = textStorage()->length();
    // A link under the point goes to the delegate first.
    if (m_clickCount == 1 && m_delegate && n > 0) {
        const qsizetype c = characterIndexForLocalPoint(point, nullptr);
        if (c < n) {
            TextRange linkRange;
            const QVariant link = textStorage()->longestAttributeAt(TextAttribute::Link, c, &linkRange, TextRange(0, n));
            if (link.isValid() && characterRangeRectContainsPoint(linkRange, point)
                && m_delegate->textViewClickedOnLink(this, link, c))
                return;
        }
    }
    const qsizetype index = layoutManager()->insertionIndexForPoint(point - textContainerOrigin(), m_container);
    if (m_clickCount == 1 && (event->modifiers() & Qt::ShiftModifier)) {
        m_granularity = SelectionGranularity::Character;
        m_dragOrigin = TextRange(m_anchor, 0);
        extendDragSelection(point);
        m_selecting = true;
        return;
    }
    if (m_clickCount == 1 && !m_selection.isEmpty() && characterRangeRectContainsPoint(m_selection, point)) {
        m_maybeDrag = true;
        m_pressPoint = point;
        m_selecting = true;
        return;
    }
    m_granularity = m_clickCount == 1 ? SelectionGranularity::Character
        : m_clickCount == 2           ? SelectionGranularity::Word
                                      : SelectionGranularity::Paragraph;
    m_dragOrigin = rangeForGranularity(index, m_granularity);
    setSelectedRanges(m_dragOrigin, SelectionAffinity::Downstream, true);
    m_anchor = m_dragOrigin.location;
    m_selecting = true;
}

void TextView::extendDragSelection(QPointF point)
{
    LayoutManager* lm = layoutManager();
    if (!lm)
        return;
    const qsizetype index = lm->insertionIndexForPoint(point - textContainerOrigin(), m_container);
    const TextRange r = rangeForGranularity(index, m_granularity);
    const TextRange sel = m_dragOrigin.united(r);
    const qsizetype anchor = r.location < m_dragOrigin.location ? m_dragOrigin.end() : m_dragOrigin.location;
    setSelectedRanges(sel, SelectionAffinity::Downstream, true);
    m_anchor = anchor;
}

void TextView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = viewportToView(event->position());
    if (!(event->buttons() & Qt::LeftButton) || !m_selecting) {
        updateHover(event->position());
        return;
    }
    if (m_maybeDrag) {
        if ((point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            m_maybeDrag = false;
            m_selecting = false;
            beginDraggingSelection(event);
        }
        return;
    }
    m_dragPoint = point;
    extendDragSelection(point);
    // Outside the viewport the view scrolls towards the pointer while the button is held.
    if (!viewport()->rect().contains(event->position().toPoint()))
        m_autoscrollTimer.start(50, this);
    else
        m_autoscrollTimer.stop();
}

void TextView::autoscroll()
{
    const QPointF vp = viewToViewport(m_dragPoint);
    const QRect area = viewport()->rect();
    int dy = 0;
    if (vp.y() < area.top())
        dy = int(vp.y() - area.top());
    else if (vp.y() > area.bottom())
        dy = int(vp.y() - area.bottom());
    if (dy == 0) {
        m_autoscrollTimer.stop();
        return;
    }
    verticalScrollBar()->setValue(verticalScrollBar()->value() + std::clamp(dy, -40, 40));
    m_dragPoint = viewportToView(vp);
    extendDragSelection(m_dragPoint);
}

void TextView::mouseReleaseEvent(QMouseEvent* event)
{
    m_autoscrollTimer.stop();
    if (m_maybeDrag) {
        // A click inside the selection without a drag places the caret.
        m_maybeDrag = false;
        const QPointF point = viewportToView(event->position());
        setSelectedRange(TextRange(layoutManager()->insertionIndexForPoint(point - textContainerOrigin(), m_container), 0));
    }
    if (m_selecting) {
        m_selecting = false;
        const qsizetype anchor = m_anchor;
        setSelectedRanges(m_selection, m_affinity, false);
        m_anchor = anchor;
    }
}

// --- hover and cursors

QCursor TextView::cursorForPoint(QPointF point) const
{
    TextStorage* s = textStorage();
    if (s && s->length() > 0) {
        const qsizetype c = characterIndexForLocalPoint(point, nullptr);
        if (c < s->length()) {
            TextRange range;
            const QVariant v = s->longestAttributeAt(TextAttribute::Cursor, c, &range, TextRange(0, s->length()));
            if (v.metaType() == QMetaType::fromType<QCursor>() && characterRangeRectContainsPoint(range, point))
                return v.value<QCursor>();
        }
    }
    return QCursor(Qt::IBeamCursor);
}

void TextView::mouseEnteredText(QPointF) { }
void TextView::mouseMovedOverText(QPointF) { }
void TextView::mouseExitedText() { }

void TextView::updateHover(QPointF viewportPoint)
{
    const QPointF point = viewportToView(viewportPoint);
    if (!m_hovering) {
        m_hovering = true;
        mouseEnteredText(point);
    }
    viewport()->setCursor(cursorForPoint(point));
    mouseMovedOverText(point);
}

bool TextView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        m_hovering = true;
        mouseEnteredText(viewportToView(viewport()->mapFromGlobal(QCursor::pos())));
        break;
    case QEvent::Leave:
        if (m_hovering) {
            m_hovering = false;
            mouseExitedText();
        }
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// --- context menu

QMenu* TextView::menuForEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->addAction(tr("Cut"), this, [this] { doCommand(QStringLiteral("cut")); })->setEnabled(!m_selection.isEmpty() && m_editable);
    menu->addAction(tr("Copy"), this, [this] { doCommand(QStringLiteral("copy")); })->setEnabled(!m_selection.isEmpty());
    menu->addAction(tr("Paste"), this, [this] { doCommand(QStringLiteral("paste")); })->setEnabled(m_editable);
    menu->addSeparator();
    menu->addAction(tr("Select All"), this, [this] { doCommand(QStringLiteral("selectAll")); });
    if (m_delegate) {
        const qsizetype index = characterIndexForLocalPoint(viewportToView(event->pos()), nullptr);
        QMenu* result = m_delegate->textViewMenu(this, menu, event, index);
        if (result != menu)
            delete menu;
        return result;
    }
    return menu;
}

void TextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = menuForEvent(event);
    if (!menu)
        return;
    if (!menu->isEmpty())
        menu->exec(event->globalPos());
    menu->deleteLater();
}

// --- drag and drop

Qt::DropAction TextView::dragOperationForDrop(const QMimeData* data, QPointF point, Qt::DropActions possible,
                                              QObject* source)
{
    if (!m_editable || !data->hasText() || !layoutManager())
        return Qt::IgnoreAction;
    m_dropIndex = layoutManager()->insertionIndexForPoint(point - textContainerOrigin(), m_container);
    viewport()->update();
    if (source == this && (possible & Qt::MoveAction))
        return Qt::MoveAction;
    return (possible & Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction;
}

bool TextView::performDrop(const QMimeData* data, QPointF point, Qt::DropAction action, QObject* source)
{
    if (!textStorage() || !m_editable || !data->hasText())
        return false;
    qsizetype index = layoutManager()->insertionIndexForPoint(point - textContainerOrigin(), m_container);
    if (source == this && action == Qt::MoveAction) {
        if (m_selection.contains(index) || index == m_selection.end())
            return false;
        // Removing and inserting are one step to undo.
        QUndoStack* undo = undoStack();
        if (undo)
            undo->beginMacro(tr("Move"));
        const TextRange moved = m_selection;
        const qsizetype at = index > moved.location ? index - moved.length : index;
        const bool done = insertTextReplacing(QString(), moved) && insertTextReplacing(data->text(), TextRange(at, 0));
        if (undo)
            undo->endMacro();
        return done;
    }
    return insertTextReplacing(data->text(), TextRange(index, 0));
}

void TextView::dragExited()
{
    m_dropIndex = -1;
    viewport()->update();
}

void TextView::beginDraggingSelection(QMouseEvent*)
{
    auto* data = new QMimeData;
    writeSelectionToMimeData(data);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const TextRange dragged = m_selection;
    const Qt::DropAction done = drag->exec(m_editable ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction);
    // A move into another widget removes the text here; a move inside was done by the drop.
    if (done == Qt::MoveAction && drag->target() != viewport() && drag->target() != this)
        insertTextReplacing(QString(), dragged);
}

void TextView::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void TextView::dragMoveEvent(QDragMoveEvent* event)
{
    const Qt::DropAction action = dragOperationForDrop(event->mimeData(), viewportToView(event->position()),
                                                       event->possibleActions(), event->source());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void TextView::dragLeaveEvent(QDragLeaveEvent*)
{
    dragExited();
}

void TextView::dropEvent(QDropEvent* event)
{
    m_dropIndex = -1;
    if (performDrop(event->mimeData(), viewportToView(event->position()), event->dropAction(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
    viewport()->update();
}

// --- focus and timers

void TextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blinkTimer.stop();
    viewport()->update();
}

void TextView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_blinkTimer.timerId()) {
        m_caretOn = !m_caretOn;
        updateCaret();
    } else if (event->timerId() == m_autoscrollTimer.timerId()) {
        autoscroll();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void TextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateGeometries();
}

void TextView::scrollContentsBy(int, int)
{
    viewport()->update();
}
