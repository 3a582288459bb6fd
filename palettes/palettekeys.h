// The key filter every palette's field shares: a key the palette has a command for goes to the
// palette, and reaches the field before any shortcut of the application can take it.
#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <optional>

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
