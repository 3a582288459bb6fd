#include "shell/userscriptcommands.h"

#include "services/debouncer.h"
#include "services/folders.h"
#include "services/mainthread.h"
#include "services/pathmonitor.h"
#include "vetch/outline/commands.h"
#include "vetch/vetchscriptcontext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcUserScripts, "quillet.userscripts")

// More than the tail shown: the end of a long standard error is all that is kept.
constexpr qsizetype kKeptErrorBytes = 64 * 1024;

UserScriptRun::ErrorPresenter& errorPresenter()
{
    static UserScriptRun::ErrorPresenter presenter;
    return presenter;
}

void presentError(const QString& title, const QString& message)
{
    if (errorPresenter()) {
        errorPresenter()(title, message);
        return;
    }
    // Not modal: the report waits beside the windows instead of stopping them.
    auto* box = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::Ok, QApplication::activeWindow());
    box->setTextFormat(Qt::PlainText); // a script's own words, never markup
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

QPointer<UserScriptCommands>& sharedCommands()
{
    static QPointer<UserScriptCommands> commands;
    return commands;
}

} // namespace

UserScriptCommands::UserScriptCommands(VetchScriptContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_reloadDebouncer(std::make_unique<Debouncer>(ReloadDelay, [this] { reload(); }))
{
}

UserScriptCommands::~UserScriptCommands()
{
    // The watch first: no callback runs once it is gone, and what it posted is dropped with this.
    m_folderMonitor.reset();
    m_reloadDebouncer.reset();
    for (Disposable& disposable : m_disposables)
        disposable.dispose();
}

void UserScriptCommands::startWatching()
{
    m_watching = true;
    const FolderLookup folder = urlForApplicationsScriptsDirectory(CreateFolder::Yes);
    if (!folder.ok()) {
        qCWarning(lcUserScripts).noquote() << QStringLiteral("The scripts folder is not watched: %1").arg(folder.error);
        return;
    }
    watchFolder(folder.path);
}

void UserScriptCommands::watchFolder(const QString& path)
{
    m_folderMonitor.reset();
    // Entries added, removed and moved are writes of the folder; a file made executable is an
    // attribute change of one of its entries; a folder deleted leads to a reload that makes it
    // again, and watches the new one.
    m_folderMonitor = std::make_unique<PathMonitor>(QUrl::fromLocalFile(path), PathMonitorQueue::create(),
                                                    [this] { postToMainThread(this, [this] { m_reloadDebouncer->call(); }); });
    m_folderMonitor->startMonitoring(PathEvent::Write | PathEvent::Attrib | PathEvent::Delete);
}

void UserScriptCommands::reload()
{
    for (Disposable& disposable : m_disposables)
        disposable.dispose();
    m_disposables.clear();
    m_registrations.clear();

    const FolderLookup folder = urlForApplicationsScriptsDirectory(CreateFolder::Yes);
    if (m_watching && folder.ok() && (!m_folderMonitor || !m_folderMonitor->isWatching(folder.path)))
        watchFolder(folder.path);
    const QDir dir(folder.path);
    if (folder.ok() && dir.exists()) {
        // Name order, so the commands are listed the same way whatever the file system answers.
        // Two files of one command name both register; the registry runs both when it is chosen.
        const QStringList names =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : names) {
            const QString path = dir.filePath(name);
            if (!isRunnable(path))
                continue;
            const QString command = commandName(name);
            m_disposables.append(Commands::add(m_context, Target, command, [path] { UserScriptRun::start(path); }, displayName(name)));
            m_registrations.append({command, path});
        }
    }
    emit didReload();
}

QString UserScriptCommands::commandName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return CommandPrefix + (dot > 0 && dot < fileName.size() - 1 ? fileName.left(dot) : fileName);
}

QString UserScriptCommands::displayName(const QString& fileName)
{
    // The palette reads "Group: Title" and ends the title at a further colon: a colon of the
    // file's name is shown as the ratio sign, which looks the same.
    return CommandPrefix + commandName(fileName).mid(CommandPrefix.size()).replace(QLatin1Char(':'), QChar(0x2236));
}

bool UserScriptCommands::isRunnable(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info;
    return ::stat(encoded.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::access(encoded.constData(), X_OK) == 0;
}

UserScriptRun::UserScriptRun(const QString& path)
    : QObject(QCoreApplication::instance())
    , m_path(path)
{
}

UserScriptRun* UserScriptRun::start(const QString& path)
{
    if (!UserScriptCommands::isRunnable(path)) {
        qCInfo(lcUserScripts).noquote() << QStringLiteral("%1 is no longer a runnable script").arg(QDir::toNativeSeparators(path));
        return nullptr;
    }
    auto* run = new UserScriptRun(path);
    auto* process = new QProcess(run);
    process->setProgram(path); // run directly: no shell reads the name
    process->setArguments({});
    process->setWorkingDirectory(QDir::homePath());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    connect(process, &QProcess::readyReadStandardError, run, [run, process] {
        run->m_standardError += process->readAllStandardError();
        if (run->m_standardError.size() > kKeptErrorBytes)
            run->m_standardError = run->m_standardError.right(kKeptErrorBytes);
    });
    // A start that fails sends errorOccurred alone; a crash sends it before finished, which
    // reports it.
    connect(process, &QProcess::errorOccurred, run, [run, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            run->fail(tr("It could not be started: %1.").arg(process->errorString()));
    });
    connect(process, &QProcess::finished, run, [run, process](int exitCode, QProcess::ExitStatus status) {
        run->m_standardError += process->readAllStandardError();
        if (status == QProcess::CrashExit)
            run->fail(tr("It crashed."));
        else if (exitCode != 0)
            run->fail(tr("It ended with exit status %1.").arg(exitCode));
        else if (!run->m_done) {
            run->m_done = true;
            emit run->finished(false);
            run->deleteLater();
        }
    });
    process->start(QIODevice::ReadOnly);
    return run;
}

void UserScriptRun::fail(const QString& what)
{
    if (m_done)
        return;
    m_done = true;
    const QString name = QFileInfo(m_path).fileName();
    QString message = tr("The script “%1” failed. %2").arg(name, what);
    const QString tail = errorTail(m_standardError);
    if (!tail.isEmpty())
        message += QStringLiteral("\n\n") + tail;
    qCInfo(lcUserScripts).noquote() << message;
    presentError(UserScriptCommands::commandName(name), message);
    emit finished(true);
    deleteLater();
}

QString UserScriptRun::errorTail(const QByteArray& standardError)
{
    const QString text = QString::fromUtf8(standardError).trimmed();
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > ErrorTailLines)
        lines = lines.mid(lines.size() - ErrorTailLines);
    QString tail = lines.join(QLatin1Char('\n'));
    if (tail.size() > ErrorTailCharacters)
        tail = QStringLiteral("…") + tail.right(ErrorTailCharacters - 1);
    return tail;
}

void UserScriptRun::setErrorPresenter(ErrorPresenter presenter)
{
    errorPresenter() = std::move(presenter);
}

namespace ScriptCommands {

void initScriptCommands()
{
    if (sharedCommands())
        return;
    sharedCommands() = new UserScriptCommands(*VetchOutline::sharedContext(), QCoreApplication::instance());
    sharedCommands()->startWatching();
    sharedCommands()->reload();
}

void reloadScriptCommands()
{
    if (sharedCommands())
        sharedCommands()->reload();
}

UserScriptCommands* shared()
{
    return sharedCommands();
}

} // namespace ScriptCommands
