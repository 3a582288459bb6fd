// The sidebar's view controller: the selection in step with the script both ways, the expanded
// items kept by id, another editor or none, keys, the context menu and opening an entry in a
// new window.
#include "sidebartest.h"

#include "style/appearance.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

const QString Document = QStringLiteral("A:\n\tB:\n\t\tC:\n\t\t\t- c\n\t- a @today\nWork:\n\t- w @flag\n");

class SidebarControllerTest : public SidebarTest {
protected:
    // Counts what the script sidebar's selectedItem setter receives.
    void countSelectionWrites()
    {
        eval(QStringLiteral("(sidebar) => { globalThis.selectionWrites = [];"
                            "  const proto = Object.getPrototypeOf(sidebar);"
                            "  const setter = Object.getOwnPropertyDescriptor(proto, 'selectedItem').set;"
                            "  Object.defineProperty(sidebar, 'selectedItem', { configurable: true,"
                            "    get() { return Reflect.get(proto, 'selectedItem', sidebar); },"
                            "    set(id) { selectionWrites.push(id); setter.call(sidebar, id); } }); }"))
            .call({sidebar()->jsOutlineSidebar()});
    }
    int selectionWrites() { return eval(QStringLiteral("selectionWrites.length")).toInt(); }

    void click(const QModelIndex& index)
    {
        view()->scrollTo(index);
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(index).center());
    }
};

TEST_F(SidebarControllerTest, ClickingARowSelectsInTheScriptAndAnEditorChangeMovesTheRow)
{
    open(Document);
    EXPECT_EQ(selectedRow(), QStringLiteral("Home"));
    click(indexOf(QStringLiteral("Work")));
    EXPECT_EQ(sidebar()->selectedItem()->title(), QStringLiteral("Work"));
    EXPECT_EQ(editor->hoistedItem()->body(), QStringLiteral("Work"));

    // Changes made elsewhere: a filter selects its tag, going home selects Home.
    editor->setItemPathFilter(QStringLiteral("@today"));
    EXPECT_EQ(selectedRow(), QStringLiteral("@today"));
    editor->setEditorState({outline->root(), std::nullopt, QString()});
    EXPECT_EQ(selectedRow(), QStringLiteral("Home"));
}

TEST_F(SidebarControllerTest, TheProgramsOwnSelectionsAndReloadsNeverReachTheScript)
{
    open(Document);
    click(indexOf(QStringLiteral("Work")));
    countSelectionWrites();
    // The selected project goes: its row is removed, the script selects Home.
    script(QStringLiteral("(e) => { e.outline.root.lastChild.removeFromParent(); }"));
    EXPECT_EQ(selectedRow(), QStringLiteral("Home"));
    // A click on empty space below the rows leaves the script's selection selected.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, QPoint(20, view()->viewport()->height() - 5));
    EXPECT_EQ(selectedRow(), QStringLiteral("Home"));
    editor->setItemPathFilter(QStringLiteral("@today"));
    EXPECT_EQ(selectionWrites(), 0);
}

TEST_F(SidebarControllerTest, ASelectionFoldedAwayShowsOnItsOutermostShownAncestor)
{
    open(Document);
    view()->collapse(indexOf(QStringLiteral("B")));
    // C is selected in the script: A is open, B closed, so A stands for it, not B.
    sidebar()->setSelectedItem(*entry(QStringLiteral("C")));
    EXPECT_EQ(selectedRow(), QStringLiteral("A"));
    // With the projects group closed no project row is shown, and a group is never selected.
    view()->collapse(indexOf(QStringLiteral("Projects")));
    controller->updateSelectionFromJS();
    EXPECT_EQ(selectedRow(), QString());
    EXPECT_EQ(sidebar()->selectedItem()->title(), QStringLiteral("C"));
}

TEST_F(SidebarControllerTest, ExpandedItemsAreKeptByIdAndTheGroupsOpenOnFirstUse)
{
    open(Document);
    for (const char* group : {"Projects", "Searches", "Tags"})
        EXPECT_TRUE(view()->isExpanded(indexOf(QLatin1String(group)))) << group;
    view()->collapse(indexOf(QStringLiteral("Tags")));
    view()->expand(indexOf(QStringLiteral("B")));
    QStringList stored = userDefaults().object(OutlineSidebarViewController::ExpandedItemsKey).toStringList();
    EXPECT_TRUE(stored.contains(entry(QStringLiteral("B"))->id()));
    EXPECT_FALSE(stored.contains(QStringLiteral("tags")));

    // A second window shows them as saved; B opens again when it comes back after an undo.
    show();
    EXPECT_FALSE(view()->isExpanded(indexOf(QStringLiteral("Tags"))));
    EXPECT_TRUE(view()->isExpanded(indexOf(QStringLiteral("B"))));
    script(QStringLiteral("(e) => { e.outline.root.firstChild.firstChild.removeFromParent(); }"));
    script(QStringLiteral("(e) => { e.outline.undo(); }"));
    EXPECT_TRUE(view()->isExpanded(indexOf(QStringLiteral("B"))));

    // Once stored, even as an empty list, nothing is expanded by the controller.
    userDefaults().setObject(QStringList(), OutlineSidebarViewController::ExpandedItemsKey);
    show();
    EXPECT_FALSE(view()->isExpanded(indexOf(QStringLiteral("Projects"))));
}

TEST_F(SidebarControllerTest, RemovingAndSettingTheEditorAgainRestoresTheSidebar)
{
    open(Document);
    click(indexOf(QStringLiteral("Work")));
    const QString before = shown();
    controller->setOutlineEditor(nullptr);
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_EQ(selectedRow(), QString());
    // Changes made meanwhile are there when the editor comes back.
    script(QStringLiteral("(e) => { e.outline.root.appendChildren([e.outline.createItem('Later:')]); }"));
    controller->setOutlineEditor(editor);
    EXPECT_EQ(shown(), mirrored());
    EXPECT_NE(shown(), before);
    EXPECT_EQ(selectedRow(), QStringLiteral("Work"));
    // Edits reach the pane again.
    script(QStringLiteral("(e) => { e.outline.root.lastChild.body = 'Soon'; }"));
    EXPECT_EQ(shown(), mirrored());
}

TEST_F(SidebarControllerTest, ReturnMovesTheFocusOnAndDeleteDoesNothing)
{
    open(Document);
    auto* next = new QLineEdit(window.get());
    window->layout()->addWidget(next);
    next->show();
    window->activateWindow();
    view()->setFocus();
    click(indexOf(QStringLiteral("Work")));
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_EQ(shown(), mirrored());
    EXPECT_EQ(selectedRow(), QStringLiteral("Work"));
    QTest::keyClick(view(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(window->focusWidget(), next) << (window->focusWidget() ? window->focusWidget()->metaObject()->className() : "none");
}

TEST_F(SidebarControllerTest, TypingSelectsTheEntryTheScriptMatches)
{
    open(Document);
    view()->setFocus();
    QTest::keyClicks(view(), QStringLiteral("wo"));
    EXPECT_EQ(selectedRow(), QStringLiteral("Work"));
    EXPECT_EQ(sidebar()->selectedItem()->title(), QStringLiteral("Work"));
}

TEST_F(SidebarControllerTest, TheContextMenuDependsOnTheKindOfEntry)
{
    open(QStringLiteral("A:\n\t- a @today\nSaved @search(@today)\n"));
    const QString open = QStringLiteral("Open in New Window|Open in New Tab|-");
    const struct {
        const char* title;
        QString entries;
    } cases[] = {
        {"Home", open},
        {"A", open + QStringLiteral("|-")},
        {"@today", open},
        {"Saved", open + QStringLiteral("|-|New Search|Edit Search|-|Delete Search")},
        {"Searches", QStringLiteral("New Search")},
        {"Projects", QString()},
        {"Tags", QString()},
    };
    QMenu menu;
    for (const auto& c : cases) {
        const OutlineSidebarItemPtr item = entry(QLatin1String(c.title));
        ASSERT_TRUE(item) << c.title;
        controller->menuNeedsUpdate(&menu, item);
        QStringList entries;
        for (QAction* action : menu.actions()) {
            entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            EXPECT_EQ(action->property(OutlineSidebarViewController::RepresentedObjectProperty).value<OutlineSidebarItemPtr>(), item);
        }
        EXPECT_EQ(entries.join(QLatin1Char('|')), c.entries) << c.title;
    }
    controller->menuNeedsUpdate(&menu, nullptr);
    EXPECT_TRUE(menu.isEmpty());

    // A right click on empty space opens no menu; on a row, that row's menu.
    emit view()->customContextMenuRequested(QPoint(20, view()->viewport()->height() - 5));
    EXPECT_FALSE(controller->menu()->isVisible());
    emit view()->customContextMenuRequested(view()->visualRect(indexOf(QStringLiteral("A"))).center());
    EXPECT_TRUE(controller->menu()->isVisible());
    EXPECT_EQ(controller->menu()->actions().first()->text(), QStringLiteral("Open in New Window"));
    controller->menu()->hide();
}

TEST_F(SidebarControllerTest, OpeningAnEntryInANewWindowSelectsItThere)
{
    open(Document);
    std::shared_ptr<OutlineEditor> second;
    QList<OutlineSidebarViewController::OpenMode> modes;
    controller->setWindowOpener([&](OutlineSidebarViewController::OpenMode mode) -> std::shared_ptr<OutlineEditorType> {
        modes.append(mode);
        second = OutlineEditor::create(*outline, styleSheet, *context).editor;
        return second;
    });
    QMenu menu;
    controller->menuNeedsUpdate(&menu, entry(QStringLiteral("Work")));
    menu.actions().at(1)->trigger(); // Open in New Tab
    ASSERT_TRUE(second);
    EXPECT_EQ(second->outlineSidebar()->selectedItem()->title(), QStringLiteral("Work"));
    EXPECT_EQ(second->hoistedItem()->body(), QStringLiteral("Work"));

    // An entry the outline no longer has: the window opens at its home.
    controller->menuNeedsUpdate(&menu, entry(QStringLiteral("B")));
    script(QStringLiteral("(e) => { e.outline.root.firstChild.firstChild.removeFromParent(); }"));
    menu.actions().at(0)->trigger(); // Open in New Window
    EXPECT_EQ(second->outlineSidebar()->selectedItem()->type(), QStringLiteral("home"));
    EXPECT_EQ(modes, (QList{OutlineSidebarViewController::OpenMode::Tab, OutlineSidebarViewController::OpenMode::Window}));
}

TEST_F(SidebarControllerTest, TheSidebarElementOfTheSheetStylesThePane)
{
    open(Document);
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("Dark.less")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("sidebar { appearance: NSAppearanceNameVibrantDark; color: #ff0000; font-size: 21; }");
    file.close();
    const std::shared_ptr<StyleSheet> dark = StyleSheet::create(QUrl::fromLocalFile(file.fileName()), *context);
    ASSERT_FALSE(dark->error());
    controller->setStyleSheet(dark);
    EXPECT_TRUE(Appearance::isDark(window->palette())) << "the pane's surroundings take the appearance";
    EXPECT_EQ(view()->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(view()->font().pointSizeF(), 21);
    // One selection colour, whether the window is active or not.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        EXPECT_EQ(view()->palette().color(group, QPalette::Highlight), OutlineSidebarView::selectionColor());
}

} // namespace
