/*
 * Maps a key press to a named editing command, first through a table of Qt's platform standard key
 * sequences, then through a switch over the keys those leave out, read with their modifiers;
 * typesText separately decides whether a press inserts the text it carries.
 */
#include "platform/text/keybindings.h"

#include <QKeyEvent>
#include <QKeySequence>

QString KeyBindings::commandForKeyEvent(const QKeyEvent* event)
{
    struct Binding {
        QKeySequence::StandardKey key;
        const char* command;
    };
    // The table is searched in order and the first sequence the event matches wins, so where one
    // press matches two standard keys the earlier row decides.
    static const Binding bindings[] = {
        {QKeySequence::MoveToNextChar, "moveRight"},
        {QKeySequence::MoveToPreviousChar, "moveLeft"},
        {QKeySequence::MoveToNextWord, "moveWordRight"},
        {QKeySequence::MoveToPreviousWord, "moveWordLeft"},
        {QKeySequence::MoveToNextLine, "moveDown"},
        {QKeySequence::MoveToPreviousLine, "moveUp"},
        {QKeySequence::MoveToStartOfLine, "moveToBeginningOfLine"},
        {QKeySequence::MoveToEndOfLine, "moveToEndOfLine"},
        {QKeySequence::MoveToStartOfBlock, "moveToBeginningOfParagraph"},
        {QKeySequence::MoveToEndOfBlock, "moveToEndOfParagraph"},
        {QKeySequence::MoveToStartOfDocument, "moveToBeginningOfDocument"},
        {QKeySequence::MoveToEndOfDocument, "moveToEndOfDocument"},
        {QKeySequence::MoveToNextPage, "pageDown"},
        {QKeySequence::MoveToPreviousPage, "pageUp"},
        {QKeySequence::SelectNextChar, "moveRightAndModifySelection"},
        {QKeySequence::SelectPreviousChar, "moveLeftAndModifySelection"},
        {QKeySequence::SelectNextWord, "moveWordRightAndModifySelection"},
        {QKeySequence::SelectPreviousWord, "moveWordLeftAndModifySelection"},
        {QKeySequence::SelectNextLine, "moveDownAndModifySelection"},
        {QKeySequence::SelectPreviousLine, "moveUpAndModifySelection"},
        {QKeySequence::SelectStartOfLine, "moveToBeginningOfLineAndModifySelection"},
        {QKeySequence::SelectEndOfLine, "moveToEndOfLineAndModifySelection"},
        {QKeySequence::SelectStartOfBlock, "moveToBeginningOfParagraphAndModifySelection"},
        {QKeySequence::SelectEndOfBlock, "moveToEndOfParagraphAndModifySelection"},
        {QKeySequence::SelectStartOfDocument, "moveToBeginningOfDocumentAndModifySelection"},
        {QKeySequence::SelectEndOfDocument, "moveToEndOfDocumentAndModifySelection"},
        {QKeySequence::SelectNextPage, "pageDownAndModifySelection"},
        {QKeySequence::SelectPreviousPage, "pageUpAndModifySelection"},
        {QKeySequence::SelectAll, "selectAll"},
        {QKeySequence::Copy, "copy"},
        {QKeySequence::Cut, "cut"},
        {QKeySequence::Paste, "paste"},
        {QKeySequence::Undo, "undo"},
        {QKeySequence::Redo, "redo"},
        {QKeySequence::DeleteStartOfWord, "deleteWordBackward"},
        {QKeySequence::DeleteEndOfWord, "deleteWordForward"},
        {QKeySequence::DeleteEndOfLine, "deleteToEndOfLine"},
        {QKeySequence::DeleteCompleteLine, "deleteToBeginningOfLine"},
    };
    for (const Binding& b : bindings)
        if (event->matches(b.key))
            return QString::fromLatin1(b.command);

    // Keypad and group-switch bits are masked off so that Enter on the keypad, or a press under
    // another keyboard group, tests like the main keys; the tests below use bitwise and, so extra
    // modifiers such as Control do not stop a match.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Alt is tested before Shift, so Alt+Shift+Return gives insertNewlineIgnoringFieldEditor.
        if (mods & Qt::AltModifier)
            return QStringLiteral("insertNewlineIgnoringFieldEditor");
        if (mods & Qt::ShiftModifier)
            return QStringLiteral("insertLineBreak");
        return QStringLiteral("insertNewline");
    case Qt::Key_Tab:
        // Shift+Tab may arrive as Key_Tab with Shift or as Key_Backtab; both give insertBacktab.
        return (mods & Qt::ShiftModifier) ? QStringLiteral("insertBacktab") : QStringLiteral("insertTab");
    case Qt::Key_Backtab:
        return QStringLiteral("insertBacktab");
    case Qt::Key_Backspace:
        return QStringLiteral("deleteBackward");
    case Qt::Key_Delete:
        return QStringLiteral("deleteForward");
    case Qt::Key_Escape:
        return QStringLiteral("cancelOperation");
    default:
        break;
    }
    // Control+Space is checked after the switch, since Key_Space has no case in it; further
    // modifiers are allowed.
    if (event->key() == Qt::Key_Space && (mods & Qt::ControlModifier))
        return QStringLiteral("complete");
    return QString();
}

bool KeyBindings::typesText(const QKeyEvent* event)
{
    const QString text = event->text();
    // Control or Meta makes the press a shortcut even when the event carries text; Alt and Shift
    // pass, since they can pick the typed character.
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    // Only the first code unit is classified; a high surrogate types only when the next unit
    // completes the pair, since a lone surrogate is not printable.
    const QChar c = text.at(0);
    return c.isPrint() || c.category() == QChar::Other_Format || c.category() == QChar::Other_PrivateUse
        || (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}
