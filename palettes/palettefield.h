// What every palette's content shares: its column of views, its field drawn larger than the text
// around it, and the field's key filter (a key the palette has a command for goes to the
// palette, before any shortcut of the application can take it).
#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <optional>

class QLineEdit;
class QObject;
class QVBoxLayout;
class QWidget;

// A new content view with the given object name, and the column its views go into.
QVBoxLayout* makePaletteContent(const QString& objectName);
// Enlarges the field's font, adds it to the column and gives its events to `keyFilter` first.
void addPaletteField(QVBoxLayout* column, QLineEdit* field, QObject* keyFilter);

// The keys that end every palette, as the commands of the palette's own enumeration (which names
// them alike): Return and Enter take, Escape cancels, Tab and Backtab (or Shift+Tab) leave. None
// for any other key.
template <class Command>
std::optional<Command> paletteEndCommand(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Command::InsertNewline;
    case Qt::Key_Escape:
        return Command::CancelOperation;
    case Qt::Key_Tab:
        return event.modifiers().testFlag(Qt::ShiftModifier) ? Command::InsertBacktab : Command::InsertTab;
    case Qt::Key_Backtab:
        return Command::InsertBacktab;
    default:
        return std::nullopt;
    }
}

// For a key press with a command: perform(command), answering whether it took the key. For the
// shortcut check of such a key: taken, so that the key press follows. Anything else: false, the
// field's own handling follows.
template <class CommandForKey, class Perform>
bool filterPaletteKey(QEvent* event, CommandForKey commandForKey, Perform perform)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto command = commandForKey(static_cast<const QKeyEvent&>(*event));
    if (!command)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return perform(*command);
}
