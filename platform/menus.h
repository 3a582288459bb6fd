#pragma once

#include <QString>

class QAction;
class QKeySequence;
class QTextStream;
class QWidget;

// Searches and a Markdown rendering of menu trees. `menu` is a QMenu or a QMenuBar (any widget whose
// actions are menu items); a submenu is the QMenu of an action.
namespace platform {

// The first action of `menu` with `selector`; submenus are not searched. nullptr when none.
QAction* itemWithAction(const QWidget* menu, const QString& selector);
// Depth-first over the whole tree: each item is tested, then its submenu searched, before the next item.
QAction* submenuItemWithAction(const QWidget* menu, const QString& selector);

// A title without Qt's mnemonic markers: "&File" -> "File", "&&" -> "&".
QString titleWithoutMnemonics(const QString& title);
// The shortcut as glyphs, modifiers in the order Control, Option, Shift, Command, then the key; Qt's
// Meta, Alt, Shift and Control modifiers map to them in that order. Empty for an empty sequence.
QString shortcutGlyphs(const QKeySequence& shortcut);

// Writes the tree as a Markdown list, one tab per level, each item "* **title <kbd>shortcut</kbd>** – ",
// separators skipped; then a table of every shortcut in the order met.
void toMarkdown(const QWidget* menu, QTextStream& out);

} // namespace platform
