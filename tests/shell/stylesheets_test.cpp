// The style sheets of the application delegate: the seeding of the user's folder at launch and
// the Style Sheet menu over real document windows.
#include "documents/outlineeditorwindowcontroller.h"
#include "shelltest.h"
#include "platform/actions.h"
#include "platform/documents/document.h"
#include "platform/documents/windowtabgroup.h"
#include "services/defaultskeys.h"
#include "services/folders.h"
#include "services/userdefaults.h"
#include "shell/appdelegate.h"
#include "shell/mainmenu.h"
#include "style/stylesheet.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using ShellTest::context;
using ShellTest::read;

// ASSERT_TRUE here ends only this helper on failure; the calling test goes on.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(bytes);
}

class StyleSheetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Makes the shared script context before any style sheet is created.
        context();
        // Each test starts with no style sheet folder and no chosen default sheet; the path is
        // taken without creating the folder.
        folder = urlForApplicationsStyleSheetsDirectory(CreateFolder::No).path;
        QDir(folder).removeRecursively();
        userDefaults().removeObject(DefaultsKeys::DefaultStyleSheetURL);
    }
    QString sheet(const QString& name) const { return QDir(folder).filePath(name); }

    QString folder;
};

TEST_F(StyleSheetsTest, SeedingGivesAFolderWithoutSheetsLightAndNeverReplacesWhatIsThere)
{
    // The bundled Light.less bytes are what seeding must write.
    const QByteArray light = read(resourcePath(QStringLiteral("Light"), QStringLiteral("less")));
    ASSERT_FALSE(light.isEmpty());
    const QByteArray mine = "editor { color: red; }\n";
    // make fills the freshly made folder; check then inspects the Light.less path after
    // styleSheetsSetup.
    const struct Case {
        const char* folderHolds;
        std::function<void(const QString& folder)> make; // the folder is there
        std::function<void(const QString& lightPath)> check;
    } cases[] = {
        {"nothing (no folder)", [](const QString& dir) { QDir(dir).removeRecursively(); },
         [&](const QString& path) { EXPECT_EQ(read(path), light); }},
        {"other files only",
         [](const QString& dir) { write(dir + QStringLiteral("/notes.txt"), "x"); },
         [&](const QString& path) { EXPECT_EQ(read(path), light); }},
        {"a sheet of the user's",
         [&](const QString& dir) { write(dir + QStringLiteral("/Mine.less"), mine); },
         [](const QString& path) { EXPECT_FALSE(QFileInfo::exists(path)); }},
        {"the user's own Light.less",
         [&](const QString& dir) { write(dir + QStringLiteral("/Light.less"), mine); },
         [&](const QString& path) { EXPECT_EQ(read(path), mine); }},
        // Neither counts as a sheet, and neither is replaced.
        {"a link named Light.less to nothing",
         [](const QString& dir) { QFile::link(dir + QStringLiteral("/elsewhere.less"), dir + QStringLiteral("/Light.less")); },
         [](const QString& path) { EXPECT_TRUE(QFileInfo(path).isSymLink()); EXPECT_FALSE(QFileInfo::exists(path)); }},
        {"a folder named Light.less",
         [](const QString& dir) { QDir(dir).mkdir(QStringLiteral("Light.less")); },
         [](const QString& path) { EXPECT_TRUE(QFileInfo(path).isDir()); }},
    };
    // One delegate serves every case; styleSheetsSetup runs once per case.
    OutlineEditorAppDelegate delegate;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderHolds);
        // Rebuilt for each case so no case sees another's files; the first case's make removes the
        // folder again to test a missing one.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        c.make(folder);
        delegate.styleSheetsSetup();
        c.check(sheet(QStringLiteral("Light.less")));
    }
}

// Catches what the folder item opens.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
    // Q_INVOKABLE so QDesktopServices can call it by the name "open".
    Q_INVOKABLE void open(const QUrl& url) { opened.append(url); }
};

class StyleSheetMenuTest : public StyleSheetsTest {
protected:
    void SetUp() override
    {
        StyleSheetsTest::SetUp();
        // Installed so the menu's actions reach this delegate; cleared again in TearDown.
        platform::setApplicationDelegate(&delegate);
    }
    void TearDown() override
    {
        platform::setApplicationDelegate(nullptr);
        // Deleting a null pointer does nothing, so tests that made no windows are covered.
        delete second;
        delete first;
    }
    // Opens the menu as the menu bar does: it is filled, then validated.
    QList<QAction*> openMenu()
    {
        // Emitting aboutToShow makes the menu refill and validate its items, as when the menu bar
        // opens it.
        emit delegate.styleSheetsMenu->aboutToShow();
        return delegate.styleSheetsMenu->actions();
    }
    static QStringList titles(const QList<QAction*>& items)
    {
        QStringList list;
        for (const QAction* item : items)
            list << (item->isSeparator() ? QStringLiteral("---") : item->text());
        return list;
    }
    // The local file path of the window's current sheet.
    static QString source(const OutlineEditorWindowController* controller) { return controller->styleSheet()->source().toLocalFile(); }
    OutlineEditorWindowController* window(const QString& sheetFile)
    {
        // The fixture owns the controller through first or second and deletes it in TearDown.
        auto* controller = new OutlineEditorWindowController();
        controller->setStyleSheet(StyleSheet::create(QUrl::fromLocalFile(sheetFile), context()));
        controller->window()->show();
        return controller;
    }
    // The folder holds Dark.less and Light.less; two windows show Light.less.
    void twoWindowsOnLight()
    {
        QDir().mkpath(folder);
        write(sheet(QStringLiteral("Light.less")), "editor { color: black; }\n");
        write(sheet(QStringLiteral("Dark.less")), "editor { color: white; }\n");
        first = window(sheet(QStringLiteral("Light.less")));
        second = window(sheet(QStringLiteral("Light.less")));
    }
    static void activate(QWidget* window)
    {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    OutlineEditorAppDelegate delegate;
    // Declared after delegate, so the menu is built on a delegate that already exists.
    MainMenu menu{delegate};
    OutlineEditorWindowController* first = nullptr;
    OutlineEditorWindowController* second = nullptr;
};

TEST_F(StyleSheetMenuTest, ListsTheFolderEachTimeItOpensWithTheFolderItemLast)
{
    QDir().mkpath(folder);
    // An empty folder gives only the folder item, with no separator.
    EXPECT_EQ(titles(openMenu()), QStringList{QStringLiteral("Open StyleSheet Folder")});

    write(sheet(QStringLiteral("Light.less")), "\n");
    write(sheet(QStringLiteral("Dark.less")), "\n");
    write(sheet(QStringLiteral("readme.txt")), "\n");
    const QList<QAction*> items = openMenu();
    // Only .less files are listed, ordered by name, so Dark.less comes before Light.less and
    // readme.txt is left out; a separator comes before the folder item.
    EXPECT_EQ(titles(items), (QStringList{QStringLiteral("Dark.less"), QStringLiteral("Light.less"), QStringLiteral("---"),
                                          QStringLiteral("Open StyleSheet Folder")}));
    // With no window in front there is nothing to restyle; the folder still opens.
    QApplication::setActiveWindow(nullptr);
    // With no active window a sheet item is disabled.
    EXPECT_FALSE(openMenu()[0]->isEnabled());
    UrlCatcher catcher;
    // File URLs go to catcher.open, so triggering the item opens nothing on the desktop; the
    // handler is unset right after.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QAction* folderItem = openMenu().last();
    EXPECT_TRUE(folderItem->isEnabled());
    folderItem->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
}

TEST_F(StyleSheetMenuTest, APickRestylesTheMainWindowOnlyAndBecomesTheDefaultForNewWindows)
{
    twoWindowsOnLight();
    activate(first->window());

    QList<QAction*> items = openMenu();
    ASSERT_EQ(titles(items).mid(0, 2), (QStringList{QStringLiteral("Dark.less"), QStringLiteral("Light.less")}));
    EXPECT_TRUE(items[0]->isEnabled());
    // The check mark follows the sheet of the window in front.
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isChecked());

    items[0]->trigger();
    // Only the front window changes; the other keeps Light.less while the default becomes
    // Dark.less.
    EXPECT_EQ(source(first), sheet(QStringLiteral("Dark.less")));
    EXPECT_EQ(source(second), sheet(QStringLiteral("Light.less")));
    EXPECT_EQ(userDefaults().urlForKey(DefaultsKeys::DefaultStyleSheetURL), QUrl::fromLocalFile(sheet(QStringLiteral("Dark.less"))));
    // A new document's window is made with the default sheet.
    EXPECT_EQ(StyleSheet::create(std::nullopt, context())->source(), QUrl::fromLocalFile(sheet(QStringLiteral("Dark.less"))));
    items = openMenu();
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_FALSE(items[1]->isChecked());

    // A window in front that is no document window (the preferences, say): nothing to pick for.
    QMainWindow other;
    other.show();
    activate(&other);
    items = openMenu();
    // With a non-document window in front the items are disabled, and triggering one anyway
    // changes neither a window nor the default.
    EXPECT_FALSE(items[0]->isEnabled());
    items[1]->trigger();
    EXPECT_EQ(source(first), sheet(QStringLiteral("Dark.less")));
    EXPECT_EQ(userDefaults().urlForKey(DefaultsKeys::DefaultStyleSheetURL), QUrl::fromLocalFile(sheet(QStringLiteral("Dark.less"))));
}

// In a tab group the main window is the group's selected tab.
TEST_F(StyleSheetMenuTest, APickInATabGroupRestylesTheSelectedTab)
{
    twoWindowsOnLight();
    // As the next assert shows, the second window ends up as the group's selected tab.
    platform::WindowTabGroup* group = platform::WindowTabGroup::addTabbedWindow(first->window(), second->window());
    ASSERT_TRUE(group);
    group->show();
    activate(group);
    ASSERT_EQ(group->selectedWindow(), second->window());

    const QList<QAction*> items = openMenu();
    ASSERT_TRUE(items[0]->isEnabled());
    items[0]->trigger();
    EXPECT_EQ(source(second), sheet(QStringLiteral("Dark.less")));
    EXPECT_EQ(source(first), sheet(QStringLiteral("Light.less")));
    // The group goes with its tabs' windows (each tab's window is its child now).
    platform::WindowTabGroup::removeTabbedWindow(second->window());
    platform::WindowTabGroup::removeTabbedWindow(first->window());
}

} // namespace

#include "stylesheets_test.moc"
