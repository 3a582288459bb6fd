// Quillet's process entry: the application object, the delegate's launch steps, and the
// command-line switches.
#include "platform/actions.h"
#include "platform/menus.h"
#include "quillet_config.h"
#include "shell/appdelegate.h"
#include "shell/bundleinfo.h"
#include "shell/mainmenu.h"
#include "shell/documentsession.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QSettings>
#include <QTimer>
#include <QTextStream>
#include <cstring>

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();

    // Printing the menus needs no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--print-menus") == 0 && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QCoreApplication::setApplicationName(QStringLiteral("Quillet"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quillet"));
    QCoreApplication::setApplicationVersion(BundleInfo::main().shortVersion);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quillet: plain-text outlines and to-do lists"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption printMenus(QStringLiteral("print-menus"),
                                        QStringLiteral("Print the main menu as Markdown and exit."));
    const QCommandLineOption quitAfterLaunch(QStringLiteral("quit-after-launch"),
                                             QStringLiteral("Quit once the first window is shown, printing the time it took."));
    const QCommandLineOption saveAfterLaunch(QStringLiteral("save-after-launch"),
                                             QStringLiteral("With --quit-after-launch: save the front document in place first, printing the time it took."));
    parser.addOption(printMenus);
    parser.addOption(quitAfterLaunch);
    parser.addOption(saveAfterLaunch);
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Outline files to open."), QStringLiteral("[FILE...]"));

    // Help and the version print and exit before any window system is needed. A command line
    // that does not parse here may hold the window system's own options (-platform, -display),
    // which only the application object below takes out: it is judged after them.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (parser.parse(arguments)
        && (parser.isSet(help) || parser.isSet(version) || parser.isSet(QStringLiteral("help-all")))) {
        QCoreApplication core(argc, argv);
        parser.process(core); // prints, then exits
    }

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLET_ID_PREFIX ".Quillet"));
    parser.process(app);

    QuilletAppDelegate delegate;
    platform::setApplicationDelegate(&delegate);
    delegate.applicationWillFinishLaunching();
    MainMenu menu(delegate);
    MainMenu::setShared(&menu);
    delegate.applicationDidFinishLaunching();

    if (parser.isSet(printMenus)) {
        QMenuBar bar;
        menu.fill(&bar);
        QTextStream out(stdout);
        platform::toMarkdown(&bar, out);
        return 0;
    }

    // The documents: the files named, else the last session's windows, else an untitled one.
    QSettings settings;
    DocumentSession documents(&settings);
    documents.publishOnSessionBus();
    delegate.documents = &documents;
    const auto shown = documents.start(parser.positionalArguments());
    if (parser.isSet(quitAfterLaunch)) {
        documents.afterFirstScreen([&] {
            QTextStream out(stdout);
            out << "first window shown after " << sinceStart.elapsed() << " ms\n";
            if (parser.isSet(saveAfterLaunch))
                out << documents.saveFrontDocumentTimed() << "\n";
            QCoreApplication::quit();
        });
    } else if (shown.empty()) {
        return 1; // nothing could be opened; the document layer has said why
    } else {
        documents.warmUpWhenIdle();
    }
    const int status = app.exec();
    delegate.documents = nullptr;
    return status;
}
