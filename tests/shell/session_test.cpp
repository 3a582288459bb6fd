// Start-up: the files named, else the last session's windows, else an untitled document.
#include "documents/outlinedocument.h"
#include "documents/outlineeditorwindowcontroller.h"
#include "outlineeditor/outlineeditortype.h"
#include "platform/documents/documentdialogs.h"
#include "services/defaultskeys.h"
#include "services/userdefaults.h"
#include "shell/documentsession.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include <QFile>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Records every error message and answers each question without showing anything: never save, no
// files, no save location, and always confirm revert and overwrite.
class Dialogs : public platform::DocumentDialogs {
public:
    QStringList errors;
    void presentError(platform::Document*, const QString& message) override { errors.append(message); }
    SaveAnswer askToSaveChanges(platform::Document*) override { return SaveAnswer::DontSave; }
    QStringList chooseFilesToOpen() override { return {}; }
    QString chooseSaveLocation(platform::Document*) override { return {}; }
    bool confirmRevert(platform::Document*) override { return true; }
    bool confirmOverwriteChangedFile(platform::Document*) override { return true; }
};

class SessionTest : public ::testing::Test {
protected:
    // The shared script context is made only by the first test that finds none; the dialogs are
    // installed so document errors land in errors.
    void SetUp() override
    {
        if (!VetchOutline::hasSharedContext())
            VetchOutline::setSharedContext(new VetchScriptContext(resourcePath(QStringLiteral("vetcheditor"), QStringLiteral("js"))));
        platform::setDocumentDialogs(&dialogs);
    }
    // Unset before the fixture's dialogs member is destroyed.
    void TearDown() override { platform::setDocumentDialogs(nullptr); }
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The full path, as session.start expects.
        return file.fileName();
    }
    static QString text(OutlineEditorWindowController* controller)
    {
        return qobject_cast<OutlineDocument*>(controller->document())->textContents();
    }

    QTemporaryDir dir;
    // dir is declared first, so its path exists when the settings are made; each test starts with
    // no saved session, and DocumentSession stores its windows here.
    QSettings settings{dir.filePath(QStringLiteral("session.conf")), QSettings::IniFormat};
    Dialogs dialogs;
};

TEST_F(SessionTest, OpensTheFilesNamedThenRestoresThemAtTheNextLaunch)
{
    const QString a = write(QStringLiteral("a.txt"), "one\n\ttwo\nthree\n");
    const QString b = write(QStringLiteral("b.txt"), "two\n");
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    {
        DocumentSession session(&settings);
        // The missing path is reported through presentError and skipped, so three paths give two
        // windows.
        const auto shown = session.start({a, missing, b});
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(text(shown[0]), QStringLiteral("one\n\ttwo\nthree\n"));
        EXPECT_EQ(text(shown[1]), QStringLiteral("two\n"));
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("missing.txt"))) << dialogs.errors[0].toStdString();
        // Two windows on a.txt, each with a view of its own.
        OutlineEditorWindowController* second = shown[0]->openWindow(false);
        ASSERT_TRUE(second);
        // Hoisting the first top item (the line "one") in the second window only, and filtering in
        // the first window only, lets the restore show that each window keeps its own view state.
        second->outlineEditor()->setHoistedItem(second->outlineEditor()->outline().root().children().at(0));
        shown[0]->outlineEditor()->setItemPathFilter(QStringLiteral("three"));
        // Terminating writes the session into settings; the restore below depends on it.
        ASSERT_TRUE(session.terminate());
    }
    DocumentSession session(&settings);
    // No files named, so the last session's windows come back, in the order they were saved.
    const auto shown = session.start({});
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0]->document(), shown[1]->document());
    EXPECT_EQ(shown[0]->document()->filePath(), a);
    EXPECT_EQ(shown[2]->document()->filePath(), b);
    EXPECT_EQ(shown[0]->outlineEditor()->itemPathFilter(), QStringLiteral("three"));
    EXPECT_EQ(shown[1]->outlineEditor()->itemPathFilter(), QString());
    EXPECT_EQ(shown[1]->outlineEditor()->hoistedItem()->plainText(), QStringLiteral("one"));
    ASSERT_TRUE(session.terminate());
}

// Once the window is on screen and the application idle, the columns of the tags most lines
// carry are read for the first query, in turns between which events are handled.
TEST_F(SessionTest, ReadsAheadForTheFirstQueryWhenIdle)
{
    QByteArray lines;
    // Every line carries a due tag and every odd-numbered line also a done tag, so both are tags
    // most lines carry.
    for (int i = 0; i < 3000; ++i)
        lines += "- task " + QByteArray::number(i) + " @due(2026-12-" + QByteArray::number(10 + i % 20) + ")" + (i % 2 ? " @done" : "") + "\n";
    DocumentSession session(&settings);
    const auto shown = session.start({write(QStringLiteral("tagged.txt"), lines)});
    ASSERT_EQ(shown.size(), 1u);
    // Reads the script outline's internal list of tag names read so far.
    const ScriptValue readTags = VetchOutline::sharedContext()->evaluate(QStringLiteral("(o) => o._rows.tagNames.join(' ')"));
    const ScriptValue outline = qobject_cast<OutlineDocument*>(shown[0]->document())->outline().jsOutline();
    // Right after start nothing has been read ahead yet.
    EXPECT_EQ(readTags.call({outline}).toString(), QString());
    // qWaitFor runs the event loop for up to 5000 ms, giving the idle read-ahead its turns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readTags.call({outline}).toString() == QStringLiteral("due done"); }, 5000))
        << readTags.call({outline}).toString().toStdString();
    ASSERT_TRUE(session.terminate());
}

TEST_F(SessionTest, WithNothingToRestoreAnUntitledDocumentWithTheWelcomeTextWhileItIsOn)
{
    QFile welcome(resourcePath(QStringLiteral("Welcome"), QStringLiteral("txt")));
    ASSERT_TRUE(welcome.open(QIODevice::ReadOnly));
    const QString welcomeText = QString::fromUtf8(welcome.readAll());
    for (const bool on : {true, false}) {
        // userDefaults() is the process-wide store, so the value is removed again once the loop
        // ends.
        userDefaults().setBool(on, DefaultsKeys::ShowWelcomeText);
        DocumentSession session(&settings);
        const auto shown = session.start({});
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0]->document()->filePath().isEmpty());
        EXPECT_EQ(text(shown[0]), on ? welcomeText : QString()) << on;
        ASSERT_TRUE(session.terminate());
        EXPECT_FALSE(settings.contains(DocumentSession::OpenWindowsKey)); // untitled: nothing to restore
    }
    userDefaults().removeObject(DefaultsKeys::ShowWelcomeText);
}

} // namespace
