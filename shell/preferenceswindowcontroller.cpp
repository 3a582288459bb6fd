/*
 * Owns the preferences window through a single controller, created by the storyboard factory
 * registered when this file's statics are initialised. The controller builds its PreferencesView
 * on first use and shows it. At launch, setupPreferencesStore registers the default values and
 * places the defaults' script object on the script side's preferences object. The Scripts tab's
 * button leads to openScriptsFolder, which shows a directory panel on the scripts folder and opens
 * that folder in the file manager once the panel is accepted.
 */
#include "shell/preferenceswindowcontroller.h"

#include "platform/storyboard.h"
#include "platform/windows.h"
#include "services/defaultskeys.h"
#include "services/folders.h"
#include "shell/preferencesview.h"
#include "services/userdefaults.h"
#include "vetch/outline/vetchexport.h"
#include "vetch/vetchscriptcontext.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

namespace {
const QString StoryboardName = QStringLiteral("Preferences");
const QString ControllerIdentifier = QStringLiteral("Preferences Window Controller");

// The factory is registered during static initialisation. The flag carries nothing but its use in
// sharedController, which refers to it before asking the storyboard for the controller.
const bool registered = [] {
    platform::Storyboard::registerFactory(StoryboardName, ControllerIdentifier,
                                [] { return static_cast<QObject*>(new PreferencesWindowController); });
    return true;
}();
} // namespace

PreferencesWindowController::PreferencesWindowController(QObject* parent)
    : QObject(parent)
{
}

PreferencesWindowController::~PreferencesWindowController()
{
    delete m_window;
}

PreferencesWindowController& PreferencesWindowController::sharedController()
{
    (void)registered;
    // A function-local static: it is created on the first call only and never deleted, so the
    // window it owns lasts until exit.
    static PreferencesWindowController* controller =
        platform::Storyboard::instantiateOrDie<PreferencesWindowController>(StoryboardName, ControllerIdentifier);
    return *controller;
}

void PreferencesWindowController::showPreferences()
{
    sharedController().showWindow();
}

ScriptValue PreferencesWindowController::jsVetchPreferences()
{
    // Looked up once and cached for the rest of the process, so the shared script context must
    // exist on the first call.
    static const ScriptValue preferences = Vetch::member(*VetchOutline::sharedContext(), ScriptMember::preferences);
    return preferences;
}

void PreferencesWindowController::setupPreferencesStore()
{
    UserDefaults& defaults = userDefaults();
    defaults.registerDefaults(DefaultsKeys::registeredDefaults());
    jsVetchPreferences().setProperty(ScriptMember::nativePreferences,
                                     defaults.scriptObject(*VetchOutline::sharedContext()));
}

QWidget* PreferencesWindowController::window()
{
    if (!m_window) {
        // Built on first use. QPointer clears m_window if the window is destroyed elsewhere, and
        // the next call then builds a new one. The view has no parent, so the destructor deletes
        // it.
        m_window = new PreferencesView(userDefaults());
        connect(static_cast<PreferencesView*>(m_window.data()), &PreferencesView::openScriptsFolderRequested, this,
                [this] { openScriptsFolder(m_window); });
    }
    return m_window;
}

void PreferencesWindowController::showWindow()
{
    // Sizing and centring on the active window happen only when the window has just been built. A
    // window shown again keeps its size and place.
    const bool first = !m_window;
    QWidget* w = window();
    if (first) {
        w->adjustSize();
        platform::centerOnWindow(w, QApplication::activeWindow());
    }
    w->show();
    w->raise();
    w->activateWindow();
}

QString PreferencesWindowController::scriptFolderPanelPrompt()
{
    return QCoreApplication::translate("ScriptFolderPanel", "Select Script Folder", "button");
}

QString PreferencesWindowController::scriptFolderPanelMessage()
{
    // The message quotes the button's prompt and the application name. The finished string is
    // itself the translation source text, so a translation has to match it with those values
    // already filled in.
    const QString message = QStringLiteral("Please choose \"") + scriptFolderPanelPrompt() + QStringLiteral("\" to give ")
                            + QCoreApplication::applicationName()
                            + QStringLiteral(" permission to run enclosed scripts.");
    return QCoreApplication::translate("ScriptFolderPanel", message.toUtf8().constData(), "message");
}

void PreferencesWindowController::openScriptsFolder(QObject*)
{
    const FolderLookup lookup = urlForApplicationsScriptsDirectory(CreateFolder::Yes);
    // If the scripts folder cannot be found or created, nothing is shown.
    if (!lookup.ok())
        return;
    const QString path = lookup.path;
    // Modeless: the user confirms the folder, then it opens in the file manager.
    auto* panel = new QFileDialog(m_window, scriptFolderPanelMessage(), path);
    // The panel deletes itself when closed. On acceptance it opens the previously computed `path`
    // in the file manager through QDesktopServices.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setLabelText(QFileDialog::Accept, scriptFolderPanelPrompt());
    connect(panel, &QFileDialog::accepted, this, [path] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
    panel->show();
}
