// TextView's named commands and their actions: typing, deleting, moving, clipboard and undo.
#include "platform/text/textview.h"

#include "platform/text/caretnavigator.h"
#include "platform/text/completionpopup.h"
#include "platform/text/layoutmanager.h"
#include "platform/text/textstorage.h"
#include "platform/text/textviewdelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QMimeData>
#include <QScrollBar>
#include <QUndoStack>

// --- commands

QStringList TextView::commandNames()
{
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
        names << QString::fromLatin1(move) << QString::fromLatin1(move) + QStringLiteral("AndModifySelection");
    }
    return names;
}

void TextView::doCommand(const QString& command)
{
    if (m_delegate && m_delegate->textViewDoCommand(this, command))
        return;
    using Action = void (*)(TextView*, bool);
    static const QHash<QString, Action> actions = {
        {"insertNewline", [](TextView* v, bool) { v->insertNewline(); }},
        {"insertNewlineIgnoringFieldEditor", [](TextView* v, bool) { v->insertNewlineIgnoringFieldEditor(); }},
        {"insertLineBreak", [](TextView* v, bool) { v->insertLineBreak(); }},
        {"insertTab", [](TextView* v, bool) { v->insertTab(); }},
        {"insertBacktab", [](TextView* v, bool) { v->insertBacktab(); }},
        {"deleteBackward", [](TextView* v, bool) { v->deleteBackward(); }},
        {"deleteForward", [](TextView* v, bool) { v->deleteForward(); }},
        {"deleteWordBackward", [](TextView* v, bool) { v->deleteWordBackward(); }},
        {"deleteWordForward", [](TextView* v, bool) { v->deleteWordForward(); }},
        {"deleteToBeginningOfLine", [](TextView* v, bool) { v->deleteToBeginningOfLine(); }},
        {"deleteToEndOfLine", [](TextView* v, bool) { v->deleteToEndOfLine(); }},
        {"cancelOperation", [](TextView* v, bool) { v->cancelOperation(); }},
        {"selectAll", [](TextView* v, bool) { v->selectAll(); }},
        {"selectWord", [](TextView* v, bool) { v->selectWord(); }},
        {"selectParagraph", [](TextView* v, bool) { v->selectParagraph(); }},
        {"selectSentance", [](TextView* v, bool) { v->selectSentance(); }},
        {"copy", [](TextView* v, bool) { v->copy(); }},
        {"cut", [](TextView* v, bool) { v->cut(); }},
        {"paste", [](TextView* v, bool) { v->paste(); }},
        {"undo", [](TextView* v, bool) { v->undo(); }},
        {"redo", [](TextView* v, bool) { v->redo(); }},
        {"complete", [](TextView* v, bool) { v->complete(); }},
        {"moveLeft", [](TextView* v, bool e) { v->moveLeft(e); }},
        {"moveRight", [](TextView* v, bool e) { v->moveRight(e); }},
        {"moveUp", [](TextView* v, bool e) { v->moveUp(e); }},
        {"moveDown", [](TextView* v, bool e) { v->moveDown(e); }},
        {"moveWordLeft", [](TextView* v, bool e) { v->moveWordLeft(e); }},
        {"moveWordRight", [](TextView* v, bool e) { v->moveWordRight(e); }},
        {"moveToBeginningOfLine", [](TextView* v, bool e) { v->moveToBeginningOfLine(e); }},
        {"moveToEndOfLine", [](TextView* v, bool e) { v->moveToEndOfLine(e); }},
        {"moveToBeginningOfParagraph", [](TextView* v, bool e) { v->moveToBeginningOfParagraph(e); }},
        {"moveToEndOfParagraph", [](TextView* v, bool e) { v->moveToEndOfParagraph(e); }},
        {"moveToBeginningOfDocument", [](TextView* v, bool e) { v->moveToBeginningOfDocument(e); }},
        {"moveToEndOfDocument", [](TextView* v, bool e) { v->moveToEndOfDocument(e); }},
        {"pageUp", [](TextView* v, bool e) { v->pageUp(e); }},
        {"pageDown", [](TextView* v, bool e) { v->pageDown(e); }},
    };
    static const QString suffix = QStringLiteral("AndModifySelection");
    const bool extend = command.endsWith(suffix);
    const QString base = extend ? command.left(command.size() - suffix.size()) : command;
    if (const auto it = actions.constFind(base); it != actions.constEnd())
        (*it)(this, extend);
    else
        qCDebug(lcText) << "TextView: no action for command" << command;
}

void TextView::insertText(const QString& text)
{
    unmarkText();
    insertTextReplacing(text);
}

void TextView::insertNewline() { insertText(QStringLiteral("\n")); }
void TextView::insertNewlineIgnoringFieldEditor() { insertText(QStringLiteral("\n")); }
void TextView::insertLineBreak() { insertText(QString(QChar::LineSeparator)); }
void TextView::insertTab() { insertText(QStringLiteral("\t")); }
void TextView::insertBacktab() { }
void TextView::cancelOperation()
{
    if (m_completion)
        m_completion->hide();
}

void TextView::deleteRange(TextRange range)
{
    if (!range.isEmpty())
        insertTextReplacing(QString(), range);
}

void TextView::deleteBackward()
{
    if (!m_selection.isEmpty())
        return deleteRange(m_selection);
    deleteRange(TextRange::fromBounds(CaretNavigator(layoutManager()).left(m_selection.location), m_selection.location));
}

void TextView::deleteForward()
{
    if (!m_selection.isEmpty())
        return deleteRange(m_selection);
    deleteRange(TextRange::fromBounds(m_selection.location, CaretNavigator(layoutManager()).right(m_selection.location)));
}

void TextView::deleteWordBackward()
{
    if (!m_selection.isEmpty())
        return deleteRange(m_selection);
    deleteRange(TextRange::fromBounds(CaretNavigator(layoutManager()).wordLeft(m_selection.location), m_selection.location));
}

void TextView::deleteWordForward()
{
    if (!m_selection.isEmpty())
        return deleteRange(m_selection);
    deleteRange(TextRange::fromBounds(m_selection.location, CaretNavigator(layoutManager()).wordRight(m_selection.location)));
}

void TextView::deleteToBeginningOfLine()
{
    if (!m_selection.isEmpty())
        return deleteRange(m_selection);
    deleteRange(TextRange::fromBounds(CaretNavigator(layoutManager()).lineStart(m_selection.location), m_selection.location));
}

void TextView::deleteToEndOfLine()
{
    if (!m_selection.isEmpty())
        return deleteRange(m_selection);
    deleteRange(TextRange::fromBounds(m_selection.location, CaretNavigator(layoutManager()).lineEnd(m_selection.location)));
}

void TextView::moveCaret(qsizetype index, bool extend, bool keepGoal)
{
    const qreal goal = keepGoal ? m_goalX : -1;
    if (extend) {
        const qsizetype anchor = m_anchor;
        setSelectedRange(TextRange::fromBounds(std::min(anchor, index), std::max(anchor, index)));
        m_anchor = anchor;
    } else {
        setSelectedRange(TextRange(index, 0));
        m_anchor = index;
    }
    m_goalX = goal;
    scrollRangeToVisible(TextRange(index, 0));
}

namespace {
// The moving end of a selection: the end away from the anchor.
qsizetype headOf(TextRange selection, qsizetype anchor)
{
    return anchor == selection.location ? selection.end() : selection.location;
}
} // namespace

void TextView::moveLeft(bool extend)
{
    if (!extend && !m_selection.isEmpty())
        return moveCaret(m_selection.location, false);
    moveCaret(CaretNavigator(layoutManager()).left(extend ? headOf(m_selection, m_anchor) : m_selection.location), extend);
}

void TextView::moveRight(bool extend)
{
    if (!extend && !m_selection.isEmpty())
        return moveCaret(m_selection.end(), false);
    moveCaret(CaretNavigator(layoutManager()).right(extend ? headOf(m_selection, m_anchor) : m_selection.location), extend);
}

void TextView::moveUp(bool extend)
{
    const CaretNavigator nav(layoutManager());
    const qsizetype from = extend ? headOf(m_selection, m_anchor) : m_selection.location;
    if (m_goalX < 0)
        m_goalX = nav.goalX(from);
    moveCaret(nav.lineUpDown(from, -1, m_goalX), extend, true);
}

void TextView::moveDown(bool extend)
{
    const CaretNavigator nav(layoutManager());
    const qsizetype from = extend ? headOf(m_selection, m_anchor) : m_selection.end();
    if (m_goalX < 0)
        m_goalX = nav.goalX(from);
    moveCaret(nav.lineUpDown(from, +1, m_goalX), extend, true);
}

void TextView::moveWordLeft(bool extend)
{
    moveCaret(CaretNavigator(layoutManager()).wordLeft(extend ? headOf(m_selection, m_anchor) : m_selection.location), extend);
}

void TextView::moveWordRight(bool extend)
{
    moveCaret(CaretNavigator(layoutManager()).wordRight(extend ? headOf(m_selection, m_anchor) : m_selection.end()), extend);
}

void TextView::moveToBeginningOfLine(bool extend)
{
    moveCaret(CaretNavigator(layoutManager()).lineStart(extend ? headOf(m_selection, m_anchor) : m_selection.location), extend);
}

void TextView::moveToEndOfLine(bool extend)
{
    moveCaret(CaretNavigator(layoutManager()).lineEnd(extend ? headOf(m_selection, m_anchor) : m_selection.end()), extend);
}

void TextView::moveToBeginningOfParagraph(bool extend)
{
    moveCaret(CaretNavigator(layoutManager()).paragraphStart(extend ? headOf(m_selection, m_anchor) : m_selection.location), extend);
}

void TextView::moveToEndOfParagraph(bool extend)
{
    moveCaret(CaretNavigator(layoutManager()).paragraphEnd(extend ? headOf(m_selection, m_anchor) : m_selection.end()), extend);
}

void TextView::moveToBeginningOfDocument(bool extend)
{
    moveCaret(0, extend);
}

void TextView::moveToEndOfDocument(bool extend)
{
    moveCaret(textStorage() ? textStorage()->length() : 0, extend);
}

void TextView::pageUp(bool extend)
{
    const CaretNavigator nav(layoutManager());
    const qsizetype from = extend ? headOf(m_selection, m_anchor) : m_selection.location;
    if (m_goalX < 0)
        m_goalX = nav.goalX(from);
    const qreal page = viewport()->height();
    verticalScrollBar()->setValue(verticalScrollBar()->value() - int(page));
    moveCaret(nav.verticalBy(from, -page, m_goalX), extend, true);
}

void TextView::pageDown(bool extend)
{
    const CaretNavigator nav(layoutManager());
    const qsizetype from = extend ? headOf(m_selection, m_anchor) : m_selection.end();
    if (m_goalX < 0)
        m_goalX = nav.goalX(from);
    const qreal page = viewport()->height();
    verticalScrollBar()->setValue(verticalScrollBar()->value() + int(page));
    moveCaret(nav.verticalBy(from, page, m_goalX), extend, true);
}

void TextView::copy()
{
    if (m_selection.isEmpty())
        return;
    auto* data = new QMimeData;
    writeSelectionToMimeData(data);
    QApplication::clipboard()->setMimeData(data);
}

void TextView::cut()
{
    if (m_selection.isEmpty() || !m_editable)
        return;
    copy();
    deleteRange(m_selection);
}

void TextView::paste()
{
    if (const QMimeData* data = QApplication::clipboard()->mimeData())
        readSelectionFromMimeData(data);
}

void TextView::undo()
{
    if (QUndoStack* u = undoStack())
        u->undo();
}

void TextView::redo()
{
    if (QUndoStack* u = undoStack())
        u->redo();
}

void TextView::writeSelectionToMimeData(QMimeData* data) const
{
    if (textStorage())
        data->setText(textStorage()->substring(m_selection));
}

bool TextView::readSelectionFromMimeData(const QMimeData* data)
{
    if (!data->hasText())
        return false;
    return insertTextReplacing(data->text());
}

