#include "shell/mainmenu.h"

#include "platform/actions.h"
#include "shell/appdelegate.h"
#include "shell/updater.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>

namespace {
MainMenu* sharedMenu = nullptr;

QString tr(const char* text)
{
    return QCoreApplication::translate("MainMenu", text);
}

QMenu* newMenu(const QString& title, const QString& name)
{
    auto* menu = new QMenu(title);
    menu->setObjectName(name);
    return menu;
}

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
    add(edit, tr("&Redo"), "redo:", QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    edit->addSeparator();
    add(edit, tr("Cu&t"), "cut:", QKeySequence::Cut);
    add(edit, tr("&Copy"), "copy:", QKeySequence::Copy);
    add(edit, tr("&Paste"), "paste:", QKeySequence::Paste);
    add(edit, tr("&Delete"), "delete:");
    add(edit, tr("Select &All"), "selectAll:", QKeySequence::SelectAll);
    edit->addSeparator();
    add(edit, tr("Pr&eferences…"), "showPreferences:", QKeySequence(QStringLiteral("Ctrl+,")));

    QMenu* view = newMenu(tr("&View"), QStringLiteral("view"));
    QMenu* styleSheets = view->addMenu(tr("&Style Sheet"));
    styleSheets->setObjectName(QStringLiteral("styleSheets"));
    delegate.styleSheetsMenu = styleSheets;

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
    delegate.checkForUpdateMenuItem = add(help, tr("&Check for Updates…"), "checkForUpdates:");
    help->addSeparator();
    add(help, tr("&About Quillet"), "orderFrontStandardAboutPanel:");

    m_menus = {file, edit, view, window, help};
    for (QMenu* menu : m_menus)
        platform::installMenuValidation(menu);
}

MainMenu::~MainMenu()
{
    qDeleteAll(m_menus);
}

MainMenu* MainMenu::shared()
{
    return sharedMenu;
}

void MainMenu::setShared(MainMenu* menu)
{
    sharedMenu = menu;
}

void MainMenu::install(QMainWindow* window) const
{
    fill(window->menuBar());
}

void MainMenu::fill(QMenuBar* bar) const
{
    for (QMenu* menu : m_menus)
        bar->addMenu(menu);
}
