/*
 * Tests RemindersStore's batch writes on a real folder: a save or removal that fails partway
 * leaves every file as it was, including ones the batch had already put in place; a failed batch
 * leaves nothing behind for the next one; removal moves files into a trash folder that restore
 * empties again; and saved files read back correctly in Python's icalendar package. Whole-store
 * snapshots of paths and contents are compared before and after each step.
 */
#include "reminderstest.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// A minimal reminder: only the uid, list and title are set, and the file name is the uid plus
// ".ics".
Reminder newReminder(const ReminderList& list, const QString& uid, const QString& title)
{
    Reminder r;
    r.uid = uid;
    r.fileName = uid + QStringLiteral(".ics");
    r.list = list;
    r.title = title;
    return r;
}

} // namespace

TEST_F(RemindersTest, AFailingBatchLeavesTheStoreAsItWasAndALaterBatchCommitsOnlyItself)
{
    const ReminderList list = makeList(QStringLiteral("home"));
    // saveReminders returns an error on failure and nothing on success, so a false result means
    // the write went through.
    ASSERT_FALSE(RemindersStore::saveReminders({newReminder(list, QStringLiteral("kept"), QStringLiteral("Kept"))}));
    // Reading the written file back gives the reminder as the store sees it, so saving it with a
    // new title rewrites an existing file rather than adding one.
    Reminder changed = Vdir::parseReminder(readFile(list.path + QStringLiteral("/kept.ics")), list, QStringLiteral("kept.ics")).value();
    changed.title = QStringLiteral("Changed");
    // Relative path to contents of every file in the store, such as "home/later.ics".
    const QMap<QString, QByteArray> before = snapshot();

    // Fails while renaming into place, after "new" and "kept" were already in place: a folder
    // stands where the third file goes.
    QDir(list.path).mkpath(QStringLiteral("blocked.ics/inside"));
    // Taken after the blocking folder exists, so the check after the failure expects that folder
    // still there and "new" and "kept" undone.
    const QMap<QString, QByteArray> blocked = snapshot();
    const std::optional<RemindersError> renameError = RemindersStore::saveReminders(
        {newReminder(list, QStringLiteral("new"), QStringLiteral("New")), changed, newReminder(list, QStringLiteral("blocked"), QStringLiteral("B"))});
    ASSERT_TRUE(renameError);
    // The error names the file the batch failed on.
    EXPECT_TRUE(renameError->path.endsWith(QStringLiteral("blocked.ics")));
    EXPECT_EQ(snapshot(), blocked);
    // Clears the blocker so the store is back to before for the next step.
    QDir(list.path + QStringLiteral("/blocked.ics")).removeRecursively();

    // Fails while staging: the second reminder's list is gone.
    ReminderList gone = list;
    // Its folder is never made, so staging the second reminder fails.
    gone.path = storeDir.path() + QStringLiteral("/gone");
    EXPECT_TRUE(RemindersStore::saveReminders({newReminder(list, QStringLiteral("new"), QStringLiteral("New")), newReminder(gone, QStringLiteral("x"), QStringLiteral("X"))}));
    // The first reminder, staged before the failure, did not reach the home folder either.
    EXPECT_EQ(snapshot(), before);

    // A later batch writes its own reminder and nothing the failed ones staged.
    ASSERT_FALSE(RemindersStore::saveReminders({newReminder(list, QStringLiteral("later"), QStringLiteral("Later"))}));
    QMap<QString, QByteArray> after = snapshot();
    EXPECT_TRUE(after.contains(QStringLiteral("home/later.ics")));
    // With later.ics taken out, the rest equals before: nothing from the two failed batches
    // surfaced with it.
    after.remove(QStringLiteral("home/later.ics"));
    EXPECT_EQ(after, before);

    EXPECT_FALSE(RemindersStore::saveReminders({})); // writes nothing
    // Still one file more than before: later.ics, and nothing else.
    EXPECT_EQ(snapshot().size(), before.size() + 1);
}

TEST_F(RemindersTest, RemovalMovesFilesIntoTheTrashWhollyOrNotAtAllAndRestoreBringsThemBack)
{
    const ReminderList list = makeList(QStringLiteral("home"));
    const Reminder a = newReminder(list, QStringLiteral("a"), QStringLiteral("A"));
    const Reminder b = newReminder(list, QStringLiteral("b"), QStringLiteral("B"));
    ASSERT_FALSE(RemindersStore::saveReminders({a, b}));
    // Kept to compare the trashed copy and the restored file with what was saved.
    const QByteArray aText = readFile(a.filePath());
    const QMap<QString, QByteArray> saved = snapshot();

    // The second one's file is gone: the first stays where it is.
    const Reminder missing = newReminder(list, QStringLiteral("missing"), QStringLiteral("M"));
    // a exists and missing does not, so the batch fails on the second file.
    const std::optional<RemindersError> error = RemindersStore::removeReminders({a, missing});
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->path.endsWith(QStringLiteral("missing.ics")));
    QMap<QString, QByteArray> now = snapshot();
    // a was not moved, though it came first in the batch.
    EXPECT_EQ(now, saved);

    ASSERT_FALSE(RemindersStore::removeReminders({a, b}));
    now = snapshot();
    // Both files moved under .trash, keeping the list folder's name, and no file is left in the
    // home folder.
    EXPECT_EQ(now.keys(), (QStringList{QStringLiteral(".trash/home/a.ics"), QStringLiteral(".trash/home/b.ics")}));
    EXPECT_EQ(now.value(QStringLiteral(".trash/home/a.ics")), aText);
    EXPECT_TRUE(fetch(false, true).value().isEmpty()); // the trash is no list

    ASSERT_FALSE(RemindersStore::restoreRemovedReminders({a}));
    // Restore brings back the same bytes to the original path and removes the trashed copy.
    EXPECT_EQ(readFile(a.filePath()), aText);
    EXPECT_FALSE(QFile::exists(RemindersStore::trashPath() + QStringLiteral("/home/a.ics")));
}

// The files are iCalendar as another reader takes them: Python's icalendar package.
TEST_F(RemindersTest, WrittenFilesReadBackInAnotherICalendarReader)
{
    // The first python3 that has the package: Debian's python3-icalendar is for /usr/bin/python3,
    // which another python3 on the path may hide.
    QString python;
    // Whatever python3 comes first on PATH, then /usr/bin/python3; findExecutable gives an empty
    // string when there is none, and that candidate is rejected below.
    for (const QString& candidate : {QStandardPaths::findExecutable(QStringLiteral("python3")), QStringLiteral("/usr/bin/python3")}) {
        QProcess probe;
        probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import icalendar")});
        // The import succeeds only where the package is installed; each probe gets 30 seconds.
        if (!candidate.isEmpty() && probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0) {
            python = candidate;
            break;
        }
    }
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with the icalendar package (python3-icalendar) is missing";

    const ReminderList list = makeList(QStringLiteral("home"));
    Reminder zoned = newReminder(list, QStringLiteral("zoned"), QStringLiteral("Zoned «ü»"));
    // A due time with a zone, a start with a date alone, and an alarm at an absolute UTC time.
    zoned.due = ReminderDate{QDate(2024, 5, 2), QTime(18, 0), QTimeZone("Europe/Berlin")};
    zoned.start = ReminderDate{QDate(2024, 4, 30), std::nullopt, std::nullopt};
    zoned.alarms = {ReminderAlarm{QDateTime(QDate(2024, 5, 2), QTime(16, 0), QTimeZone::utc()), std::nullopt}};
    zoned.priority = 3;
    zoned.notes = QStringLiteral("line one\n\tline two");
    // The space must come out percent-encoded in the file.
    zoned.url = QUrl(QStringLiteral("https://example.org/a b"));
    Reminder dayOnly = newReminder(list, QStringLiteral("day"), QStringLiteral("Day"));
    dayOnly.due = ReminderDate{QDate(2024, 5, 3), std::nullopt, std::nullopt};
    // An alarm 9 * 3600 seconds from the due date, which the reader shows as the duration PT9H.
    dayOnly.alarms = {ReminderAlarm{std::nullopt, 9 * 3600}};
    dayOnly.completed = true;
    dayOnly.completionDate = QDateTime(QDate(2024, 5, 4), QTime(7, 30), QTimeZone::utc());
    ASSERT_FALSE(RemindersStore::saveReminders({zoned, dayOnly}));

    // Prints one '|'-separated line per to-do: summary, start, due, priority, status, completed
    // time, URL, the description's repr and the alarms as "ACTION trigger"; absent fields print as
    // '-', and a zoned time gets its zone name in brackets.
    const QString script = QStringLiteral(R"(
import sys, icalendar
for path in sys.argv[1:]:
    cal = icalendar.Calendar.from_ical(open(path, 'rb').read())
    for todo in cal.walk('VTODO'):
        def show(name):
            v = todo.get(name)
            if v is None: return '-'
            d = getattr(v, 'dt', v)
            return '%s%s' % (d.isoformat() if hasattr(d, 'isoformat') else str(d), ('[' + str(getattr(d, 'tzinfo', None)) + ']') if getattr(d, 'tzinfo', None) else '')
        alarms = ['%s %s' % (a.get('ACTION'), a.get('TRIGGER').dt if hasattr(a.get('TRIGGER').dt, 'isoformat') else a.get('TRIGGER').to_ical().decode()) for a in todo.walk('VALARM')]
        print('|'.join([str(todo.get('SUMMARY')), show('DTSTART'), show('DUE'), str(todo.get('PRIORITY', '-')),
                        str(todo.get('STATUS')), show('COMPLETED'), str(todo.get('URL', '-')),
                        repr(str(todo.get('DESCRIPTION', '-'))), ';'.join(alarms)]))
)");
    QProcess process;
    // After -c and the script, the two file paths become the script's sys.argv[1:].
    process.start(python, {QStringLiteral("-c"), script, list.path + QStringLiteral("/zoned.ics"), list.path + QStringLiteral("/day.ics")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    // The Berlin due time keeps its zone at +02:00, the tab and line break in the notes survive,
    // an open reminder reads as NEEDS-ACTION, and priority 0 is written as no PRIORITY at all.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("Zoned «ü»|2024-04-30|2024-05-02T18:00:00+02:00[Europe/Berlin]|3|NEEDS-ACTION|-|"
                                        "https://example.org/a%20b|'line one\\n\\tline two'|DISPLAY 2024-05-02 16:00:00+00:00"),
                         QStringLiteral("Day|-|2024-05-03|-|COMPLETED|2024-05-04T07:30:00+00:00[UTC]|-|'-'|DISPLAY PT9H"),
                     }));
}
