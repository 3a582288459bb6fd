/*
 * Finds actions in menu trees and renders a tree as Markdown text. The two searches compare each
 * action's actionSelector with the one asked for. titleWithoutMnemonics and shortcutGlyphs turn an
 * action into the words and glyphs that are shown. toMarkdown walks the tree once: it writes the
 * nested list as it goes and collects the shortcut rows on the side, then writes the table after
 * the list.
 */
#include "platform/menus.h"

#include "platform/actions.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QTextStream>
#include <QWidget>

namespace platform {

namespace {

// Keys with a conventional symbol map to it. Any other key falls back to Qt's portable name in
// upper case, so Key_A gives "A" and Key_Space gives "SPACE".
QString keyGlyph(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Tab:
        return QStringLiteral("\u21E5");
    case Qt::Key_Up:
        return QStringLiteral("\u2191");
    case Qt::Key_Down:
        return QStringLiteral("\u2193");
    case Qt::Key_Left:
        return QStringLiteral("\u2190");
    case Qt::Key_Right:
        return QStringLiteral("\u2192");
    case Qt::Key_Delete:
        return QStringLiteral("\u232B");
    case Qt::Key_Escape:
        return QStringLiteral("\u238B");
    case Qt::Key_Return:
        // The U+FE0E variation selector after the Return symbol asks for text rather than emoji
        // presentation.
        return QStringLiteral("\u21A9\uFE0E");
    default:
        return QKeySequence(QKeyCombination(key)).toString(QKeySequence::PortableText).toUpper();
    }
}

// Depth-first: each item's line is written before the lines of its submenu, with one more tab per
// level. Separators produce no line, and their submenus, if any, are not visited.
void walk(const QWidget* menu, int level, QTextStream& out, QStringList& rows)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const QString title = titleWithoutMnemonics(action->text());
        QString shortcut = shortcutGlyphs(action->shortcut());
        if (!shortcut.isEmpty()) {
            // The table row gets the bare glyphs. The list line gets them wrapped in <kbd> on the
            // next line, so the wrapping never reaches the table.
            rows.append(QStringLiteral("| %1 | %2 |").arg(shortcut, title));
            shortcut = QStringLiteral(" <kbd>%1</kbd>").arg(shortcut);
        }
        // The line ends right after the en dash, which leaves the description for the reader to
        // fill in.
        out << QString(level, QLatin1Char('\t')) << "* **" << title << shortcut << QStringLiteral("** \u2013 ")
            << '\n';
        if (const QMenu* submenu = action->menu())
            walk(submenu, level + 1, out, rows);
    }
}

} // namespace

QAction* itemWithAction(const QWidget* menu, const QString& selector)
{
    // A null menu or an empty selector returns before any action is asked for its selector.
    if (!menu || selector.isEmpty())
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (actionSelector(action) == selector)
            return action;
    }
    return nullptr;
}

// Pre-order: a match inside an earlier item's submenu wins over a later item of the parent menu.
QAction* submenuItemWithAction(const QWidget* menu, const QString& selector)
{
    if (!menu || selector.isEmpty())
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (actionSelector(action) == selector)
            return action;
        if (const QMenu* submenu = action->menu()) {
            if (QAction* found = submenuItemWithAction(submenu, selector))
                return found;
        }
    }
    return nullptr;
}

// Each lone & is dropped and && gives one &. For example, "Save && &Quit" becomes "Save & Quit". A
// trailing lone & is dropped as well.
QString titleWithoutMnemonics(const QString& title)
{
    QString result;
    result.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i] != QLatin1Char('&'))
            result.append(title[i]);
        else if (i + 1 < title.size() && title[i + 1] == QLatin1Char('&'))
            result.append(title[++i]);
    }
    return result;
}

// Only the first key combination of a multi-key sequence is shown; the combinations after it are
// ignored. For example, Ctrl+Shift+S gives the Shift glyph, then the Command glyph, then "S".
QString shortcutGlyphs(const QKeySequence& shortcut)
{
    if (shortcut.isEmpty())
        return {};
    const QKeyCombination combination = shortcut[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QString glyphs;
    if (modifiers & Qt::MetaModifier)
        glyphs += QStringLiteral("\u2303");
    if (modifiers & Qt::AltModifier)
        glyphs += QStringLiteral("\u2325");
    if (modifiers & Qt::ShiftModifier)
        glyphs += QStringLiteral("\u21E7");
    if (modifiers & Qt::ControlModifier)
        glyphs += QStringLiteral("\u2318");
    return glyphs + keyGlyph(combination.key());
}

// A null menu still writes the table header, with no rows under it. The flush makes the text reach
// the stream's device before the call returns.
void toMarkdown(const QWidget* menu, QTextStream& out)
{
    QStringList rows;
    if (menu)
        walk(menu, 0, out, rows);
    out << "| Shortcut | Description |\n| --- | --- |\n";
    for (const QString& row : rows)
        out << row << '\n';
    out.flush();
}

} // namespace platform
