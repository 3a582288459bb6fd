// Saved searches through the sidebar: the sheet that creates and edits them, driven as a user
// would, and the alert that deletes them.
#include "sidebartest.h"

#include "platform/actions.h"
#include "sidebar/outlinesidebarsearcheditorviewcontroller.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// Drives saved searches the way a user would, through the menus the sidebar controller builds, and
// checks the results in the sidebar mirror and in the document. Each helper refills one shared
// QMenu through menuNeedsUpdate, finds the sheet and the delete alert as children of the test
// window, and flushes queued events so that a closed dialog is gone before the next lookup. A test
// opens an outline, chooses a menu entry, fills in or cancels the sheet or answers the alert, then
// calls closed() before it compares the titles under the searches group.
class SidebarSearchesTest : public SidebarTest {
protected:
    // Chooses the entry `text` of the menu the sidebar builds for `title`.
    void choose(const QString& title, const QString& text)
    {
        controller->menuNeedsUpdate(&m_menu, entry(title));
        for (QAction* action : m_menu.actions()) {
            if (action->text() == text) {
                // A disabled entry fails here instead of being triggered to no effect; the fatal
                // assertion returns from this helper only, so the calling test keeps running.
                ASSERT_TRUE(action->isEnabled()) << text.toStdString();
                action->trigger();
                return;
            }
        }
        // Reached only when no action's text matches exactly; FAIL() also returns from this helper
        // only.
        FAIL() << "no entry " << text.toStdString() << " for " << title.toStdString();
    }

    OutlineSidebarSearchEditorViewController* sheet() const
    {
        // Searched anywhere under the window; after closed() the tests expect null here, so null
        // means no sheet is open.
        return window->findChild<OutlineSidebarSearchEditorViewController*>();
    }
    QMessageBox* alert() const { return window->findChild<QMessageBox*>(QStringLiteral("deleteSearchAlert")); }
    static void press(QMessageBox* box, const QString& text)
    {
        // Clicks every button whose text matches, not only the first; the events are then
        // processed so that work queued by the click runs before the caller goes on.
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == text)
                button->click();
        }
        QApplication::processEvents();
    }
    void closed()
    {
        QApplication::processEvents();
        // processEvents does not deliver deleteLater requests, so they are sent here explicitly;
        // without this step a closed sheet would still be found by findChild.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QStringList searches() const
    {
        QStringList titles;
        // Titles in the mirror's order under the searches group, which the insertion test relies
        // on.
        for (const OutlineSidebarItemPtr& search : sidebar()->searchesGroup()->sidebarChildren())
            titles.append(search->title());
        return titles;
    }
    bool inDocument(const QString& title) const
    {
        // A search counts as in the document only when its script item's outline is strictly the
        // editor's outline; an id with no item counts as outside.
        const std::optional<ItemType> item = sidebar()->searchItemForID(entry(title)->id());
        return item && item->jsOutline().strictEquals(outline->jsOutline());
    }

private:
    QMenu m_menu;
};

// OK stays disabled until a label and a query are both typed; a query of one space already enables
// it, so the field is cleared before the real query is typed. Checking the embedded switch stores
// the new search in the document, and accepting the sheet selects the new row and applies its
// query as the editor's item path filter.
TEST_F(SidebarSearchesTest, TheSheetCreatesEditsAndLeavesSearchesAlone)
{
    open(QStringLiteral("Inbox:\n\t- one @today @flag\n"));
    choose(QStringLiteral("Searches"), QStringLiteral("New Search"));
    OutlineSidebarSearchEditorViewController* made = sheet();
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->dialog()->isVisible());
    EXPECT_EQ(made->titleTextField()->text(), QStringLiteral("New Search"));
    EXPECT_FALSE(made->okButton()->isEnabled());
    QTest::keyClicks(made->labelField(), QStringLiteral("Today"));
    EXPECT_FALSE(made->okButton()->isEnabled()) << "no query yet";
    QTest::keyClicks(made->searchField(), QStringLiteral(" "));
    EXPECT_TRUE(made->okButton()->isEnabled()) << "spaces count as a query";
    made->searchField()->clear();
    QTest::keyClicks(made->searchField(), QStringLiteral("@today"));
    made->embeddedSwitch()->click();
    made->okButton()->click();
    closed();
    EXPECT_FALSE(sheet());
    EXPECT_EQ(searches(), QStringList{QStringLiteral("Today")});
    EXPECT_TRUE(inDocument(QStringLiteral("Today")));
    EXPECT_EQ(selectedRow(), QStringLiteral("Today"));
    EXPECT_EQ(editor->itemPathFilter(), QStringLiteral("@today"));

    // Edit: the sheet comes filled in; the search leaves the document for the searches outline.
    choose(QStringLiteral("Today"), QStringLiteral("Edit Search"));
    OutlineSidebarSearchEditorViewController* editing = sheet();
    ASSERT_TRUE(editing);
    EXPECT_EQ(editing->titleTextField()->text(), QStringLiteral("Edit Search"));
    EXPECT_EQ(editing->labelField()->text(), QStringLiteral("Today"));
    EXPECT_EQ(editing->searchField()->text(), QStringLiteral("@today"));
    EXPECT_TRUE(editing->embeddedSwitch()->isChecked());
    // selectAll before keyClicks replaces the text instead of appending to it.
    editing->labelField()->selectAll();
    QTest::keyClicks(editing->labelField(), QStringLiteral("Flagged"));
    editing->searchField()->selectAll();
    QTest::keyClicks(editing->searchField(), QStringLiteral("@flag"));
    // The switch starts checked here, so clicking it takes the search out of the document; its
    // query is then read back from the data-search attribute of the search item.
    editing->embeddedSwitch()->click();
    editing->okButton()->click();
    closed();
    EXPECT_EQ(searches(), QStringList{QStringLiteral("Flagged")});
    EXPECT_FALSE(inDocument(QStringLiteral("Flagged")));
    EXPECT_EQ(sidebar()->searchItemForID(entry(QStringLiteral("Flagged"))->id())->getAttribute(QStringLiteral("data-search")),
              QStringLiteral("@flag"));

    // Cancel (and Escape) close the sheet and change nothing.
    choose(QStringLiteral("Flagged"), QStringLiteral("Edit Search"));
    QTest::keyClicks(sheet()->labelField(), QStringLiteral(" more"));
    // The typed " more" must be discarded, since the list is still expected to read Flagged
    // afterwards.
    QTest::keyClick(sheet()->dialog(), Qt::Key_Escape);
    closed();
    choose(QStringLiteral("Searches"), QStringLiteral("New Search"));
    QTest::keyClicks(sheet()->labelField(), QStringLiteral("Never"));
    QTest::keyClicks(sheet()->searchField(), QStringLiteral("@never"));
    // Called directly with no sender, as the main-menu tests below also do.
    sheet()->cancel(nullptr);
    closed();
    EXPECT_FALSE(sheet());
    EXPECT_EQ(searches(), QStringList{QStringLiteral("Flagged")});
}

// New Search chosen from a search's own menu inserts the new search right after that search, not
// at the end; the sheet's setters and ok() are used instead of typing.
TEST_F(SidebarSearchesTest, ANewSearchFromASearchsMenuGoesAfterIt)
{
    open(QStringLiteral("First @search(@a)\nSecond @search(@b)\n"));
    ASSERT_EQ(searches(), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    choose(QStringLiteral("First"), QStringLiteral("New Search"));
    sheet()->setLabel(QStringLiteral("Between"));
    sheet()->setSearch(QStringLiteral("@c"));
    sheet()->setEmbedded(true);
    sheet()->ok(nullptr);
    closed();
    EXPECT_EQ(searches(), (QStringList{QStringLiteral("First"), QStringLiteral("Between"), QStringLiteral("Second")}));
}

TEST_F(SidebarSearchesTest, DeletingAsksFirstAndSaysWhetherUndoCanTakeItBack)
{
    open(QStringLiteral("Kept @search(@a)\n"));
    // Created with embedded false and no position, so the two cases differ only in whether the
    // search lives in the document.
    sidebar()->createSearchItem(QStringLiteral("Elsewhere"), QStringLiteral("@b"), false, std::nullopt);
    const struct {
        const char* title;
        const char* informative;
    } cases[] = {
        {"Kept", "This action can be undone."},
        {"Elsewhere", "This action cannot be undone."},
    };
    // Each case first cancels the alert and checks that the search is still listed, then deletes
    // it with OK; the informative text differs by whether the search was stored in the document.
    for (const auto& c : cases) {
        choose(QLatin1String(c.title), QStringLiteral("Delete Search"));
        ASSERT_TRUE(alert()) << c.title;
        EXPECT_EQ(alert()->text(), QStringLiteral("Delete this search?"));
        EXPECT_EQ(alert()->informativeText(), QLatin1String(c.informative)) << c.title;
        press(alert(), QStringLiteral("Cancel"));
        closed();
        EXPECT_TRUE(entry(QLatin1String(c.title))) << c.title << " stays after Cancel";
        EXPECT_TRUE(searches().contains(QLatin1String(c.title)));
        choose(QLatin1String(c.title), QStringLiteral("Delete Search"));
        press(alert(), QStringLiteral("OK"));
        closed();
        EXPECT_FALSE(searches().contains(QLatin1String(c.title))) << c.title;
    }
    // With both gone, the serialized outline holds no @search text, so deleting the embedded
    // search also removed it from the document text.
    EXPECT_FALSE(outline->jsOutline().invoke(QStringLiteral("serialize")).toString().contains(QStringLiteral("@search")));
}

// The main menu's commands carry no entry: Edit and Delete act on the selected saved search,
// and are disabled for any other selection.
TEST_F(SidebarSearchesTest, CommandsFromElsewhereActOnTheSelectedSearch)
{
    open(QStringLiteral("A:\nSaved @search(@a)\n"));
    QAction mainMenuEdit(QStringLiteral("Edit Search"));
    // The action carries no sidebar entry and is routed only by its selector name, as a main-menu
    // item would be.
    platform::setActionSelector(&mainMenuEdit, QStringLiteral("editSearch:"));
    sidebar()->setSelectedItem(*entry(QStringLiteral("A")));
    // With a plain item selected the command is disabled, resolves to no search and opens no
    // sheet.
    EXPECT_FALSE(controller->validateMenuItem(&mainMenuEdit));
    EXPECT_EQ(controller->searchItemForSender(&mainMenuEdit), nullptr);
    controller->editSearch(&mainMenuEdit);
    EXPECT_FALSE(sheet());

    sidebar()->setSelectedItem(*entry(QStringLiteral("Saved")));
    EXPECT_TRUE(controller->validateMenuItem(&mainMenuEdit));
    controller->editSearch(&mainMenuEdit);
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->searchField()->text(), QStringLiteral("@a"));
    sheet()->cancel(nullptr);
    closed();
    // A null sender resolves to the selected search as well, so the alert appears without a menu.
    controller->deleteSearch(nullptr);
    press(alert(), QStringLiteral("OK"));
    closed();
    EXPECT_TRUE(searches().isEmpty());
    // A menu entry that represents another kind of entry does not fall back to the selection.
    sidebar()->createSearchItem(QStringLiteral("Again"), QStringLiteral("@a"), true, std::nullopt);
    QMenu menu;
    // The menu is built for the plain entry A, so its first action refers to that entry and must
    // not resolve to the search made just above.
    controller->menuNeedsUpdate(&menu, entry(QStringLiteral("A")));
    EXPECT_EQ(controller->searchItemForSender(menu.actions().first()), nullptr);
}

} // namespace
