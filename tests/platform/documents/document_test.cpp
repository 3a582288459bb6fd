// Documents on real files: change count, open, save, autosave in place and revert.
#include "fakes.h"

#include <QFileInfo>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

using namespace platform;

namespace {

// The same type string is passed to every open, saveTo and revertToContentsOfFile call in these
// tests.
const QString type = QStringLiteral("test.text");

// Sets the file's modification time `seconds` after the document's date.
void touchAfter(const QString& path, const Document& document, double seconds)
{
    // Example: a document date of 1,000,500 ms plus 2 seconds gives 1,002,500 ms, which becomes
    // tv_sec 1002 and tv_usec 500000 for both the access and modification times.
    const qint64 ms = document.fileModificationDate().toMSecsSinceEpoch() + qint64(seconds * 1000);
    struct timeval times[2];
    times[0].tv_sec = times[1].tv_sec = ms / 1000;
    times[0].tv_usec = times[1].tv_usec = (ms % 1000) * 1000;
    ::utimes(QFile::encodeName(path).constData(), times);
}

TEST(DocumentChangeCount, FollowsEachChangeType)
{
    using C = DocumentChange;
    // Each row applies its changes in order to a fresh document. Done then Undone is no longer
    // edited but still unautosaved. Autosaved clears only the unautosaved flag. Cleared and
    // ReadOtherContents reset both flags, and Discardable counts like Done.
    const struct {
        std::vector<C> changes;
        bool edited;
        bool unautosaved;
    } cases[] = {
        {{C::Done}, true, true},
        {{C::Done, C::Undone}, false, true}, // back where it was, but not yet autosaved
        {{C::Done, C::Undone, C::Redone}, true, true},
        {{C::Done, C::Autosaved}, true, false},
        {{C::Done, C::Done, C::Cleared}, false, false},
        {{C::Discardable}, true, true},
        {{C::Done, C::ReadOtherContents}, false, false},
    };
    for (const auto& c : cases) {
        BytesDocument document;
        for (C change : c.changes)
            document.updateChangeCount(change);
        // The number of changes identifies the failing row, though rows with the same number of
        // changes share a label.
        EXPECT_EQ(document.isDocumentEdited(), c.edited) << c.changes.size();
        EXPECT_EQ(document.hasUnautosavedChanges(), c.unautosaved) << c.changes.size();
    }
}

class DocumentTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // QTemporaryDir gives each test its own directory and deletes it when the fixture is
    // destroyed.
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
};

TEST_F(DocumentTest, OpensEditsAndSavesInPlace)
{
    const QString file = path(QStringLiteral("a.txt"));
    // The "\r\n" checks that bytes are read back unchanged, with no line-ending conversion.
    writeAll(file, "one\r\ntwo");
    BytesDocument document;
    ASSERT_EQ(document.open(file, type), std::nullopt);
    EXPECT_EQ(document.contents, "one\r\ntwo");
    EXPECT_EQ(document.displayName(), QStringLiteral("a.txt"));
    // The stored date matches the file on disk, which is the date later conflict checks compare
    // against.
    EXPECT_EQ(document.fileModificationDate(), Document::modificationDateOnDisk(file));
    EXPECT_FALSE(document.isDocumentEdited());

    document.edit("three");
    // Autosaving a file-backed document writes in place, clears the edited flag and picks up the
    // file's new date.
    EXPECT_EQ(document.autosave(), std::nullopt);
    EXPECT_EQ(readAll(file), "three");
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_EQ(document.fileModificationDate(), Document::modificationDateOnDisk(file));
}

TEST_F(DocumentTest, AReadFailureNamesTheFileAndLeavesTheDocumentUntitled)
{
    const QString file = path(QStringLiteral("bad.txt"));
    writeAll(file, "BAD");
    BytesDocument document;
    // open returns nullopt on success, or an error text that must name the file. "BAD" content
    // makes the read fail.
    const std::optional<QString> error = document.open(file, type);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(file)) << error->toStdString();
    EXPECT_TRUE(document.filePath().isEmpty());
    EXPECT_NE(document.open(path(QStringLiteral("missing.txt")), type), std::nullopt);
}

TEST_F(DocumentTest, AutosaveNeverReplacesAFileAnotherProgramChanged)
{
    const QString file = path(QStringLiteral("a.txt"));
    writeAll(file, "mine");
    BytesDocument document;
    ASSERT_EQ(document.open(file, type), std::nullopt);
    writeAll(file, "theirs");
    // Moving the file's time 2 seconds past the document's date makes the file look changed by
    // another program.
    touchAfter(file, document, 2);
    document.edit("my edit");

    EXPECT_NE(document.autosave(), std::nullopt);
    EXPECT_EQ(readAll(file), "theirs");
    EXPECT_TRUE(document.isDocumentEdited()); // the edits wait, not lost
    EXPECT_EQ(document.contents, "my edit");

    // An explicit save replaces it.
    EXPECT_EQ(document.saveTo(file, type), std::nullopt);
    EXPECT_EQ(readAll(file), "my edit");
}

TEST_F(DocumentTest, TheAutosaveTimerSavesOnceQuietAndTellsAConflictOnce)
{
    const QString file = path(QStringLiteral("a.txt"));
    writeAll(file, "start");
    BytesDocument document;
    ASSERT_EQ(document.open(file, type), std::nullopt);
    document.setAutosaveDelay(10);
    document.edit("edited");
    // After a 100 ms wait, an autosave delay of 10 has let the timer run, with no explicit
    // autosave call.
    QTest::qWait(100);
    EXPECT_EQ(readAll(file), "edited");

    writeAll(file, "theirs");
    touchAfter(file, document, 2);
    document.edit("again");
    QTest::qWait(100);
    // Two more edits and waits give the timer more chances to hit the conflict, yet only one error
    // is shown in total.
    document.edit("and again");
    QTest::qWait(100);
    EXPECT_EQ(readAll(file), "theirs");
    EXPECT_EQ(dialogs.errors.size(), 1);
}

TEST_F(DocumentTest, AFileDeletedWhileOpenIsSavedAgain)
{
    const QString file = path(QStringLiteral("a.txt"));
    writeAll(file, "text");
    BytesDocument document;
    ASSERT_EQ(document.open(file, type), std::nullopt);
    QFile::remove(file);
    document.edit("still here");
    // A missing file does not count as changed on disk, so autosave writes it again.
    EXPECT_FALSE(document.fileChangedOnDisk());
    EXPECT_EQ(document.autosave(), std::nullopt);
    EXPECT_EQ(readAll(file), "still here");
}

TEST_F(DocumentTest, RevertReadsTheFileAgainAndAFailedRevertKeepsTheContents)
{
    const QString file = path(QStringLiteral("a.txt"));
    writeAll(file, "saved");
    BytesDocument document;
    ASSERT_EQ(document.open(file, type), std::nullopt);
    document.edit("unsaved");
    // Reverting rereads the file and clears the edited flag.
    ASSERT_EQ(document.revertToContentsOfFile(file, type), std::nullopt);
    EXPECT_EQ(document.contents, "saved");
    EXPECT_FALSE(document.isDocumentEdited());

    document.edit("unsaved");
    // The "BAD" prefix makes the reread fail, and the failed revert leaves both the contents and
    // the edited flag as they were.
    writeAll(file, "BAD bytes");
    EXPECT_NE(document.revertToContentsOfFile(file, type), std::nullopt);
    EXPECT_EQ(document.contents, "unsaved");
    EXPECT_TRUE(document.isDocumentEdited());
}

} // namespace
