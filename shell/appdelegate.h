// The application delegates: start-up (the script context before anything else, then the
// launch steps in a fixed order), the help and contact actions, and the menu outlets.
#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <optional>

class DocumentSession;

class OutlineEditorAppDelegate : public QObject {
    Q_OBJECT
public:
    explicit OutlineEditorAppDelegate(QObject* parent = nullptr);

    // Outlets, wired by the main menu.
    QPointer<QAction> newTab;
    QPointer<QMenu> styleSheetsMenu;
    QPointer<QAction> checkForUpdateMenuItem;

    std::optional<QUrl> updateFeedURL;
    // The open documents; New, Open and Quit go there. None in tests that make none.
    QPointer<DocumentSession> documents;

    // Creates the shared script context from the editor script and hands the preferences to
    // the scripts. Stops the program with a message naming the resource when the editor
    // script is missing or fails to load.
    virtual void applicationWillFinishLaunching();
    virtual void applicationDidFinishLaunching();

    // The version check: a new build re-registers the application with the desktop.
    void appVersionSetup();
    void checkForUpdatesSetup();

    // The style sheets (appdelegatestylesheets.cpp). At launch, a "StyleSheets" folder that holds
    // no sheet receives the bundled "Light.less" (nothing there is ever replaced), and the menu is
    // filled.
    void styleSheetsSetup();
    void seedStyleSheetsFolder();
    // Fills the style-sheet menu from the folder each time it opens: one item per sheet, a
    // separator, then "Open StyleSheet Folder". Other menus are left alone.
    void menuNeedsUpdate(QMenu* menu);
    // Style-sheet items are enabled only while the main window is a document window, and the one
    // of its sheet is checked; every other item of the delegate is enabled.
    Q_INVOKABLE bool validateMenuItem(QAction* item);
    // The application's main window: the active window (a tab group's selected tab); nullptr
    // while none is active.
    static QWidget* mainWindow();

public slots:
    void showPreferences(QObject* sender);
    void emailMaintainer(QObject* sender);
    // Closes every document first (asking about unsaved ones); a cancel keeps Quillet running.
    void terminate(QObject* sender);
    void newDocument(QObject* sender);
    // With no document window in front, a new tab is a new document.
    void newWindowForTab(QObject* sender);
    void openDocument(QObject* sender);
    // The update item's action goes to the shared updater.
    void checkForUpdates(QObject* sender);
    void orderFrontStandardAboutPanel(QObject* sender);
    // Restyles the main document window with the sheet of the sender's item and records that
    // sheet as the default for new windows ("DefaultStyleSheetURL").
    void updateStyleSheetAction(QObject* sender);
    // Shows the "StyleSheets" folder (made when missing) in the file manager.
    void openStyleSheetsFolder(QObject* sender);

protected:
    static void openAddress(const QString& address);
};

class QuilletAppDelegate : public OutlineEditorAppDelegate {
    Q_OBJECT
public:
    using OutlineEditorAppDelegate::OutlineEditorAppDelegate;

    void applicationDidFinishLaunching() override;

    // The update feed: the update host, "assets/app/", the product name ("-Preview" for
    // preview builds) and ".rss". Nothing when the host does not parse.
    static std::optional<QUrl> feedURL(const QString& updateHost, bool preview);

public slots:
    void openUsersGuide(QObject* sender);
    void openFAQs(QObject* sender);
    void openScreencastTutorials(QObject* sender);
    void openReleaseNotes(QObject* sender);
    void openSupportForums(QObject* sender);
};
