// Another program's writes to an open document's file, through the real file watch.
#include "outlinedocumenttest.h"

#include <QSignalSpy>
#include <QTest>

#include <sys/time.h>

namespace {

// The file's modification time moved `seconds` from now.
void setModificationTime(const QString& path, double seconds)
{
    // Splits the target time in milliseconds into whole seconds and microseconds, and sets both
    // the access and the modification time. For example, ms 1000500 gives tv_sec 1000 and tv_usec
    // 500000.
    const qint64 ms = QDateTime::currentMSecsSinceEpoch() + qint64(seconds * 1000);
    struct timeval times[2];
    times[0].tv_sec = times[1].tv_sec = ms / 1000;
    times[0].tv_usec = times[1].tv_usec = (ms % 1000) * 1000;
    ::utimes(QFile::encodeName(path).constData(), times);
}

TEST_F(OutlineDocumentTest, AnOutsideWriteReloadsOnceTheFileIsQuiet)
{
    const QString file = write(QStringLiteral("a.txt"), "mine\n");
    auto document = open(file);
    // Dates the file ten seconds in the past and records that date in the document, so the outside
    // write that follows is clearly newer than what the document read.
    setModificationTime(file, -10); // our read is old
    document->setFileModificationDate(platform::Document::modificationDateOnDisk(file));
    QTest::qWait(100);

    write(QStringLiteral("a.txt"), "theirs\n");
    // Checked at once after the write: the reload waits until the file has stopped changing, so
    // the old text must still be there.
    EXPECT_EQ(document->outline().serialize(), QStringLiteral("mine\n")); // not before the quiet time
    EXPECT_TRUE(QTest::qWaitFor([&] { return document->outline().serialize() == QStringLiteral("theirs\n"); }, 5000));
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(document->isReverting());
    // After the reload, the recorded date matches the disk, so the same write is not taken for a
    // change again.
    EXPECT_EQ(document->fileModificationDate(), platform::Document::modificationDateOnDisk(file));
}

// The reloaded outline's most common tags are read for its first query, once it is idle.
TEST_F(OutlineDocumentTest, AReloadReadsAheadForTheFirstQuery)
{
    const QString file = write(QStringLiteral("a.txt"), "mine\n");
    auto document = open(file);
    setModificationTime(file, -10);
    document->setFileModificationDate(platform::Document::modificationDateOnDisk(file));
    QTest::qWait(100);

    QByteArray lines;
    // Makes 200 lines whose days cycle from 10 to 29, all under the one tag name "due", so the
    // only tag the read-ahead can find is "due".
    for (int i = 0; i < 200; ++i)
        lines += "- task @due(2026-12-" + QByteArray::number(10 + i % 20) + ")\n";
    write(QStringLiteral("a.txt"), lines);
    ASSERT_TRUE(QTest::qWaitFor([&] { return document->outline().serialize().value_or(QString()).startsWith(QStringLiteral("- task")); }, 5000));
    // Reads the script outline's row tag names. They are empty right after the reload and are
    // filled in only later, when the outline is idle.
    const ScriptValue readTags = context().evaluate(QStringLiteral("(o) => o._rows.tagNames.join(' ')"));
    EXPECT_EQ(readTags.call({document->outline().jsOutline()}).toString(), QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return readTags.call({document->outline().jsOutline()}).toString() == QStringLiteral("due"); }, 5000));
}

TEST_F(OutlineDocumentTest, AnOutsideWriteNeverReplacesUnsavedEditsNorDoesAutosaveReplaceIt)
{
    const QString file = write(QStringLiteral("a.txt"), "mine\n");
    auto document = open(file);
    setModificationTime(file, -10);
    document->setFileModificationDate(platform::Document::modificationDateOnDisk(file));
    // The edit comes before the outside write, so the document is already unsaved when the change
    // arrives.
    appendItem(document->outline(), QStringLiteral("my edit"));

    write(QStringLiteral("a.txt"), "theirs\n");
    QTest::qWait(1500);
    EXPECT_EQ(document->outline().serialize(), QStringLiteral("mine\nmy edit\n"));
    // The autosave reports an error instead of writing over the newer file, which keeps the other
    // program's text on disk.
    EXPECT_NE(document->autosave(), std::nullopt);
    EXPECT_EQ(read(file), "theirs\n");
    EXPECT_TRUE(document->isDocumentEdited());
}

TEST_F(OutlineDocumentTest, OurOwnSaveIsNotTakenForAnOutsideChange)
{
    const QString file = write(QStringLiteral("a.txt"), "a\n");
    auto document = open(file);
    appendItem(document->outline(), QStringLiteral("b"));
    // This save changes the file's date on disk. The spy then shows that the watch did not reload
    // the document, since a reload would emit a change-count change.
    ASSERT_EQ(document->autosave(), std::nullopt);
    QSignalSpy changes(document.get(), &platform::Document::changeCountChanged);
    QTest::qWait(1500);
    EXPECT_EQ(changes.count(), 0); // a reload would clear the change count again
    EXPECT_FALSE(document->isRecheckScheduled());
}

TEST_F(OutlineDocumentTest, TheCheckStopsWhenTheFileIsNotNewerAndWaitsWhileItIsBeingWritten)
{
    const QString file = write(QStringLiteral("a.txt"), "mine\n");
    auto document = open(file);
    const QDateTime ours = document->fileModificationDate();

    // The file is sixty seconds older than the document's date, so the check stops at once without
    // scheduling a recheck.
    setModificationTime(file, -60); // older than the document's date
    document->manualRefreshDocumentFromDisk();
    EXPECT_FALSE(document->isRecheckScheduled());
    EXPECT_EQ(document->outline().serialize(), QStringLiteral("mine\n"));

    // The document's date is moved back sixty seconds and the file is written now. The file is
    // then newer but has only just been written, so a recheck is scheduled, and the reload happens
    // once the file is quiet.
    document->setFileModificationDate(ours.addSecs(-60));
    write(QStringLiteral("a.txt"), "theirs\n"); // written just now
    document->manualRefreshDocumentFromDisk();
    EXPECT_TRUE(document->isRecheckScheduled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return document->outline().serialize() == QStringLiteral("theirs\n"); }, 3000));
    EXPECT_FALSE(document->isRecheckScheduled());
}

TEST_F(OutlineDocumentTest, AFailedReloadIsShownAndAutosaveKeepsTheOtherProgramsFile)
{
    const QString file = write(QStringLiteral("a.txt"), "mine\n");
    auto document = open(file);
    setModificationTime(file, -10);
    document->setFileModificationDate(platform::Document::modificationDateOnDisk(file));

    // "not " is four bytes, so the byte that is not valid UTF-8 is at offset 4, which is the
    // position the error message must name.
    write(QStringLiteral("a.txt"), "not \xff utf-8\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.errors.isEmpty(); }, 5000));
    EXPECT_TRUE(dialogs.errors.first().contains(QStringLiteral("byte 4"))) << dialogs.errors.first().toStdString();
    EXPECT_EQ(document->outline().serialize(), QStringLiteral("mine\n"));
    EXPECT_FALSE(document->isReverting());

    appendItem(document->outline(), QStringLiteral("edit"));
    EXPECT_NE(document->autosave(), std::nullopt);
    EXPECT_EQ(read(file), "not \xff utf-8\n");
}

// Removing the file does not empty the outline. The next autosave writes the file again, with both
// lines in it.
TEST_F(OutlineDocumentTest, AFileDeletedWhileOpenIsWrittenAgainOnTheNextSave)
{
    const QString file = write(QStringLiteral("a.txt"), "a\n");
    auto document = open(file);
    QFile::remove(file);
    QTest::qWait(800);
    EXPECT_EQ(document->outline().serialize(), QStringLiteral("a\n"));
    appendItem(document->outline(), QStringLiteral("b"));
    ASSERT_EQ(document->autosave(), std::nullopt);
    EXPECT_EQ(read(file), "a\nb\n");
}

} // namespace
