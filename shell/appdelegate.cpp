/*
 * Launch runs in two phases. applicationWillFinishLaunching builds the shared script context and
 * hands the preferences to scripts, ending the program when the editor script cannot be used.
 * applicationDidFinishLaunching then runs version registration, script commands, configuration
 * outlines, style sheets and the update setup in that order. Menu actions forward to the document
 * session, the preferences window or the updater, and help and contact actions go through
 * openAddress. The subclass works out the update feed before calling the base launch, so the
 * update setup can pass it on.
 */
#include "shell/appdelegate.h"

#include "quillet_config.h"
#include "shell/bundleinfo.h"
#include "shell/configurationoutlinescontroller.h"
#include "services/defaultskeys.h"
#include "shell/desktopintegration.h"
#include "shell/documentsession.h"
#include "shell/preferenceswindowcontroller.h"
#include "shell/updater.h"
#include "shell/userscriptcommands.h"
#include "services/userdefaults.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

namespace {
// The message goes to stderr first so it is seen without a display; the dialog is skipped on the
// offscreen and minimal platforms, where nobody can answer it.
[[noreturn]] void stopLaunch(const QString& message)
{
    std::fprintf(stderr, "Quillet cannot start: %s\n", qPrintable(message));
    std::fflush(stderr);
    if (QGuiApplication::platformName() != QLatin1String("offscreen")
        && QGuiApplication::platformName() != QLatin1String("minimal"))
        QMessageBox::critical(nullptr, QStringLiteral("Quillet"), QStringLiteral("Quillet cannot start.\n\n") + message);
    std::exit(EXIT_FAILURE);
}
} // namespace

OutlineEditorAppDelegate::OutlineEditorAppDelegate(QObject* parent)
    : QObject(parent)
{
}

void OutlineEditorAppDelegate::applicationWillFinishLaunching()
{
    const QString path = resourcePath(QStringLiteral("vetcheditor"), QStringLiteral("js"));
    // An empty resource path becomes no path at all.
    auto* context = new VetchScriptContext(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
    // Nothing works without the editor script: stop here, not later at the first export.
    if (path.isEmpty())
        stopLaunch(QStringLiteral("the editor script resource \"vetcheditor.js\" is missing."));
    if (const auto error = context->loadError())
        stopLaunch(QStringLiteral("the editor script resource \"vetcheditor.js\" failed to load: %1").arg(error->toString()));
    // The context becomes the shared one only after it loaded without error.
    VetchOutline::setSharedContext(context);
    PreferencesWindowController::setupPreferencesStore();
}

void OutlineEditorAppDelegate::applicationDidFinishLaunching()
{
    appVersionSetup();
    ScriptCommands::initScriptCommands();
    ConfigurationOutlinesController::initConfigurationOutlines();
    styleSheetsSetup();
    checkForUpdatesSetup();
    // The New Tab item stays: every supported desktop has window tabs.
}

void OutlineEditorAppDelegate::appVersionSetup()
{
    const QString version = BundleInfo::main().bundleVersion;
    // The desktop is registered on the first launch (no stored version) and whenever the build
    // version differs; recording the version afterwards makes later launches of the same build
    // skip it.
    const QVariant last = userDefaults().object(DefaultsKeys::LastRunVersion);
    if (last.isValid() && last.toString() == version)
        return;
    DesktopIntegration::install(QCoreApplication::applicationFilePath());
    userDefaults().setObject(version, DefaultsKeys::LastRunVersion);
}

void OutlineEditorAppDelegate::checkForUpdatesSetup()
{
    // qFatal ends the program, so the code below can rely on the outlet.
    if (!checkForUpdateMenuItem)
        qFatal("The outlet checkForUpdateMenuItem is not connected");
    // The item is hidden while the updater is set up and shown again afterwards, also when no
    // shared updater exists.
    checkForUpdateMenuItem->setVisible(false);
    Updater* updater = Updater::shared();
    if (updater) {
        // updateFeedURL may hold nothing when the host did not parse; it is passed on as it is.
        updater->setFeedURL(updateFeedURL);
        updater->setAutomaticallyChecksForUpdates(true);
    }
    checkForUpdateMenuItem->setVisible(true);
}

void OutlineEditorAppDelegate::checkForUpdates(QObject* sender)
{
    Updater::shared()->checkForUpdates(sender);
}

void OutlineEditorAppDelegate::showPreferences(QObject*)
{
    PreferencesWindowController::showPreferences();
}

void OutlineEditorAppDelegate::emailMaintainer(QObject*)
{
    openAddress(QStringLiteral("mailto:" QUILLET_SUPPORT_MAIL));
}

void OutlineEditorAppDelegate::terminate(QObject*)
{
    // A false result from the session means the user cancelled; without a session the program
    // quits at once.
    if (documents && !documents->terminate())
        return;
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

void OutlineEditorAppDelegate::newDocument(QObject*)
{
    if (documents)
        documents->newDocument();
}

void OutlineEditorAppDelegate::newWindowForTab(QObject* sender)
{
    newDocument(sender);
}

void OutlineEditorAppDelegate::openDocument(QObject*)
{
    if (documents)
        documents->openDocuments();
}

void OutlineEditorAppDelegate::orderFrontStandardAboutPanel(QObject*)
{
    QMessageBox::about(QApplication::activeWindow(), tr("About Quillet"),
                       tr("<b>Quillet</b> %1<br>Plain-text outlines and to-do lists.").arg(BundleInfo::main().shortVersion));
}

void OutlineEditorAppDelegate::openAddress(const QString& address)
{
    // Text that fails strict parsing or has no scheme, such as a relative path, opens nothing.
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        QDesktopServices::openUrl(url);
}

std::optional<QUrl> QuilletAppDelegate::feedURL(const QString& updateHost, bool preview)
{
    const QString name = preview ? QStringLiteral("Quillet-Preview") : QStringLiteral("Quillet");
    // The parts are joined without a separator, so the host text must end with a slash; anything
    // but an https address with a host is refused.
    const QUrl url(updateHost + QStringLiteral("assets/app/") + name + QStringLiteral(".rss"), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

void QuilletAppDelegate::applicationDidFinishLaunching()
{
    // Set before the base launch so checkForUpdatesSetup hands this feed to the updater.
    updateFeedURL = feedURL(QStringLiteral(QUILLET_UPDATE_HOST), isPreview());
    OutlineEditorAppDelegate::applicationDidFinishLaunching();
}

void QuilletAppDelegate::openUsersGuide(QObject*)
{
    // Each help page is a relative path appended to the same help base.
    openAddress(QStringLiteral(QUILLET_HELP_BASE "guide/"));
}

void QuilletAppDelegate::openFAQs(QObject*)
{
    openAddress(QStringLiteral(QUILLET_HELP_BASE "faq/"));
}

void QuilletAppDelegate::openScreencastTutorials(QObject*)
{
    openAddress(QStringLiteral(QUILLET_HELP_BASE "tutorials/"));
}

void QuilletAppDelegate::openReleaseNotes(QObject*)
{
    openAddress(QStringLiteral(QUILLET_HELP_BASE "release-notes/"));
}

void QuilletAppDelegate::openSupportForums(QObject*)
{
    openAddress(QStringLiteral(QUILLET_HELP_BASE "forums/"));
}
