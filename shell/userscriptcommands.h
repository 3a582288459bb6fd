// The user-script commands: every executable regular file of the user's scripts folder
// (~/.local/share/Quillet/Scripts) is a command of the script registry, "User Script: " and the
// file's name without its last extension, under the target "outlineEditor" (the command palette
// lists it). The folder is watched: a file added, removed, renamed or made executable (or no
// longer executable) adds or removes its command. Main thread only.
#pragma once

#include "vetch/disposable.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Debouncer;
class PathMonitor;
class VetchScriptContext;

class UserScriptCommands : public QObject {
    Q_OBJECT
public:
    static inline const QString Target = QStringLiteral("outlineEditor");
    static inline const QString CommandPrefix = QStringLiteral("User Script: ");
    static constexpr double ReloadDelay = 0.1; // seconds after the last event of the folder

    struct Registration {
        QString command; // "User Script: name"
        QString path;    // the file it runs
    };

    // Registers nothing yet; reload() and startWatching() do.
    explicit UserScriptCommands(VetchScriptContext& context, QObject* parent = nullptr);
    ~UserScriptCommands() override;

    // Watches the scripts folder (made when missing); each burst of events reloads 0.1 s after
    // its last one, and a folder deleted and made again is watched again at the next reload.
    // Nothing is watched when the folder cannot be found.
    void startWatching();
    // Ends every registration, then registers one command per executable regular file of the
    // folder, in name order. A name already registered by an earlier file is not registered
    // again (its file could never be run): the file is passed over with a warning.
    void reload();

    const QList<Registration>& registrations() const { return m_registrations; }

    // "report.final.sh" -> "User Script: report.final"; a leading dot is no extension.
    static QString commandName(const QString& fileName);
    // The palette's name of the command: commandName() with the name's colons shown as "∶".
    static QString displayName(const QString& fileName);
    // A regular file (a link to one counts) that this user may execute.
    static bool isRunnable(const QString& path);

signals:
    // After every reload.
    void didReload();

private:
    void watchFolder(const QString& path);

    VetchScriptContext& m_context;
    bool m_watching = false;
    QList<Registration> m_registrations;
    QList<Disposable> m_disposables;
    std::unique_ptr<Debouncer> m_reloadDebouncer;
    std::unique_ptr<PathMonitor> m_folderMonitor;
};

// Runs one user script: the file itself, with no shell, no arguments and its standard input at
// end of file, in the user's home folder; its standard output is dropped. A script that cannot be
// started, crashes or exits with a status other than 0 is reported once, with the last lines of
// its standard error, to the error presenter. Success shows nothing.
class UserScriptRun : public QObject {
    Q_OBJECT
public:
    static constexpr int ErrorTailLines = 20;
    static constexpr int ErrorTailCharacters = 2000;

    // Starts the file when it is still runnable (nothing happens for a file gone or no longer
    // executable since the folder was read); the run deletes itself when the script is done.
    // Answers the run, or nullptr when nothing was started.
    static UserScriptRun* start(const QString& path);

    // Shows a failed script's report: a message box by default; tests put a recorder here.
    using ErrorPresenter = std::function<void(const QString& title, const QString& message)>;
    static void setErrorPresenter(ErrorPresenter presenter); // empty: the message box again

    // The last lines of a standard error (at most ErrorTailLines lines and ErrorTailCharacters
    // characters), trimmed.
    static QString errorTail(const QByteArray& standardError);

signals:
    // When the script is done, after its failure was presented; `failed` for any failure.
    void finished(bool failed);

private:
    explicit UserScriptRun(const QString& path);
    void fail(const QString& what);

    QString m_path;
    QByteArray m_standardError; // its end only, see readStandardError
    bool m_done = false;
};

// The launch step: watch the scripts folder and register its commands in the shared script
// context, once. The commands live as long as the application object.
namespace ScriptCommands {
void initScriptCommands();
void reloadScriptCommands();
// The commands of the launch; nullptr before initScriptCommands().
UserScriptCommands* shared();
} // namespace ScriptCommands
