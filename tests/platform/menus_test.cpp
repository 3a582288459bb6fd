/*
 * Tests the menu helpers against real Qt menus: lookup of an item by its action selector, either
 * at one level or depth-first through submenus, and rendering of a menu tree as Markdown. The
 * rendering is checked together with its helpers, shortcut glyphs and mnemonic stripping. The
 * markdown helper collects toMarkdown's output into a string.
 */
#include "platform/menus.h"

#include "platform/actions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QString markdown(const QWidget* menu)
{
    QString text;
    QTextStream out(&text);
    toMarkdown(menu, out);
    return text;
}

// "Inner" in Sub comes before the top-level "Find" in item order. So the depth-first search
// returns inner, while itemWithAction looks only at the menu's own items and returns top. Missing
// selectors and a null menu both give nullptr.
TEST(MenuSearch, ItemWithActionStaysOnTopWhileSubmenuSearchGoesDepthFirst)
{
    QMenu menu;
    menu.addAction("No selector");
    QMenu* sub = menu.addMenu("Sub");
    QAction* inner = makeAction("Inner", "find:", {}, sub);
    sub->addAction(inner);
    menu.addSeparator();
    QAction* top = makeAction("Find", "find:", {}, &menu);
    menu.addAction(top);

    EXPECT_EQ(submenuItemWithAction(&menu, "find:"), inner);
    EXPECT_EQ(itemWithAction(&menu, "find:"), top);
    EXPECT_EQ(itemWithAction(&menu, "missing:"), nullptr);
    EXPECT_EQ(submenuItemWithAction(&menu, "missing:"), nullptr);
    EXPECT_EQ(submenuItemWithAction(nullptr, "find:"), nullptr);

    // The item holding a submenu is tested before the submenu.
    setActionSelector(sub->menuAction(), "find:");
    EXPECT_EQ(submenuItemWithAction(&menu, "find:"), sub->menuAction());
}

// Modifiers come out in the fixed order ⌃⌥⇧⌘ whatever order they were given in. Qt::CTRL shows as
// ⌘ and Qt::META as ⌃. Key_Delete shows as ⌫, and an empty sequence gives an empty string.
TEST(MenuMarkdown, ShortcutGlyphs)
{
    const struct {
        QKeySequence shortcut;
        const char* glyphs;
    } cases[] = {
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), "⇧⌘F"},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::META | Qt::Key_Tab), "⌃⌥⇧⌘⇥"},
        {QKeySequence(Qt::ALT | Qt::Key_A), "⌥A"},
        {QKeySequence(Qt::Key_Up), "↑"},
        {QKeySequence(Qt::Key_Down), "↓"},
        {QKeySequence(Qt::Key_Left), "←"},
        {QKeySequence(Qt::Key_Right), "→"},
        {QKeySequence(Qt::Key_Delete), "⌫"},
        {QKeySequence(Qt::Key_Escape), "⎋"},
        {QKeySequence(Qt::CTRL | Qt::Key_Return), "⌘↩︎"},
        {QKeySequence(Qt::CTRL | Qt::Key_Comma), "⌘,"},
        {QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), "⌘["},
        {QKeySequence(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortcutGlyphs(c.shortcut), QString::fromUtf8(c.glyphs)) << c.glyphs;
}

TEST(MenuMarkdown, MnemonicsAreStripped)
{
    // A single & is dropped, && becomes a literal &, and a trailing & with nothing after it is
    // dropped.
    EXPECT_EQ(titleWithoutMnemonics("&File"), "File");
    EXPECT_EQ(titleWithoutMnemonics("Save && &Quit"), "Save & Quit");
    EXPECT_EQ(titleWithoutMnemonics("Dangling&"), "Dangling");
}

// Each item is a tab-indented bullet with a bold title. Its shortcut sits in a kbd tag inside the
// bold, followed by " – " and an empty description. Separators produce no line. Then a table
// lists, in tree order, only the items that have shortcuts.
TEST(MenuMarkdown, RendersTheTreeThenTheShortcutTable)
{
    QMenuBar bar;
    QMenu* file = bar.addMenu("&File");
    file->addAction(makeAction("&New", "newDocument:", QKeySequence(Qt::CTRL | Qt::Key_N), file));
    file->addSeparator();
    QMenu* recent = file->addMenu("Open &Recent");
    recent->addAction(makeAction("Clear Menu", "clearRecentDocuments:", {}, recent));
    QMenu* deeper = recent->addMenu("Deeper");
    deeper->addAction("Bottom");
    file->addAction(makeAction("Find", "find:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), file));
    QMenu* edit = bar.addMenu("Edit");
    edit->addAction("Undo");

    EXPECT_EQ(markdown(&bar), QString::fromUtf8("* **File** – \n"
                                                "\t* **New <kbd>⌘N</kbd>** – \n"
                                                "\t* **Open Recent** – \n"
                                                "\t\t* **Clear Menu** – \n"
                                                "\t\t* **Deeper** – \n"
                                                "\t\t\t* **Bottom** – \n"
                                                "\t* **Find <kbd>⇧⌘F</kbd>** – \n"
                                                "* **Edit** – \n"
                                                "\t* **Undo** – \n"
                                                "| Shortcut | Description |\n"
                                                "| --- | --- |\n"
                                                "| ⌘N | New |\n"
                                                "| ⇧⌘F | Find |\n"));
}

// The table header is written even when no item has a shortcut, and even for a menu with no items
// at all.
TEST(MenuMarkdown, WithoutShortcutsTheTableIsOnlyItsHeader)
{
    QMenu menu;
    menu.addAction("Plain");
    menu.addSeparator();
    EXPECT_EQ(markdown(&menu), QString::fromUtf8("* **Plain** – \n"
                                                 "| Shortcut | Description |\n"
                                                 "| --- | --- |\n"));
    QMenu empty;
    EXPECT_EQ(markdown(&empty), "| Shortcut | Description |\n| --- | --- |\n");
}

} // namespace
