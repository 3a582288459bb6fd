/*
 * Builds the application's top-level menus once, each item made by platform::makeAction from a
 * title, a selector string and an optional shortcut. It hands chosen actions and the Style Sheet
 * submenu to the app delegate. The top-level menus have no parent and live in m_menus, which
 * orders them in each bar and is what the destructor deletes. install and fill add those same
 * QMenu objects to any number of menu bars. One instance is reachable through the file-level
 * pointer that setShared sets and shared answers.
 */
#include "shell/mainmenu.h"

#include "platform/actions.h"
#include "shell/appdelegate.h"
#include "shell/updater.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>

namespace {
// Stays null until setShared is called. setShared only stores the pointer: it neither takes
// ownership nor deletes an instance set before.
MainMenu* sharedMenu = nullptr;

// MainMenu is not a QObject, so it has no tr of its own. This helper gives every title here the
// one translation context "MainMenu".
QString tr(const char* text)
{
    return QCoreApplication::translate("MainMenu", text);
}

// The menu is made without a parent; its owner is m_menus and the destructor. The object name
// stays the same whatever language the title is translated into, so a menu can be found by it.
QMenu* newMenu(const QString& title, const QString& name)
{
    auto* menu = new QMenu(title);
    menu->setObjectName(name);
    return menu;
}

// The action is parented to its menu, so it is destroyed with that menu. The selector is read as
// Latin-1, so it must be plain text such as "newDocument:". The action is returned so callers can
// set its data or make it checkable, or keep the pointer.
QAction* add(QMenu* menu, const QString& title, const char* selector, const QKeySequence& shortcut = {})
{
    QAction* action = platform::makeAction(title, QString::fromLatin1(selector), shortcut, menu);
    menu->addAction(action);
    return action;
}
} // namespace

MainMenu::MainMenu(OutlineEditorAppDelegate& delegate)
{
    QMenu* file = newMenu(tr("&File"), QStringLiteral("file"));
    add(file, tr("&New"), "newDocument:", QKeySequence::New);
    // The delegate keeps a raw pointer to the New Tab action, valid for as long as the File menu
    // exists.
    delegate.newTab = add(file, tr("New &Tab"), "newWindowForTab:", QKeySequence(QStringLiteral("Ctrl+T")));
    add(file, tr("&Open…"), "openDocument:", QKeySequence::Open);
    file->addSeparator();
    add(file, tr("&Close"), "performClose:", QKeySequence::Close);
    add(file, tr("&Save"), "saveDocument:", QKeySequence::Save);
    add(file, tr("Save &As…"), "saveDocumentAs:", QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    add(file, tr("Revert to Saved"), "revertDocumentToSaved:");
    file->addSeparator();
    add(file, tr("Page Set&up…"), "runPageLayout:", QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    add(file, tr("&Print…"), "printDocument:", QKeySequence::Print);
    file->addSeparator();
    add(file, tr("&Quit Quillet"), "terminate:", QKeySequence(QStringLiteral("Ctrl+Q")));

    QMenu* edit = newMenu(tr("&Edit"), QStringLiteral("edit"));
    add(edit, tr("&Undo"), "undo:", QKeySequence::Undo);
    // Redo is spelled as Ctrl+Shift+Z rather than QKeySequence::Redo. The standard key differs
    // between platforms, and this binding is the same on every one.
    add(edit, tr("&Redo"), "redo:", QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    edit->addSeparator();
    add(edit, tr("Cu&t"), "cut:", QKeySequence::Cut);
    add(edit, tr("&Copy"), "copy:", QKeySequence::Copy);
    add(edit, tr("&Paste"), "paste:", QKeySequence::Paste);
    add(edit, tr("&Delete"), "delete:");
    add(edit, tr("Select &All"), "selectAll:", QKeySequence::SelectAll);
    add(edit, tr("Copy &Displayed"), "copyDisplayed:", QKeySequence(QStringLiteral("Ctrl+Alt+C")));
    // Submenus made by addMenu are owned by their parent menu, so only top-level menus go into
    // m_menus. Their object names are set here by hand because newMenu is not used for them.
    QMenu* selection = edit->addMenu(tr("Se&lection"));
    selection->setObjectName(QStringLiteral("selection"));
    add(selection, tr("Select &Sentence"), "selectSentance:");
    add(selection, tr("Select &Item"), "selectParagraph:");
    add(selection, tr("Select &Branch"), "selectBranch:");
    selection->addSeparator();
    add(selection, tr("&Expand Selection"), "expandSelection:", QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    add(selection, tr("&Contract Selection"), "contractSelection:", QKeySequence(QStringLiteral("Ctrl+Alt+Shift+E")));
    edit->addSeparator();
    QMenu* find = edit->addMenu(tr("&Find"));
    find->setObjectName(QStringLiteral("find"));
    // All four Find items send the same selector. The number stored as each action's data is the
    // only thing that tells the receiver which one was chosen.
    add(find, tr("&Find…"), "performFindPanelAction:", QKeySequence::Find)->setData(1);
    add(find, tr("Find &Next"), "performFindPanelAction:", QKeySequence(QStringLiteral("Ctrl+G")))->setData(2);
    add(find, tr("Find &Previous"), "performFindPanelAction:", QKeySequence(QStringLiteral("Ctrl+Shift+G")))->setData(3);
    add(find, tr("&Use Selection for Find"), "performFindPanelAction:", QKeySequence(QStringLiteral("Ctrl+E")))->setData(7);
    add(find, tr("&Jump to Selection"), "centerSelectionInVisibleArea:", QKeySequence(QStringLiteral("Ctrl+J")));
    edit->addSeparator();
    add(edit, tr("Insert &Date…"), "insertDate:", QKeySequence(QStringLiteral("Ctrl+Alt+D")));
    add(edit, tr("Pr&eferences…"), "showPreferences:", QKeySequence(QStringLiteral("Ctrl+,")));

    QMenu* format = newMenu(tr("F&ormat"), QStringLiteral("format"));
    // setItemType: reads the item's data as its tag: 1 project, 2 task, 3 note.
    add(format, tr("&Project"), "setItemType:", QKeySequence(QStringLiteral("Ctrl+Alt+P")))->setData(1);
    add(format, tr("&Task"), "setItemType:", QKeySequence(QStringLiteral("Ctrl+Alt+T")))->setData(2);
    add(format, tr("&Note"), "setItemType:", QKeySequence(QStringLiteral("Ctrl+Alt+N")))->setData(3);
    format->addSeparator();
    add(format, tr("&Bold"), "toggleBold:", QKeySequence(QStringLiteral("Ctrl+B")));
    add(format, tr("&Italic"), "toggleItalic:", QKeySequence(QStringLiteral("Ctrl+I")));
    add(format, tr("&Clear Formatting"), "clearFormatting:");

    QMenu* outline = newMenu(tr("O&utline"), QStringLiteral("outline"));
    add(outline, tr("New &Project"), "newProject:", QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    add(outline, tr("New &Task"), "newTask:");
    add(outline, tr("New N&ote"), "newNote:");
    outline->addSeparator();
    add(outline, tr("&Hoist"), "hoist:", QKeySequence(QStringLiteral("Ctrl+Alt+H")));
    add(outline, tr("&Unhoist"), "unhoist:", QKeySequence(QStringLiteral("Ctrl+Alt+Shift+H")));
    add(outline, tr("&Focus In"), "focusIn:", QKeySequence(QStringLiteral("Ctrl+Alt+Right")));
    add(outline, tr("Focus &Out"), "focusOut:", QKeySequence(QStringLiteral("Ctrl+Alt+Left")));
    add(outline, tr("Focus &Project"), "focusProject:");
    add(outline, tr("&Go Home"), "goHome:", QKeySequence(QStringLiteral("Ctrl+Alt+Home")));
    outline->addSeparator();
    QMenu* folding = outline->addMenu(tr("Fol&d"));
    folding->setObjectName(QStringLiteral("fold"));
    add(folding, tr("&Fold"), "fold:", QKeySequence(QStringLiteral("Ctrl+.")));
    add(folding, tr("Fold &Completely"), "foldCompletely:", QKeySequence(QStringLiteral("Ctrl+Alt+.")));
    folding->addSeparator();
    add(folding, tr("&Expand"), "expand:", QKeySequence(QStringLiteral("Ctrl+Alt+Down")));
    add(folding, tr("Expand Co&mpletely"), "expandCompletely:", QKeySequence(QStringLiteral("Ctrl+Alt+Shift+Down")));
    add(folding, tr("Expand &All"), "expandAll:", QKeySequence(QStringLiteral("Ctrl+Alt+9")));
    folding->addSeparator();
    add(folding, tr("C&ollapse"), "collapse:", QKeySequence(QStringLiteral("Ctrl+Alt+Up")));
    add(folding, tr("Collapse Comp&letely"), "collapseCompletely:", QKeySequence(QStringLiteral("Ctrl+Alt+Shift+Up")));
    add(folding, tr("Collapse A&ll"), "collapseAll:", QKeySequence(QStringLiteral("Ctrl+Alt+0")));
    folding->addSeparator();
    add(folding, tr("&Increase Expansion Level"), "increaseExpansionLevel:", QKeySequence(QStringLiteral("Ctrl+Alt+=")));
    add(folding, tr("&Decrease Expansion Level"), "decreaseExpansionLevel:", QKeySequence(QStringLiteral("Ctrl+Alt+-")));
    QMenu* moving = outline->addMenu(tr("&Move"));
    moving->setObjectName(QStringLiteral("move"));
    add(moving, tr("Move &Right"), "moveLineRight:", QKeySequence(QStringLiteral("Ctrl+]")));
    add(moving, tr("Move &Left"), "moveLineLeft:", QKeySequence(QStringLiteral("Ctrl+[")));
    add(moving, tr("Move &Up"), "moveLineUp:", QKeySequence(QStringLiteral("Alt+Shift+Up")));
    add(moving, tr("Move &Down"), "moveLineDown:", QKeySequence(QStringLiteral("Alt+Shift+Down")));
    outline->addSeparator();
    add(outline, tr("&Group Lines"), "groupLines:", QKeySequence(QStringLiteral("Ctrl+Alt+G")));
    add(outline, tr("D&uplicate Lines"), "duplicateLines:", QKeySequence(QStringLiteral("Ctrl+D")));
    add(outline, tr("D&elete Lines"), "deleteLines:", QKeySequence(QStringLiteral("Ctrl+Shift+K")));
    add(outline, tr("Move to Pro&ject…"), "moveToProject:", QKeySequence(QStringLiteral("Ctrl+Alt+M")));
    add(outline, tr("&Archive Done"), "archiveDone:", QKeySequence(QStringLiteral("Ctrl+Alt+A")));

    QMenu* tag = newMenu(tr("&Tag"), QStringLiteral("tag"));
    add(tag, tr("&Tag With…"), "tagWith:", QKeySequence(QStringLiteral("Ctrl+Shift+T")));
    add(tag, tr("&Clear Tags"), "clearTags:");
    tag->addSeparator();
    add(tag, tr("&Done"), "toggleDone:", QKeySequence(QStringLiteral("Ctrl+Shift+D")));
    add(tag, tr("T&oday"), "toggleToday:", QKeySequence(QStringLiteral("Ctrl+Shift+Y")));
    add(tag, tr("&Start"), "toggleStart:");
    add(tag, tr("D&ue"), "toggleDue:");
    tag->addSeparator();
    add(tag, tr("&Export to Reminders"), "exportToReminders:");
    add(tag, tr("Export &Copy to Reminders"), "exportCopyToReminders:");
    add(tag, tr("&Import Reminders…"), "importReminders:");

    QMenu* view = newMenu(tr("&View"), QStringLiteral("view"));
    // The sidebar item is the only checkable item in these menus; nothing in this constructor sets
    // its checked state.
    add(view, tr("Show &Sidebar"), "toggleSidebar:", QKeySequence(QStringLiteral("Ctrl+Alt+S")))->setCheckable(true);
    view->addSeparator();
    add(view, tr("&Search"), "beginSearch:", QKeySequence(QStringLiteral("Ctrl+Alt+F")));
    add(view, tr("&Close Search"), "closeSearch:");
    add(view, tr("&Refresh Search"), "refreshSearch:", QKeySequence(QStringLiteral("Ctrl+Alt+R")));
    view->addSeparator();
    add(view, tr("Zoom &In"), "zoomIn:", QKeySequence::ZoomIn);
    add(view, tr("Zoom &Out"), "zoomOut:", QKeySequence::ZoomOut);
    add(view, tr("&Actual Size"), "zoomToActualSize:", QKeySequence(QStringLiteral("Ctrl+0")));
    view->addSeparator();
    QMenu* styleSheets = view->addMenu(tr("&Style Sheet"));
    styleSheets->setObjectName(QStringLiteral("styleSheets"));
    // The delegate keeps the Style Sheet submenu. The aboutToShow connection uses the delegate as
    // its context, so it is dropped if the delegate is destroyed. Its lambda holds the delegate by
    // reference and the submenu by pointer.
    delegate.styleSheetsMenu = styleSheets;
    // Filled from the folder each time it opens, before its items are validated.
    QObject::connect(styleSheets, &QMenu::aboutToShow, &delegate, [&delegate, styleSheets] { delegate.menuNeedsUpdate(styleSheets); });

    QMenu* go = newMenu(tr("&Go"), QStringLiteral("go"));
    add(go, tr("&Command Palette…"), "showCommandsPalette:", QKeySequence(QStringLiteral("Ctrl+Shift+A")));
    go->addSeparator();
    add(go, tr("Go to &Anything…"), "showGoToPalette:", QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    add(go, tr("Go to &Project…"), "showProjectsPalette:", QKeySequence(QStringLiteral("Ctrl+Shift+J")));
    add(go, tr("Go to &Search…"), "showSearchesPalette:", QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    add(go, tr("Go to &Tag…"), "showTagsPalette:");
    go->addSeparator();
    add(go, tr("&New Search…"), "newSidebarSearch:");
    add(go, tr("&Edit Search…"), "editSidebarSearch:");
    add(go, tr("&Delete Search"), "deleteSidebarSearch:");

    QMenu* window = newMenu(tr("&Window"), QStringLiteral("window"));
    add(window, tr("&Minimize"), "performMiniaturize:", QKeySequence(QStringLiteral("Ctrl+M")));
    add(window, tr("&Zoom"), "performZoom:");

    QMenu* help = newMenu(tr("&Help"), QStringLiteral("help"));
    add(help, tr("Quillet &User's Guide"), "openUsersGuide:");
    add(help, tr("&Frequently Asked Questions"), "openFAQs:");
    add(help, tr("Screencast &Tutorials"), "openScreencastTutorials:");
    add(help, tr("&Release Notes"), "openReleaseNotes:");
    add(help, tr("&Support Forums"), "openSupportForums:");
    help->addSeparator();
    add(help, tr("&Email the Maintainer"), "emailMaintainer:");
    // The delegate keeps a pointer to the Check for Updates item, which lives as long as the Help
    // menu.
    delegate.checkForUpdateMenuItem = add(help, tr("&Check for Updates…"), "checkForUpdates:");
    help->addSeparator();
    add(help, tr("&About Quillet"), "orderFrontStandardAboutPanel:");

    // This order is the left-to-right order of the menus in every bar that install or fill builds.
    // It is also the set the destructor deletes.
    m_menus = {file, edit, format, outline, tag, view, go, window, help};
    // Validation is installed once for each top-level menu, not once per bar, because every bar
    // shares these same menu objects.
    for (QMenu* menu : m_menus)
        platform::installMenuValidation(menu);
}

MainMenu::~MainMenu()
{
    // The menus have no QObject parent, so MainMenu deletes them itself. Deleting a menu also
    // deletes its actions and submenus, so pointers the delegate kept become invalid after this.
    qDeleteAll(m_menus);
}

MainMenu* MainMenu::shared()
{
    // Null until setShared; LaunchWindow checks for null before installing.
    return sharedMenu;
}

void MainMenu::setShared(MainMenu* menu)
{
    sharedMenu = menu;
}

void MainMenu::install(QMainWindow* window) const
{
    // QMainWindow::menuBar creates the window's bar on its first call, so this works on a window
    // that has no bar yet.
    fill(window->menuBar());
}

void MainMenu::fill(QMenuBar* bar) const
{
    // addMenu with a QMenu adds that menu's own action without taking ownership, so one menu can
    // appear in several bars. Calling fill twice on the same bar adds each menu twice.
    for (QMenu* menu : m_menus)
        bar->addMenu(menu);
}
