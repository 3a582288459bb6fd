/*
 * Tests PathMonitor, which watches one file or folder and, when it changes, runs a callback on a
 * shared monitor queue rather than on the main thread. Beyond plain writes, the tests expect it to
 * follow a moved file and to reopen the path after an atomic replace, or after a delete and
 * re-create within its reopen attempts. They also expect it to go inert for good once it gives up,
 * or when the path never existed. The fixture supplies a scratch folder, one queue and a Calls
 * counter, and watch() builds and starts a monitor with a mask. pathForFileDescriptor is checked
 * for the current path of an open descriptor.
 */
#include "services/mainthread.h"
#include "services/pathmonitor.h"

#include "quillet_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include <sys/stat.h>

namespace {

constexpr int kTimeoutMs = 5000;

void writeFile(const QString& path, const QByteArray& data, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    // ASSERT in a void helper only returns from the helper; the test goes on and fails later on a
    // missing callback.
    ASSERT_TRUE(file.open(mode)) << qPrintable(path);
    ASSERT_EQ(file.write(data), data.size());
}

void append(const QString& path)
{
    writeFile(path, "more\n", QIODevice::Append);
}

// Counts callbacks, and remembers whether one ever ran on the main thread.
struct Calls {
    // Atomic because the callback runs on the monitor queue's thread while the test thread reads
    // these values.
    std::atomic<int> count{0};
    std::atomic<bool> onMainThread{false};
    std::thread::id mainThread = std::this_thread::get_id();

    PathMonitor::Callback callback()
    {
        // The callback holds this, so each Calls must outlive the monitors it is given; monitors
        // made in a test body are destroyed before the fixture's members.
        return [this] {
            if (std::this_thread::get_id() == mainThread)
                onMainThread = true;
            ++count;
        };
    }
    bool waitFor(int atLeast) const
    {
        // qWaitFor turns the event loop while it waits, so work posted to the main thread also
        // runs.
        return QTest::qWaitFor([&] { return count.load() >= atLeast; }, kTimeoutMs);
    }
};

class PathMonitorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return dir.filePath(name); }

    std::unique_ptr<PathMonitor> watch(const QString& filePath, Calls& calls, PathEvents mask = allPathEvents())
    {
        auto monitor = std::make_unique<PathMonitor>(QUrl::fromLocalFile(filePath), queue, calls.callback());
        monitor->startMonitoring(mask);
        return monitor;
    }

    static bool waitUntilWatching(const PathMonitor& monitor)
    {
        // For reopens that happen on the queue after an event, where the source comes back only
        // some time later.
        return QTest::qWaitFor([&] { return monitor.hasPathMonitorSource(); }, kTimeoutMs);
    }

    QTemporaryDir dir;
    std::shared_ptr<PathMonitorQueue> queue = PathMonitorQueue::create();
    Calls calls;
};

TEST_F(PathMonitorTest, WriteCallsBackOnTheMonitorQueue)
{
    const QString file = path("notes.txt");
    writeFile(file, "one\n");
    std::atomic<bool> hoppedToMain{false};
    PathMonitor monitor(QUrl::fromLocalFile(file), queue, [&] {
        calls.callback()();
        // Checks that work posted from the queue's callback reaches the main thread.
        postToMainThread([&] { hoppedToMain = std::this_thread::get_id() == calls.mainThread; });
    });
    monitor.startMonitoring();
    EXPECT_TRUE(monitor.hasPathMonitorSource());
    EXPECT_GE(monitor.monitoredFileDescriptor().value_or(-1), 0);

    append(file);
    ASSERT_TRUE(calls.waitFor(1));
    EXPECT_FALSE(calls.onMainThread);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hoppedToMain.load(); }, kTimeoutMs));
    EXPECT_EQ(monitor.url(), QUrl::fromLocalFile(file));
    EXPECT_EQ(queue->label(), QStringLiteral(QUILLET_ID_PREFIX ".pathmonitor"));
}

TEST_F(PathMonitorTest, FollowsTheFileWhenItIsMoved)
{
    const QString before = path("before.txt");
    const QString after = path("after.txt");
    writeFile(before, "one\n");
    auto monitor = watch(before, calls);

    ASSERT_TRUE(QFile::rename(before, after));
    ASSERT_TRUE(calls.waitFor(1));
    // The URL is awaited on its own, since the callback may run before the monitor has taken the
    // new path.
    EXPECT_TRUE(QTest::qWaitFor([&] { return monitor->url() == QUrl::fromLocalFile(after); }, kTimeoutMs));

    // Counting from a snapshot makes the next wait pass only for an event after this point.
    const int seen = calls.count;
    append(after);
    EXPECT_TRUE(calls.waitFor(seen + 1));
    EXPECT_TRUE(monitor->hasPathMonitorSource());
}

// Another program saves by writing a new file and renaming it over ours.
TEST_F(PathMonitorTest, AtomicReplaceWatchesTheNewFile)
{
    const QString file = path("doc.txt");
    writeFile(file, "old\n");
    auto monitor = watch(file, calls);

    const QString temporary = path(".doc.txt.tmp");
    writeFile(temporary, "new\n");
    // std::rename replaces the existing target in one step, which QFile::rename refuses to do.
    ASSERT_EQ(std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(file).constData()), 0);

    ASSERT_TRUE(calls.waitFor(1));
    ASSERT_TRUE(waitUntilWatching(*monitor));
    EXPECT_EQ(monitor->url(), QUrl::fromLocalFile(file));
    struct stat watched, current;
    ASSERT_EQ(::fstat(monitor->monitoredFileDescriptor().value_or(-1), &watched), 0);
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &current), 0);
    // The same inode proves the monitor reopened the new file instead of keeping the replaced
    // file's descriptor.
    EXPECT_EQ(watched.st_ino, current.st_ino);

    const int seen = calls.count;
    append(file);
    EXPECT_TRUE(calls.waitFor(seen + 1));
}

// A writer that deletes the file and creates it again a moment later must not lose the monitor.
TEST_F(PathMonitorTest, DeleteThenCreateIsWatchedAgain)
{
    const QString file = path("config.txt");
    writeFile(file, "one\n");
    auto monitor = watch(file, calls);
    // 100 attempts 50 ms apart leave about 5 s for the file to come back.
    monitor->setReopenAttempts(100, std::chrono::milliseconds(50));

    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(calls.waitFor(1));
    // Nothing recorded and no source: the first reopen failed and another attempt is pending.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !monitor->monitoredFileDescriptor() && !monitor->hasPathMonitorSource(); }, kTimeoutMs));

    writeFile(file, "two\n");
    ASSERT_TRUE(waitUntilWatching(*monitor));
    const int seen = calls.count;
    append(file);
    EXPECT_TRUE(calls.waitFor(seen + 1));
}

TEST_F(PathMonitorTest, DeleteWithoutRecreationEndsInert)
{
    const QString file = path("gone.txt");
    writeFile(file, "one\n");
    auto monitor = watch(file, calls);
    // 3 attempts 10 ms apart make it give up well within the timeout.
    monitor->setReopenAttempts(3, std::chrono::milliseconds(10));

    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(calls.waitFor(1));
    // An empty descriptor means a reopen is pending; -1 is what the tests expect once the monitor
    // has given up, as for a path missing at the start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->monitoredFileDescriptor() == -1; }, kTimeoutMs));

    writeFile(file, "back\n");
    // Starting again after giving up does nothing, even though the file is back.
    monitor->startMonitoring();
    EXPECT_EQ(monitor->monitoredFileDescriptor(), -1);
    EXPECT_FALSE(monitor->hasPathMonitorSource());
}

TEST_F(PathMonitorTest, MissingPathIsInertForGood)
{
    const QString file = path("missing.txt");
    auto monitor = watch(file, calls);
    EXPECT_EQ(monitor->monitoredFileDescriptor(), -1);
    EXPECT_FALSE(monitor->hasPathMonitorSource());

    writeFile(file, "now here\n");
    monitor->startMonitoring();
    EXPECT_EQ(monitor->monitoredFileDescriptor(), -1);
    EXPECT_FALSE(monitor->hasPathMonitorSource());
    EXPECT_EQ(monitor->url(), QUrl::fromLocalFile(file));
}

TEST_F(PathMonitorTest, TrailingTildeFallsBackToTheShorterPath)
{
    const QString file = path("sheet.less");
    writeFile(file, "a {}\n");
    // The path with a trailing ~ does not exist, so the monitor watches and reports the path
    // without it.
    auto monitor = watch(file + QLatin1Char('~'), calls);
    ASSERT_TRUE(monitor->hasPathMonitorSource());
    EXPECT_EQ(monitor->url(), QUrl::fromLocalFile(file));
    append(file);
    EXPECT_TRUE(calls.waitFor(1));

    // A path that exists with its "~" is watched as it is.
    const QString backup = path("backup~");
    writeFile(backup, "b\n");
    Calls backupCalls;
    auto backupMonitor = watch(backup, backupCalls);
    EXPECT_EQ(backupMonitor->url(), QUrl::fromLocalFile(backup));
}

TEST_F(PathMonitorTest, FolderWithWriteMaskSeesEntriesAddedRemovedAndMoved)
{
    const QString folder = path("Scripts");
    ASSERT_TRUE(QDir().mkpath(folder));
    // With only the Write mask, a watched folder still reports entries added, moved and removed,
    // and a subfolder made.
    auto monitor = watch(folder, calls, PathEvent::Write);
    ASSERT_TRUE(monitor->hasPathMonitorSource());

    const QString entry = folder + QStringLiteral("/a.js");
    const QString moved = folder + QStringLiteral("/b.js");
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"add", [&] { writeFile(entry, "x\n"); }},
        {"move", [&] { ASSERT_TRUE(QFile::rename(entry, moved)); }},
        {"remove", [&] { ASSERT_TRUE(QFile::remove(moved)); }},
        {"add folder", [&] { ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("sub"))); }},
    };
    for (const auto& [name, change] : changes) {
        const int seen = calls.count;
        change();
        EXPECT_TRUE(calls.waitFor(seen + 1)) << name;
    }
    EXPECT_EQ(monitor->url(), QUrl::fromLocalFile(folder));
}

// Two monitors on one file share a kernel watch; releasing one must neither call it back nor
// silence the other.
TEST_F(PathMonitorTest, ReleasedMonitorNeverCallsBackAndLeavesOthersWatching)
{
    const QString file = path("shared.txt");
    writeFile(file, "one\n");
    Calls releasedCalls;
    auto released = watch(file, releasedCalls);
    auto kept = watch(file, calls);
    // Released before any change, so only the kept monitor may see the append.
    released.reset();

    append(file);
    ASSERT_TRUE(calls.waitFor(1));
    EXPECT_EQ(releasedCalls.count, 0);
}

TEST_F(PathMonitorTest, StopWithoutRestartIdlesAndCanStartAgain)
{
    const QString file = path("stop.txt");
    writeFile(file, "one\n");
    auto monitor = watch(file, calls, PathEvent::Write | PathEvent::Delete);

    monitor->stopMonitoring(PathMonitor::Restart::No);
    EXPECT_FALSE(monitor->hasPathMonitorSource());
    // Restart::No leaves restart() false, and the descriptor is closed some time after the call,
    // hence the wait.
    EXPECT_FALSE(monitor->restart());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor->monitoredFileDescriptor(); }, kTimeoutMs));

    monitor->startMonitoring(PathEvent::Write);
    ASSERT_TRUE(monitor->hasPathMonitorSource());
    // Starting again takes the new mask in place of Write | Delete.
    EXPECT_EQ(monitor->flags(), PathEvents(PathEvent::Write));
    append(file);
    EXPECT_TRUE(calls.waitFor(1));
}

// The names hold a non-ASCII letter and a space; the same descriptor answers its new path after a
// rename, nothing after the file is removed, and nothing for -1.
TEST(PathForFileDescriptor, AnswersTheCurrentPathOrNothing)
{
    QTemporaryDir dir;
    const QString before = dir.filePath(QStringLiteral("ä before.txt"));
    const QString after = dir.filePath(QStringLiteral("ä after.txt"));
    writeFile(before, "x");
    QFile file(before);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(pathForFileDescriptor(file.handle()), before);
    ASSERT_TRUE(QFile::rename(before, after));
    EXPECT_EQ(pathForFileDescriptor(file.handle()), after);
    ASSERT_TRUE(QFile::remove(after));
    EXPECT_EQ(pathForFileDescriptor(file.handle()), std::nullopt);
    EXPECT_EQ(pathForFileDescriptor(-1), std::nullopt);
}

} // namespace
