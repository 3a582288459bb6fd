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
    // Qt sends ShortcutOverride before the key press. Accepting it delivers the key to
    // keyPressEvent instead of letting a window shortcut trigger.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Text typed with Alt (not AltGr) goes to the window's shortcuts first: Alt and a letter
        // is a menu's mnemonic. When no shortcut takes it, the key press still types it.
        const bool typesText = KeyBindings::typesText(key) && !(key->modifiers() & Qt::AltModifier);
        // Keys that KeyBindings maps to a command also take precedence over shortcuts, so the
        // view's own command runs.
        if (typesText || !KeyBindings::commandForKeyEvent(key).isEmpty()) {
            event->accept();
            return true;
        }
    }
    // All other events, and override events the view does not claim, go to the base class.
    return QAbstractScrollArea::event(event);
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    // A bound command is tried before typing, so a key that both types text and has a binding runs
    // the command.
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
    // Ignoring the event passes unhandled keys on to the parent widget.
    event->ignore();
}

// --- input methods

void TextView::inputMethodEvent(QInputMethodEvent* event)
{
    // A committed string replaces the range given by commitRange, which is worked out from the
    // current selection. The preedit is then set from the same event, so one event can both commit
    // text and start a new composition.
    if (InputComposition::commits(*event)) {
        m_composition.clear();
        insertTextReplacing(event->commitString(), InputComposition::commitRange(*event, m_selection.range()));
    }
    m_composition.setPreedit(*event);
    // The viewport draws the preedit, so it needs a repaint even when the storage did not change.
    viewport()->update();
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    TextStorage* s = textStorage();
    // These four queries need no storage, so they are answered even when the view has none.
    switch (query) {
    case Qt::ImEnabled:
        return m_editable;
    case Qt::ImCursorRectangle: {
        const QRectF r = insertionPointRect();
        // The caret rect is converted from view to viewport coordinates and then offset by the
        // viewport's position. This gives the widget coordinates that input methods expect.
        return QRectF(viewToViewport(r.topLeft()) + viewport()->pos(), r.size());
    }
    case Qt::ImFont:
        return m_typingAttributes.value(TextAttribute::Font);
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        break;
    }
    // Without storage, the remaining queries fall back to the base class.
    if (!s)
        return QAbstractScrollArea::inputMethodQuery(query);
    // Positions below are counted from the start of the caret paragraph's content, which is also
    // the surrounding text. With the paragraph at 120 and the head at 125, the cursor position is
    // 5.
    const TextRange paragraph = TextBoundaries(*s).paragraphContentRange(m_selection.range().location);
    switch (query) {
    case Qt::ImSurroundingText:
        return s->substring(paragraph);
    case Qt::ImCursorPosition: // the selection's moving end
        return int(m_selection.head() - paragraph.location);
    case Qt::ImAnchorPosition:
        return int(m_selection.anchor() - paragraph.location);
    case Qt::ImCurrentSelection:
        return s->substring(m_selection.range());
    case Qt::ImMaximumTextLength:
        // An invalid variant reports no length limit.
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// --- the mouse

TextRange TextView::rangeForGranularity(qsizetype index, SelectionGranularity granularity) const
{
    TextStorage* s = textStorage();
    // With no storage, a default range is returned.
    if (!s)
        return TextRange();
    // A granularity maps to the range it selects: the word around index, the whole paragraph
    // around it, or for any other value an empty range at index.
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
    // Single and double presses take the same path; the click count comes from m_dragSelect, not
    // from which Qt handler ran.
    mouseDownInText(viewportToView(event->position()), event);
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    mouseDownInText(viewportToView(event->position()), event);
}

void TextView::mouseDownInText(QPointF point, QMouseEvent* event)
{
    // Only the left button selects. Other buttons, and a view without storage, leave both the
    // selection and the focus unchanged.
    if (event->button() != Qt::LeftButton || !textStorage())
        return;
    setFocus(Qt::MouseFocusReason);
    const int clicks = m_dragSelect.countClick(point);
    // A click ends any run of vertical moves, so the next up or down move measures its column
    // afresh.
    m_selection.forgetGoalX();
    unmarkText();

    const qsizetype n = textStorage()->length();
    // A link under the point goes to the delegate first.
    if (clicks == 1 && m_delegate && n > 0) {
        const qsizetype c = characterIndexForLocalPoint(point, nullptr);
        // The index under the point can equal n, past the last character, and there are no
        // attributes there to read.
        if (c < n) {
            TextRange linkRange;
            const QVariant link = textStorage()->longestAttributeAt(TextAttribute::Link, c, &linkRange, TextRange(0, n));
            // The link counts only when the point lies inside the drawn rects of the link's range,
            // since c is the nearest character even far from any glyph. A delegate that returns
            // false lets the click place the caret as usual.
            if (link.isValid() && characterRangeRectContainsPoint(linkRange, point)
                && m_delegate->textViewClickedOnLink(this, link, c))
                return;
        }
    }
    const qsizetype index = layoutManager()->insertionIndexForPoint(point - textContainerOrigin(), m_container);
    // Shift-click extends by characters from the existing anchor. It starts the tracker from a
    // caret at that anchor, so dragging afterwards keeps extending.
    if (clicks == 1 && (event->modifiers() & Qt::ShiftModifier)) {
        m_selection.setGranularity(SelectionGranularity::Character);
        m_dragSelect.beginSelecting(TextRange(m_selection.anchor(), 0));
        extendDragSelection(point);
        return;
    }
    const TextRange selected = m_selection.range();
    // A press inside a non-empty selection does not move the caret yet. mouseDraggedInText or
    // mouseUpInText later decides between starting a drag and placing the caret.
    if (clicks == 1 && !selected.isEmpty() && characterRangeRectContainsPoint(selected, point)) {
        m_dragSelect.beginPressInSelection(point);
        return;
    }
    // Two clicks select by word and three or more by paragraph, and a drag from there extends by
    // the same unit.
    const SelectionGranularity granularity = clicks == 1 ? SelectionGranularity::Character
        : clicks == 2                                    ? SelectionGranularity::Word
                                                         : SelectionGranularity::Paragraph;
    m_selection.setGranularity(granularity);
    const TextRange origin = rangeForGranularity(index, granularity);
    setSelectedRanges(origin, SelectionAffinity::Downstream, true);
    // The anchor is the start of the clicked unit, such as the first character of the word.
    m_selection.setAnchor(origin.location);
    m_dragSelect.beginSelecting(origin);
}

void TextView::extendDragSelection(QPointF point)
{
    LayoutManager* lm = layoutManager();
    // Without a layout manager there is no way to map the point to an index.
    if (!lm)
        return;
    const qsizetype index = lm->insertionIndexForPoint(point - textContainerOrigin(), m_container);
    // The tracker turns the unit under the point into the range to show and the anchor to keep.
    const DragSelectTracker::Extent extent = m_dragSelect.extendTo(rangeForGranularity(index, m_selection.granularity()));
    setSelectedRanges(extent.range, SelectionAffinity::Downstream, true);
    m_selection.setAnchor(extent.anchor);
}

void TextView::mouseMoveEvent(QMouseEvent* event)
{
    // With the left button held the move is a drag; any other move only updates hover and the
    // cursor.
    if (event->buttons() & Qt::LeftButton)
        mouseDraggedInText(viewportToView(event->position()), event);
    else
        updateHover(event->position());
}

void TextView::mouseDraggedInText(QPointF point, QMouseEvent* event)
{
    // A drag that is not selecting, for example after a press that mouseDownInText returned from
    // early, is handled as hover.
    if (!m_dragSelect.isSelecting()) {
        updateHover(viewToViewport(point));
        return;
    }
    if (m_dragSelect.isPressInSelection()) {
        // Once the tracker reports the pointer has moved far enough, it is ended before the drag
        // starts, so later moves and the release no longer treat the gesture as selecting.
        if (m_dragSelect.startsDrag(point)) {
            m_dragSelect.end();
            beginDraggingSelection(event);
        }
        return;
    }
    m_dragSelect.setDragPoint(point);
    extendDragSelection(point);
    // Outside the viewport the view scrolls towards the pointer while the button is held.
    m_dragSelect.setPointerOutside(!viewport()->rect().contains(viewToViewport(point).toPoint()));
}

void TextView::autoscroll()
{
    // The stored drag point is in view coordinates; it is mapped to the viewport to measure how
    // far outside the pointer is.
    const QPointF vp = viewToViewport(m_dragSelect.dragPoint());
    const int dy = DragSelectTracker::autoscrollDistance(vp, viewport()->rect());
    // Zero means the pointer is back inside, so autoscroll stops.
    if (dy == 0) {
        m_dragSelect.stopAutoscroll();
        return;
    }
    verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
    // After the scroll, the same viewport position lies over different text, so the drag point is
    // recomputed from it before the selection is extended.
    m_dragSelect.setDragPoint(viewportToView(vp));
    extendDragSelection(m_dragSelect.dragPoint());
}

void TextView::mouseReleaseEvent(QMouseEvent* event)
{
    mouseUpInText(viewportToView(event->position()), event);
}

void TextView::mouseUpInText(QPointF point, QMouseEvent*)
{
    // Both states are read before end() clears them.
    const bool pressedInSelection = m_dragSelect.isPressInSelection();
    const bool selecting = m_dragSelect.isSelecting();
    m_dragSelect.end();
    // A click inside the selection without a drag places the caret.
    if (pressedInSelection)
        setSelectedRange(TextRange(layoutManager()->insertionIndexForPoint(point - textContainerOrigin(), m_container), 0));
    if (selecting) {
        const qsizetype anchor = m_selection.anchor();
        // Passing false here, where drag updates pass true, settles the selection. The anchor is
        // saved and restored because the call can change it.
        setSelectedRanges(m_selection.range(), m_selection.affinity(), false);
        m_selection.setAnchor(anchor);
    }
}

// --- hover and cursors

QCursor TextView::cursorForPoint(QPointF point) const
{
    TextStorage* s = textStorage();
    // A Cursor attribute holding a QCursor under the point sets the pointer. Anything else,
    // including an empty text, gets the I-beam.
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

// Empty hooks, called by updateHover and viewportEvent.
void TextView::mouseEnteredText(QPointF) { }
void TextView::mouseMovedOverText(QPointF) { }
void TextView::mouseExitedText() { }

void TextView::updateHover(QPointF viewportPoint)
{
    const QPointF point = viewportToView(viewportPoint);
    // If no Enter was seen, the first move reports one before reporting the move.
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
        // The entry point is the current global cursor position, mapped into view coordinates.
        mouseEnteredText(viewportToView(viewport()->mapFromGlobal(QCursor::pos())));
        break;
    case QEvent::Leave:
        // A Leave is reported only if an enter was reported before it.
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
    const bool selected = !m_selection.range().isEmpty();
    // Each item goes through doCommand, so a delegate that takes over "cut", "copy", "paste" or
    // "selectAll" also handles the matching menu item.
    menu->addAction(tr("Cut"), this, [this] { doCommand(QStringLiteral("cut")); })->setEnabled(selected && m_editable);
    menu->addAction(tr("Copy"), this, [this] { doCommand(QStringLiteral("copy")); })->setEnabled(selected);
    menu->addAction(tr("Paste"), this, [this] { doCommand(QStringLiteral("paste")); })->setEnabled(m_editable);
    menu->addSeparator();
    menu->addAction(tr("Select All"), this, [this] { doCommand(QStringLiteral("selectAll")); });
    if (m_delegate) {
        // The delegate receives the index of the character under the click, in view coordinates.
        const qsizetype index = characterIndexForLocalPoint(viewportToView(event->pos()), nullptr);
        QMenu* result = m_delegate->textViewMenu(this, menu, event, index);
        // The proposed menu is deleted when the delegate returns a different menu or null. The
        // caller owns whatever is returned.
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
    // An empty menu is not shown, but it is still scheduled for deletion.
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
    // The index is stored for drawing the drop position, so the viewport repaints on every drag
    // move.
    m_dropIndex = layoutManager()->insertionIndexForPoint(point - textContainerOrigin(), m_container);
    viewport()->update();
    // Only a drag started by this view can move text. Others copy, or are refused when copying is
    // not offered.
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
        const TextRange moved = m_selection.range();
        // Dropping inside the moved text, or right after it, would leave the text where it is, so
        // the drop is refused.
        if (moved.contains(index) || index == moved.end())
            return false;
        // Removing and inserting are one step to undo.
        QUndoStack* undo = undoStack();
        if (undo)
            undo->beginMacro(tr("Move"));
        // The removal comes first and shifts later text left. Moving (10,5) to index 30 inserts at
        // 25, while a drop at index 4 stays at 4.
        const qsizetype at = index > moved.location ? index - moved.length : index;
        // The insert runs only if the removal succeeded.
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

void TextView::dragEnded()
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
    // The range is taken before exec, which blocks until the drag ends, because a drop into this
    // view changes the selection.
    const TextRange dragged = m_selection.range();
    // A read-only view offers only copying.
    const Qt::DropAction done = drag->exec(m_editable ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction);
    // A move into another widget removes the text here; a move inside was done by the drop.
    if (done == Qt::MoveAction && drag->target() != viewport() && drag->target() != this)
        insertTextReplacing(QString(), dragged);
}

void TextView::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering is checked like a move, so a refused drag is ignored from the start.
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
    if (performDrop(event->mimeData(), viewportToView(event->position()), event->dropAction(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
    // The drop marker is cleared whether or not the drop succeeded.
    dragEnded();
}

// --- focus and timers

void TextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The caret blinks only while the view has focus; the repaint shows or hides it.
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
        // Each tick of the blink timer flips the caret's visibility and repaints it.
        m_caretOn = !m_caretOn;
        updateCaret();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void TextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Geometry is recomputed after the base class has resized the viewport.
    updateGeometries();
}

void TextView::scrollContentsBy(int, int)
{
    // Instead of shifting the drawn pixels by the deltas, the whole viewport is repainted.
    viewport()->update();
}
