// The user-script commands through the real scripts folder, its file watch and real processes:
// which files are offered and under what name, the commands following the folder, and what a
// run that fails shows.
#include "expectreports.h"
#include "shelltest.h"
#include "services/folders.h"
#include "shell/userscriptcommands.h"
#include "vetch/outline/commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using ShellTest::context;

// Upper bound for every wait on a reload, a finished run or a run's marks; a wait that runs out
// fails its expectation instead of hanging the test.
constexpr int kTimeoutMs = 5000;
// Long enough for a second run, or a second report, to have shown itself.
constexpr int kSettleMs = 300;

// Owner read and write only, with no execute bit, so a file written with it is not offered as a
// command.
constexpr QFile::Permissions kReadWrite = QFile::ReadOwner | QFile::WriteOwner;
// Adds the owner's execute bit. This is the default for script(), so a script is offered unless a
// test says otherwise.
constexpr QFile::Permissions kExecutable = kReadWrite | QFile::ExeOwner;

// Creates or truncates the file, writes the text, and sets the permissions only after closing. The
// checks are EXPECT rather than ASSERT, so the path is returned even when one fails.
QString writeFile(const QString& path, const QByteArray& text, QFile::Permissions permissions)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(text);
    file.close();
    EXPECT_TRUE(file.setPermissions(permissions));
    return path;
}

// One call of the error presenter, holding the title and message exactly as they were passed.
struct Report {
    QString title;
    QString message;
};

class UserScriptsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // CreateFolder::No only resolves the path. The folder is then emptied by removal and made
        // again, so every test starts with no scripts.
        folder = urlForApplicationsScriptsDirectory(CreateFolder::No).path;
        // The test main points the data folders at a scratch folder; never empty a real one.
        ASSERT_TRUE(folder.startsWith(QDir::tempPath() + QLatin1Char('/'))) << folder.toStdString();
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        // The presenter captures `this`, which is why TearDown clears it again before the fixture
        // is destroyed.
        UserScriptRun::setErrorPresenter([this](const QString& title, const QString& message) { reports.append({title, message}); });
    }
    void TearDown() override
    {
        // The commands go first, while the presenter still points at this fixture, and the
        // presenter is cleared only after that.
        commands.reset();
        UserScriptRun::setErrorPresenter({});
    }

    // Watching starts before the first reload, so the listing that reload reads already has the
    // watch behind it.
    void start()
    {
        commands = std::make_unique<UserScriptCommands>(context());
        commands->startWatching();
        commands->reload();
    }
    QString script(const QString& name, const QByteArray& text, QFile::Permissions permissions = kExecutable)
    {
        return writeFile(QDir(folder).filePath(name), text, permissions);
    }
    // The user-script commands the palette lists now.
    QStringList listed() const
    {
        QStringList names;
        // Every command of the target is returned; only those whose command string starts with the
        // prefix are kept, in the order they are returned.
        for (const Commands::Entry& entry : Commands::findCommands(context(), UserScriptCommands::Target)) {
            if (entry.command.startsWith(UserScriptCommands::CommandPrefix))
                names << entry.command;
        }
        return names;
    }
    // Waits for the reload that follows the folder events of what `act` does.
    void afterReload(const std::function<void()>& act)
    {
        // The spy is made before `act` runs, so a reload emitted at any point afterwards is
        // counted; wait() runs the event loop so the folder events can arrive.
        QSignalSpy reloads(commands.get(), &UserScriptCommands::didReload);
        act();
        EXPECT_TRUE(reloads.wait(kTimeoutMs)) << "no reload came";
    }

    QString folder;
    QTemporaryDir scratch; // where scripts leave their marks
    std::unique_ptr<UserScriptCommands> commands;
    QList<Report> reports;
};

TEST_F(UserScriptsTest, ExecutableFilesAreOfferedUnderTheirNameWithoutTheLastExtension)
{
    // Dropping only the last extension turns "Archive Done.sh" into "Archive Done" and
    // "report.final.sh" into "report.final", while "Weekly: review" has none and stays whole.
    script(QStringLiteral("Archive Done.sh"), "#!/bin/sh\n");
    script(QStringLiteral("report.final.sh"), "#!/bin/sh\n");
    script(QStringLiteral("Weekly: review"), "#!/bin/sh\n");
    // An executable dot-file is offered under its full name, leading dot included. The
    // non-executable files, the directory and the dangling link below are not offered.
    script(QStringLiteral(".hidden"), "#!/bin/sh\n");
    script(QStringLiteral("notes.txt"), "not a script\n", kReadWrite);
    script(QStringLiteral(".notes"), "not a script\n", kReadWrite);
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("folder.d")));
    QFile::link(QDir(folder).filePath(QStringLiteral("gone.sh")), QDir(folder).filePath(QStringLiteral("dangling")));
    start();
    // The names come out in code-point order, so ".hidden" comes first and upper-case "Archive"
    // and "Weekly" come before lower-case "report".
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("User Script: .hidden"), QStringLiteral("User Script: Archive Done"),
                                     QStringLiteral("User Script: Weekly: review"), QStringLiteral("User Script: report.final")}));
    // The palette ends a title at its colon: the name's own colon must not be one.
    for (const Commands::Entry& entry : Commands::findCommands(context(), UserScriptCommands::Target)) {
        if (entry.command == QLatin1String("User Script: Weekly: review")) {
            // The display name uses U+2236 RATIO in place of the name's colon, while the command
            // string keeps the real colon.
            EXPECT_EQ(entry.displayName, QString::fromUtf8("User Script: Weekly\u2236 review"));
        }
    }
}

TEST_F(UserScriptsTest, CommandsFollowTheFolderAsFilesComeGoAndBecomeExecutable)
{
    const QString kept = script(QStringLiteral("kept.sh"), "#!/bin/sh\n");
    const QString later = script(QStringLiteral("later.sh"), "#!/bin/sh\n", kReadWrite);
    start();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("User Script: kept")});

    // The extension is dropped whatever it is; the shebang line is what makes this file run as a
    // shell script.
    afterReload([&] { script(QStringLiteral("added.py"), "#!/bin/sh\n"); });
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("User Script: added"), QStringLiteral("User Script: kept")}));

    // chmod +x: no entry of the folder comes or goes, only an attribute changes.
    afterReload([&] { ASSERT_TRUE(QFile::setPermissions(later, kExecutable)); });
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("User Script: added"), QStringLiteral("User Script: kept"),
                                     QStringLiteral("User Script: later")}));

    // Losing the execute bit removes "kept" from the list, and deleting "added.py" in a second
    // reload removes "added", so only "later" remains.
    afterReload([&] { ASSERT_TRUE(QFile::setPermissions(kept, kReadWrite)); });
    afterReload([&] { ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("added.py")))); });
    EXPECT_EQ(listed(), QStringList{QStringLiteral("User Script: later")});
}

TEST_F(UserScriptsTest, AScriptsFolderDeletedIsMadeAndWatchedAgain)
{
    script(QStringLiteral("a.sh"), "#!/bin/sh\n");
    start();
    // Removing the watched folder itself must still bring a reload; the next check shows the
    // folder was made again.
    afterReload([&] { ASSERT_TRUE(QDir(folder).removeRecursively()); });
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // A file written into the recreated folder brings a reload, so the new folder is watched as
    // well.
    afterReload([&] { script(QStringLiteral("b.sh"), "#!/bin/sh\n"); });
    EXPECT_EQ(listed(), QStringList{QStringLiteral("User Script: b")});
}

TEST_F(UserScriptsTest, TwoScriptsOfOneNameBothRegisterAndBothRun)
{
    // The marks file sits in the scratch directory, outside the scripts folder, so the runs
    // writing to it cause no reload.
    const QString marks = scratch.filePath(QStringLiteral("ran"));
    for (const char* name : {"tidy.sh", "tidy.py"})
        script(QString::fromLatin1(name), QByteArray("#!/bin/sh\necho ") + name + " >> '" + QFile::encodeName(marks) + "'\n");
    start();
    // Both files map to one command name, and both are listed.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("User Script: tidy"), QStringLiteral("User Script: tidy")}));

    // Dispatching that single name runs both scripts.
    Commands::dispatch(context(), UserScriptCommands::Target, QStringLiteral("User Script: tidy"));
    const auto lines = [&] {
        QFile ran(marks);
        return ran.open(QIODevice::ReadOnly) ? ran.readAll().split('\n') : QList<QByteArray>();
    };
    // Two appended lines split into three parts: "tidy.sh\ntidy.py\n" gives the two names and a
    // trailing empty part.
    EXPECT_TRUE(QTest::qWaitFor([&] { return lines().size() == 3; }, kTimeoutMs));
    // Waits a while longer, so that a third run would show up as an extra line.
    QTest::qWait(kSettleMs);
    QList<QByteArray> ran = lines();
    // The two processes may finish in either order, so the lines are sorted first; the empty part
    // sorts first.
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (QList<QByteArray>{"", "tidy.py", "tidy.sh"}));
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(UserScriptsTest, ARunShowsItsFailureOnceWithTheTailOfItsStandardError)
{
    // Writes line1 through line30 to standard error.
    const QByteArray thirtyLines = "for i in $(seq 1 30); do echo line$i >&2; done\n";
    const struct Case {
        const char* name;
        QByteArray text;
        const char* shown; // nothing when the run succeeds
    } cases[] = {
        // Reads nothing from its input, is given no argument, and says something on both outputs.
        {"quiet.sh", "#!/bin/sh\nif read line; then exit 4; fi\n[ $# -eq 0 ] || exit 5\necho out; echo note >&2\n", nullptr},
        {"exits.sh", "#!/bin/sh\n" + thirtyLines + "exit 3\n", "It ended with exit status 3."},
        {"crashes.sh", "#!/bin/sh\necho dying >&2\nkill -SEGV $$\n", "It crashed."},
        {"no-interpreter", "echo no line tells how to run me\n", "It could not be started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        // The run is started directly from its path; this test never creates the commands.
        UserScriptRun* run = UserScriptRun::start(script(QString::fromLatin1(c.name), c.text));
        ASSERT_TRUE(run);
        QSignalSpy finished(run, &UserScriptRun::finished);
        ASSERT_TRUE(finished.wait(kTimeoutMs));
        // The flag that finished carries is true exactly for the cases that expect a report.
        EXPECT_EQ(finished.at(0).at(0).toBool(), c.shown != nullptr);
        // Gives a second report time to arrive, so the size check below would catch one.
        QTest::qWait(kSettleMs);
        if (!c.shown) {
            EXPECT_TRUE(reports.isEmpty());
            continue;
        }
        ASSERT_EQ(reports.size(), 1);
        // The title is the command name made from the file name, e.g. "exits.sh" gives "User
        // Script: exits".
        EXPECT_EQ(reports[0].title, UserScriptCommands::commandName(QString::fromLatin1(c.name)));
        EXPECT_TRUE(reports[0].message.contains(QString::fromLatin1(c.shown))) << qPrintable(reports[0].message);
    }
    // The tail: the last twenty lines of the thirty.
    reports.clear();
    // exits.sh is still in the folder from the loop above; no settling wait follows, so the report
    // must have arrived by the time finished is emitted.
    UserScriptRun* run = UserScriptRun::start(QDir(folder).filePath(QStringLiteral("exits.sh")));
    QSignalSpy finished(run, &UserScriptRun::finished);
    ASSERT_TRUE(finished.wait(kTimeoutMs));
    ASSERT_EQ(reports.size(), 1);
    // A blank line separates the status sentence from the tail, and the tail starts at line11,
    // since 30 − 20 + 1 = 11.
    EXPECT_TRUE(reports[0].message.contains(QStringLiteral("\n\nline11\n"))) << qPrintable(reports[0].message);
    EXPECT_TRUE(reports[0].message.endsWith(QStringLiteral("\nline30"))) << qPrintable(reports[0].message);
    // The check is for "line10\n" rather than "line1", because "line1" is a prefix of line11
    // through line19.
    EXPECT_FALSE(reports[0].message.contains(QStringLiteral("line10\n")));

    // A file deleted since the folder was read runs nothing and shows nothing.
    reports.clear();
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("quiet.sh"))));
    // For a missing file, start returns null and no run is made.
    EXPECT_EQ(UserScriptRun::start(QDir(folder).filePath(QStringLiteral("quiet.sh"))), nullptr);
    QTest::qWait(kSettleMs);
    EXPECT_TRUE(reports.isEmpty());
}

} // namespace
