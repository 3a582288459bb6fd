// The editor's items in the main menu: every action the editor view controller answers has an
// item, and no key equivalent is one the text view would take for itself.
#include "editorview/outlineeditorviewcontroller.h"
#include "platform/actions.h"
#include "platform/text/keybindings.h"
#include "shell/appdelegate.h"
#include "shell/mainmenu.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

void collect(const QMenu* menu, QList<QAction*>& into)
{
    for (QAction* action : menu->actions()) {
        if (action->menu())
            collect(action->menu(), into);
        else if (!action->isSeparator())
            into.append(action);
    }
}

TEST(MainMenu, HoldsEveryEditorActionWithKeysTheTextViewLeavesAlone)
{
    OutlineEditorAppDelegate delegate;
    MainMenu menu(delegate);
    QList<QAction*> actions;
    for (const QMenu* top : menu.menus())
        collect(top, actions);
    QStringList selectors;
    for (const QAction* action : actions)
        selectors << platform::actionSelector(action);

    QStringList wanted = {QStringLiteral("copyDisplayed:"), QStringLiteral("expandSelection:"),
                          QStringLiteral("contractSelection:"), QStringLiteral("goHome:"),
                          QStringLiteral("focusProject:"), QStringLiteral("moveToProject:")};
    for (const OutlineEditorViewController::Command& row : OutlineEditorViewController::actionCommands())
        wanted << QString::fromLatin1(row.selector);
    for (const QString& selector : wanted)
        EXPECT_TRUE(selectors.contains(selector)) << qPrintable(selector);
    // The three item types, told apart by their tags.
    QList<int> tags;
    for (const QAction* action : actions) {
        if (platform::actionSelector(action) == QLatin1String("setItemType:"))
            tags << action->data().toInt();
    }
    EXPECT_EQ(tags, (QList<int>{1, 2, 3}));

    // (Cut, Copy, Paste, Select All, Undo and Redo are the text view's own keys on purpose.)
    const OutlineEditorViewController controller;
    QHash<QKeySequence, QString> taken;
    for (const QAction* action : actions) {
        const QKeySequence keys = action->shortcut();
        if (keys.isEmpty())
            continue;
        EXPECT_FALSE(taken.contains(keys)) << qPrintable(keys.toString()) << " twice";
        taken.insert(keys, action->text());
        if (!platform::respondsToSelector(&controller, platform::actionSelector(action)))
            continue;
        const QKeyCombination combination = keys[0];
        QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
        EXPECT_TRUE(KeyBindings::commandForKeyEvent(&press).isEmpty())
            << qPrintable(action->text()) << " " << qPrintable(keys.toString()) << " is the text view's "
            << qPrintable(KeyBindings::commandForKeyEvent(&press));
    }
}

} // namespace
