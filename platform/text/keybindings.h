// The named editing command of a key press, from Qt's standard key sequences plus the keys
// every text view knows (Return, Tab, Shift-Tab, Backspace, Delete, Escape).
#pragma once

#include <QString>

class QKeyEvent;

namespace KeyBindings {
// The command name, or an empty string when the key is not a command (typing, or unknown).
QString commandForKeyEvent(const QKeyEvent* event);
// Whether the key press types its text: printable characters (a surrogate pair included) or a
// format character, without Control or Meta.
bool typesText(const QKeyEvent* event);
} // namespace KeyBindings
