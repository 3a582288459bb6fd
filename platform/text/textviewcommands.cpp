// TextView's named commands and their actions: typing, deleting, moving, clipboard and undo.
#include "platform/text/textview.h"

#include "platform/text/caretnavigator.h"
#include "platform/text/completionpopup.h"
#include "platform/text/layoutmanager.h"
#include "platform/text/textfinder.h"
#include "platform/text/textstorage.h"
#include "platform/text/textviewdelegate.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QMimeData>
#include <QScrollBar>
#include <QUndoStack>

// --- commands

QStringList TextView::commandNames()
{
    // The fixed commands come first; each move command below is then added twice, so the list
    // holds 22 fixed names and 28 move names, 50 in all.
    QStringList names = {
        "insertNewline", "insertNewlineIgnoringFieldEditor", "insertLineBreak", "insertTab", "insertBacktab",
        "deleteBackward", "deleteForward", "deleteWordBackward", "deleteWordForward",
        "deleteToBeginningOfLine", "deleteToEndOfLine", "cancelOperation", "selectAll", "selectWord",
        "selectParagraph", "selectSentance", "copy", "cut", "paste", "undo", "redo", "complete",
    };
    for (const char* move : {"moveLeft", "moveRight", "moveUp", "moveDown", "moveWordLeft", "moveWordRight",
                             "moveToBeginningOfLine", "moveToEndOfLine", "moveToBeginningOfParagraph",
                             "moveToEndOfParagraph", "moveToBeginningOfDocument", "moveToEndOfDocument",
                             "pageUp", "pageDown"}) {
        // The suffixed name has no entry of its own in doCommand's table. doCommand strips
        // "AndModifySelection" and runs the base action with SelectionMove::Extend, so
        // "pageDownAndModifySelection" runs pageDown(Extend).
        names << QString::fromLatin1(move) << QString::fromLatin1(move) + QStringLiteral("AndModifySelection");
    }
    return names;
}

void TextView::doCommand(const QString& command)
{
    // The delegate sees every command name, suffixed or not, before the built-in actions.
    // Returning true skips them, and the debug log for unknown names as well.
    if (m_delegate && m_delegate->textViewDoCommand(this, command))
        return;
    using Action = void (*)(TextView*, SelectionMove);
    // The table is built on the first call and shared by all views. Every entry receives a
    // SelectionMove, but only the move and page actions pass it on; the others ignore it.
    static const QHash<QString, Action> actions = {
        {"insertNewline", [](TextView* v, SelectionMove) { v->insertNewline(); }},
        {"insertNewlineIgnoringFieldEditor", [](TextView* v, SelectionMove) { v->insertNewlineIgnoringFieldEditor(); }},
        {"insertLineBreak", [](TextView* v, SelectionMove) { v->insertLineBreak(); }},
        {"insertTab", [](TextView* v, SelectionMove) { v->insertTab(); }},
        {"insertBacktab", [](TextView* v, SelectionMove) { v->insertBacktab(); }},
        {"deleteBackward", [](TextView* v, SelectionMove) { v->deleteBackward(); }},
        {"deleteForward", [](TextView* v, SelectionMove) { v->deleteForward(); }},
        {"deleteWordBackward", [](TextView* v, SelectionMove) { v->deleteWordBackward(); }},
        {"deleteWordForward", [](TextView* v, SelectionMove) { v->deleteWordForward(); }},
        {"deleteToBeginningOfLine", [](TextView* v, SelectionMove) { v->deleteToBeginningOfLine(); }},
        {"deleteToEndOfLine", [](TextView* v, SelectionMove) { v->deleteToEndOfLine(); }},
        {"cancelOperation", [](TextView* v, SelectionMove) { v->cancelOperation(); }},
        {"selectAll", [](TextView* v, SelectionMove) { v->selectAll(); }},
        {"selectWord", [](TextView* v, SelectionMove) { v->selectWord(); }},
        {"selectParagraph", [](TextView* v, SelectionMove) { v->selectParagraph(); }},
        {"selectSentance", [](TextView* v, SelectionMove) { v->selectSentance(); }},
        {"copy", [](TextView* v, SelectionMove) { v->copy(); }},
        {"cut", [](TextView* v, SelectionMove) { v->cut(); }},
        {"paste", [](TextView* v, SelectionMove) { v->paste(); }},
        {"undo", [](TextView* v, SelectionMove) { v->undo(); }},
        {"redo", [](TextView* v, SelectionMove) { v->redo(); }},
        {"complete", [](TextView* v, SelectionMove) { v->complete(); }},
        {"moveLeft", [](TextView* v, SelectionMove m) { v->moveLeft(m); }},
        {"moveRight", [](TextView* v, SelectionMove m) { v->moveRight(m); }},
        {"moveUp", [](TextView* v, SelectionMove m) { v->moveUp(m); }},
        {"moveDown", [](TextView* v, SelectionMove m) { v->moveDown(m); }},
        {"moveWordLeft", [](TextView* v, SelectionMove m) { v->moveWordLeft(m); }},
        {"moveWordRight", [](TextView* v, SelectionMove m) { v->moveWordRight(m); }},
        {"moveToBeginningOfLine", [](TextView* v, SelectionMove m) { v->moveToBeginningOfLine(m); }},
        {"moveToEndOfLine", [](TextView* v, SelectionMove m) { v->moveToEndOfLine(m); }},
        {"moveToBeginningOfParagraph", [](TextView* v, SelectionMove m) { v->moveToBeginningOfParagraph(m); }},
        {"moveToEndOfParagraph", [](TextView* v, SelectionMove m) { v->moveToEndOfParagraph(m); }},
        {"moveToBeginningOfDocument", [](TextView* v, SelectionMove m) { v->moveToBeginningOfDocument(m); }},
        {"moveToEndOfDocument", [](TextView* v, SelectionMove m) { v->moveToEndOfDocument(m); }},
        {"pageUp", [](TextView* v, SelectionMove m) { v->pageUp(m); }},
        {"pageDown", [](TextView* v, SelectionMove m) { v->pageDown(m); }},
    };
    static const QString suffix = QStringLiteral("AndModifySelection");
    const bool extend = command.endsWith(suffix);
    // Example: "moveWordLeftAndModifySelection" ends with the 18-character suffix, so base becomes
    // "moveWordLeft" and the action gets Extend. "moveWordLeft" alone gets Collapse.
    const QString base = extend ? command.left(command.size() - suffix.size()) : command;
    if (const auto it = actions.constFind(base); it != actions.constEnd())
        (*it)(this, extend ? SelectionMove::Extend : SelectionMove::Collapse);
    else
        qCDebug(lcText) << "TextView: no action for command" << command;
}

void TextView::insertText(const QString& text)
{
    // Every typed insert, including the newline and tab commands below, calls unmarkText before
    // insertTextReplacing replaces the selection.
    unmarkText();
    insertTextReplacing(text);
}

void TextView::insertNewline() { insertText(QStringLiteral("\n")); }
// Inserts the same "\n" as insertNewline.
void TextView::insertNewlineIgnoringFieldEditor() { insertText(QStringLiteral("\n")); }
// U+2028 breaks the line without ending the paragraph. The typesetter gives a paragraph that ends
// in one an extra empty line.
void TextView::insertLineBreak() { insertText(QString(QChar::LineSeparator)); }
void TextView::insertTab() { insertText(QStringLiteral("\t")); }
void TextView::insertBacktab() { }
void TextView::cancelOperation()
{
    // Hides the completion popup if one was ever made; with none, this command does nothing.
    if (m_completion)
        m_completion->hide();
}

void TextView::deleteRange(TextRange range)
{
    // Empty ranges are skipped, so a delete whose navigator step returns the caret's own index
    // makes no edit.
    if (!range.isEmpty())
        insertTextReplacing(QString(), range);
}

void TextView::deleteBackward()
{
    const TextRange sel = m_selection.range();
    // Each delete command removes a non-empty selection as it is. It uses a span measured from the
    // caret only when the selection is collapsed.
    if (!sel.isEmpty())
        return deleteRange(sel);
    // The span runs from the navigator's previous caret position up to the caret, so its length is
    // whatever the navigator treats as one step left.
    deleteRange(TextRange::fromBounds(CaretNavigator(layoutManager()).left(sel.location), sel.location));
}

void TextView::deleteForward()
{
    const TextRange sel = m_selection.range();
    if (!sel.isEmpty())
        return deleteRange(sel);
    deleteRange(TextRange::fromBounds(sel.location, CaretNavigator(layoutManager()).right(sel.location)));
}

void TextView::deleteWordBackward()
{
    const TextRange sel = m_selection.range();
    if (!sel.isEmpty())
        return deleteRange(sel);
    deleteRange(TextRange::fromBounds(CaretNavigator(layoutManager()).wordLeft(sel.location), sel.location));
}

void TextView::deleteWordForward()
{
    const TextRange sel = m_selection.range();
    if (!sel.isEmpty())
        return deleteRange(sel);
    deleteRange(TextRange::fromBounds(sel.location, CaretNavigator(layoutManager()).wordRight(sel.location)));
}

void TextView::deleteToBeginningOfLine()
{
    const TextRange sel = m_selection.range();
    if (!sel.isEmpty())
        return deleteRange(sel);
    deleteRange(TextRange::fromBounds(CaretNavigator(layoutManager()).lineStart(sel.location), sel.location));
}

void TextView::deleteToEndOfLine()
{
    const TextRange sel = m_selection.range();
    if (!sel.isEmpty())
        return deleteRange(sel);
    deleteRange(TextRange::fromBounds(sel.location, CaretNavigator(layoutManager()).lineEnd(sel.location)));
}

void TextView::moveCaret(qsizetype index, SelectionMove move, qreal goalX)
{
    // The fixed end comes from anchorForMove. min and max order the two ends, so the range is
    // valid whichever way the caret went: anchor 10 and index 4 give 4..10.
    const qsizetype anchor = m_selection.anchorForMove(index, move);
    setSelectedRange(TextRange::fromBounds(std::min(anchor, index), std::max(anchor, index)));
    // The range alone does not record which end is fixed, so the anchor is stored again after
    // setSelectedRange. The next Extend move then grows or shrinks the selection from that end.
    m_selection.setAnchor(anchor);
    // Storing the goal x lets a run of up and down moves return to the same column after passing
    // through shorter lines.
    m_selection.setGoalX(goalX);
    // Only the moving end is scrolled into view, as an empty range at index.
    scrollRangeToVisible(TextRange(index, 0));
}

qreal TextView::verticalGoalFrom(qsizetype from) const
{
    // A goal stored by an earlier vertical move wins. Otherwise the x of from is measured, which
    // starts a new run.
    return m_selection.hasGoalX() ? m_selection.goalX() : CaretNavigator(layoutManager()).goalX(from);
}

void TextView::moveLeft(SelectionMove move)
{
    // Collapsing a selection with a left move puts the caret at the selection's start without
    // stepping further left. moveRight does the same at the selection's end.
    if (move == SelectionMove::Collapse && !m_selection.range().isEmpty())
        return moveCaret(m_selection.range().location, move);
    // moveStart picks the position to step from, based on the direction and the mode.
    moveCaret(CaretNavigator(layoutManager()).left(m_selection.moveStart(move, MoveDirection::Backward)), move);
}

void TextView::moveRight(SelectionMove move)
{
    if (move == SelectionMove::Collapse && !m_selection.range().isEmpty())
        return moveCaret(m_selection.range().end(), move);
    moveCaret(CaretNavigator(layoutManager()).right(m_selection.moveStart(move, MoveDirection::Forward)), move);
}

void TextView::moveUp(SelectionMove move)
{
    const qsizetype from = m_selection.moveStart(move, MoveDirection::Backward);
    const qreal goal = verticalGoalFrom(from);
    // -1 asks for the line above. The same goal is handed to moveCaret, which stores it for the
    // next vertical move.
    moveCaret(CaretNavigator(layoutManager()).lineUpDown(from, -1, goal), move, goal);
}

void TextView::moveDown(SelectionMove move)
{
    const qsizetype from = m_selection.moveStart(move, MoveDirection::Forward);
    const qreal goal = verticalGoalFrom(from);
    moveCaret(CaretNavigator(layoutManager()).lineUpDown(from, +1, goal), move, goal);
}

void TextView::moveWordLeft(SelectionMove move)
{
    moveCaret(CaretNavigator(layoutManager()).wordLeft(m_selection.moveStart(move, MoveDirection::Backward)), move);
}

void TextView::moveWordRight(SelectionMove move)
{
    moveCaret(CaretNavigator(layoutManager()).wordRight(m_selection.moveStart(move, MoveDirection::Forward)), move);
}

void TextView::moveToBeginningOfLine(SelectionMove move)
{
    moveCaret(CaretNavigator(layoutManager()).lineStart(m_selection.moveStart(move, MoveDirection::Backward)), move);
}

void TextView::moveToEndOfLine(SelectionMove move)
{
    moveCaret(CaretNavigator(layoutManager()).lineEnd(m_selection.moveStart(move, MoveDirection::Forward)), move);
}

void TextView::moveToBeginningOfParagraph(SelectionMove move)
{
    moveCaret(CaretNavigator(layoutManager()).paragraphStart(m_selection.moveStart(move, MoveDirection::Backward)),
              move);
}

void TextView::moveToEndOfParagraph(SelectionMove move)
{
    moveCaret(CaretNavigator(layoutManager()).paragraphEnd(m_selection.moveStart(move, MoveDirection::Forward)), move);
}

void TextView::moveToBeginningOfDocument(SelectionMove move)
{
    // The document ends need no navigator: 0 here, and the storage length for the end (or 0 when
    // there is no storage).
    moveCaret(0, move);
}

void TextView::moveToEndOfDocument(SelectionMove move)
{
    moveCaret(textStorage() ? textStorage()->length() : 0, move);
}

void TextView::pageUp(SelectionMove move)
{
    const qsizetype from = m_selection.moveStart(move, MoveDirection::Backward);
    const qreal goal = verticalGoalFrom(from);
    // One page is the viewport's height. The scroll bar moves by that height truncated to int
    // (412.7 scrolls 412), while the caret moves the untruncated distance from its start position.
    const qreal page = viewport()->height();
    verticalScrollBar()->setValue(verticalScrollBar()->value() - int(page));
    moveCaret(CaretNavigator(layoutManager()).verticalBy(from, -page, goal), move, goal);
}

void TextView::pageDown(SelectionMove move)
{
    const qsizetype from = m_selection.moveStart(move, MoveDirection::Forward);
    const qreal goal = verticalGoalFrom(from);
    const qreal page = viewport()->height();
    verticalScrollBar()->setValue(verticalScrollBar()->value() + int(page));
    moveCaret(CaretNavigator(layoutManager()).verticalBy(from, page, goal), move, goal);
}

void TextView::copy()
{
    // An empty selection leaves the clipboard as it is instead of clearing it.
    if (m_selection.range().isEmpty())
        return;
    auto* data = new QMimeData;
    writeSelectionToMimeData(data);
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void TextView::cut()
{
    // Cut requires an editable view, while copy alone also works in a read-only one.
    if (m_selection.range().isEmpty() || !m_editable)
        return;
    // The copy must come first, because after deleteRange the selected text is gone from the
    // storage.
    copy();
    deleteRange(m_selection.range());
}

void TextView::paste()
{
    // When the clipboard holds no data, paste does nothing.
    if (const QMimeData* data = QApplication::clipboard()->mimeData())
        readSelectionFromMimeData(data);
}

void TextView::undo()
{
    // When undoStack() returns null, both undo and redo do nothing.
    if (QUndoStack* u = undoStack())
        u->undo();
}

void TextView::redo()
{
    if (QUndoStack* u = undoStack())
        u->redo();
}

TextFinder* TextView::textFinder()
{
    // The finder is created on first use, and the same one is returned afterwards.
    if (!m_finder)
        m_finder = new TextFinder(this);
    return m_finder;
}

void TextView::performFindPanelAction(QObject* sender)
{
    const auto* action = qobject_cast<const QAction*>(sender);
    // A sender that is not a QAction, or whose data does not convert to int, falls back to
    // ShowFindInterface.
    const int tag = action && action->data().canConvert<int>() ? action->data().toInt() : TextFinder::ShowFindInterface;
    textFinder()->performAction(tag);
}

void TextView::centerSelectionInVisibleArea(QObject*)
{
    const QRectF selection = rectForRange(selectedRange());
    const QRectF visible = documentVisibleRect();
    // The horizontal position is kept, and the selection's vertical centre is placed in the middle
    // of the visible rect. A centre at y 500 with a visible height of 300 scrolls to y 350.
    scrollToPoint(QPointF(visible.x(), selection.center().y() - visible.height() / 2));
}

void TextView::writeSelectionToMimeData(QMimeData* data) const
{
    // Only plain text is written; the text's attributes are not carried.
    if (textStorage())
        data->setText(textStorage()->substring(m_selection.range()));
}

bool TextView::readSelectionFromMimeData(const QMimeData* data)
{
    // Data without text returns false and leaves the text untouched. Otherwise the result of the
    // replacement is returned.
    if (!data->hasText())
        return false;
    return insertTextReplacing(data->text());
}

