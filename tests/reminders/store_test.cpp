/*
 * Exercises the reminders store on a real folder, where lists are subfolders and reminders are
 * .ics files holding a VTODO. Each test lays out folders and files with the fixture's helpers,
 * then asks RemindersStore for its lists, its default list or a fetch, whose answer is awaited on
 * the main thread, or hands file text straight to Vdir::parseReminder. Table tests fix the sort
 * order and which reminders would lose something when made into items. The later tests read files
 * other tools wrote: vendor time zones, recurrences, durations, several components in one file,
 * and nesting deep enough to be refused.
 */
#include "reminderstest.h"

#include <QProcess>
#include <QStandardPaths>
#include <QThread>

TEST_F(RemindersTest, ListsAreTheStoresFoldersNamedAndTintedByTheirFiles)
{
    // The displayname ends in a newline that must not reach the title.
    makeList(QStringLiteral("work"), QStringLiteral("Work things\n"), QStringLiteral("#ff8800"));
    makeList(QStringLiteral("errands"));
    makeList(QStringLiteral("synced"), QStringLiteral("Synced"), QStringLiteral("#11223380")); // red, green, blue, alpha
    makeList(QStringLiteral(".trash")); // hidden: never a list
    // A file at the top of the store is no list; only folders count.
    writeFile(storeDir.path() + QStringLiteral("/stray.ics"), todo(QStringLiteral("x"), {}));

    const RemindersResult<QList<ReminderList>> lists = RemindersStore::lists();
    ASSERT_TRUE(lists.ok()) << lists.error().toString().toStdString();
    // Three lists: the hidden folder and the stray file are left out.
    ASSERT_EQ(lists.value().size(), 3);
    // Lists come sorted by title as errands, Synced, Work things; plain code-point order would put
    // both capitalized titles before errands.
    EXPECT_EQ(lists.value()[0].title, QStringLiteral("errands")); // the folder's name
    // Without a color file the color is invalid rather than some default.
    EXPECT_FALSE(lists.value()[0].color.isValid());
    EXPECT_EQ(lists.value()[1].title, QStringLiteral("Synced"));
    EXPECT_EQ(lists.value()[1].color, QColor(0x11, 0x22, 0x33, 0x80));
    EXPECT_EQ(lists.value()[2].title, QStringLiteral("Work things"));
    // The identifier stays the folder's name while the title comes from displayname.
    EXPECT_EQ(lists.value()[2].identifier, QStringLiteral("work"));
    // Six hex digits give a fully opaque color.
    EXPECT_EQ(lists.value()[2].color, QColor(0xff, 0x88, 0x00));
}

TEST_F(RemindersTest, TheDefaultListIsTheSettingElseTheFirstAndItsAbsenceIsAnError)
{
    // No list at all.
    const RemindersResult<ReminderList> none = RemindersStore::defaultList();
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().message, QStringLiteral("There is no reminder list."));
    std::optional<RemindersError> error;
    // A fetch of the default list alone fails with the same error and returns no reminders.
    EXPECT_FALSE(fetch(true, false, &error));
    EXPECT_EQ(error, none.error());

    makeList(QStringLiteral("b"), QStringLiteral("Beta"));
    makeList(QStringLiteral("a"), QStringLiteral("Alpha"));
    // With no setting, the first list by title wins: Alpha, though its folder was made second.
    EXPECT_EQ(RemindersStore::defaultList().value().identifier, QStringLiteral("a"));
    // The setting holds the list's identifier, which is its folder name.
    userDefaults().setObject(QStringLiteral("b"), RemindersStore::DefaultListKey);
    EXPECT_EQ(RemindersStore::defaultList().value().identifier, QStringLiteral("b"));

    // The chosen list was deleted by another program.
    QDir(storeDir.path() + QStringLiteral("/b")).removeRecursively();
    // Even when asked to create a list, a chosen list that vanished is reported as an error
    // instead of being recreated or swapped for another list.
    const RemindersResult<ReminderList> gone = RemindersStore::defaultList(RemindersStore::CreateList::Yes);
    ASSERT_FALSE(gone.ok());
    EXPECT_TRUE(gone.error().message.contains(QStringLiteral("“b” no longer exists")));
    EXPECT_FALSE(fetch(true, false, &error));
    EXPECT_EQ(error, gone.error());
}

TEST_F(RemindersTest, AStoreWithoutListsGetsOneForTheFirstExport)
{
    // The store starts with no list at all.
    EXPECT_TRUE(RemindersStore::lists().value().isEmpty());
    bool answered = false;
    // With access granted, fetching the lists of an empty store creates one named Reminders, and
    // the answer comes on the main thread.
    RemindersStore::fetchCalendars(true, [&](std::optional<QList<ReminderList>> lists, std::optional<RemindersError> error) {
        answered = true;
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        // The fetch is expected to answer with lists; on failure the error's text is printed.
        ASSERT_TRUE(lists) << error->toString().toStdString();
        ASSERT_EQ(lists->size(), 1);
        EXPECT_EQ(lists->first().title, QStringLiteral("Reminders"));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
    // The list just created is now the default one.
    EXPECT_EQ(RemindersStore::defaultList().value().title, QStringLiteral("Reminders"));

    // Refused access answers nothing, on the main thread too.
    answered = false;
    // With access refused, lists and error are both expected empty.
    RemindersStore::fetchCalendars(false, [&](std::optional<QList<ReminderList>> lists, std::optional<RemindersError> error) {
        answered = !lists && !error;
    });
    EXPECT_FALSE(answered); // later, never inside the call
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
}

TEST_F(RemindersTest, FetchReadsOnAWorkerAndAnswersSortedOnTheMainThread)
{
    // The display names put home before work, which decides which list is the default.
    const ReminderList home = makeList(QStringLiteral("home"), QStringLiteral("A home"));
    const ReminderList work = makeList(QStringLiteral("work"), QStringLiteral("B work"));
    writeFile(home.path + QStringLiteral("/1.ics"), todo(QStringLiteral("1"), {QStringLiteral("SUMMARY:undated")}));
    // STATUS:COMPLETED marks this one completed, so only a fetch that includes completed reminders
    // returns it.
    writeFile(home.path + QStringLiteral("/2.ics"), todo(QStringLiteral("2"), {QStringLiteral("SUMMARY:done"), QStringLiteral("STATUS:COMPLETED")}));
    writeFile(work.path + QStringLiteral("/3.ics"), todo(QStringLiteral("3"), {QStringLiteral("SUMMARY:due"), QStringLiteral("DUE;VALUE=DATE:20240501")}));
    // A file without the .ics ending is not returned as a reminder.
    writeFile(work.path + QStringLiteral("/notes.txt"), "not a reminder");
    // An .ics file holding only a VEVENT is skipped, with a warning naming the file.
    writeFile(work.path + QStringLiteral("/event.ics"), "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:e\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");

    const auto titles = [](const std::optional<QList<Reminder>>& reminders) {
        QStringList out;
        for (const Reminder& r : reminders.value_or(QList<Reminder>()))
            out << r.title;
        return out;
    };
    {
        // The warning must name event.ics and say it holds no VTODO.
        ExpectWarning skipped(QRegularExpression(QStringLiteral("event.ics.*no VTODO")));
        // Completed ones are left out, and the dated reminder sorts before the undated one even
        // though their lists differ.
        EXPECT_EQ(titles(fetch(false, false)), (QStringList{QStringLiteral("due"), QStringLiteral("undated")}));
    }
    {
        ExpectWarning skipped(QRegularExpression(QStringLiteral("event.ics")));
        // With completed reminders included, done comes last although its list sorts first.
        EXPECT_EQ(titles(fetch(false, true)), (QStringList{QStringLiteral("due"), QStringLiteral("undated"), QStringLiteral("done")}));
    }
    // Only the default list is read, so event.ics in work never raises its warning here.
    EXPECT_EQ(titles(fetch(true, true)), (QStringList{QStringLiteral("undated"), QStringLiteral("done")})); // "A home" is first

    bool onMainThread = false;
    // The callback must run on the main thread though the files are read off it.
    RemindersStore::fetchReminders(true, true, false, [&](std::optional<QList<Reminder>>, std::optional<RemindersError>) {
        onMainThread = QThread::currentThread() == qApp->thread();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return onMainThread; }, 5000));
}

// Each row: the reminders in the order they come in, and the order the sort gives.
TEST_F(RemindersTest, SortPutsIncompleteThenDatedThenTheMostUrgentFirst)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // A fixed now keeps relative days such as yesterday stable.
    const QDateTime now(QDate(2024, 5, 10), QTime(12, 0), zone);
    const auto make = [](const char* title, int priority = 0) {
        Reminder r;
        r.title = QString::fromLatin1(title);
        r.priority = priority;
        return r;
    };
    // Time and zone are optional: no time makes a date-only due, a time without a zone a floating
    // one.
    const auto dueOn = [](Reminder r, QDate date, std::optional<QTime> time = std::nullopt, std::optional<QTimeZone> z = std::nullopt) {
        r.due = ReminderDate{date, time, z};
        return r;
    };
    const auto created = [](Reminder r, QDateTime date) {
        r.creationDate = date;
        return r;
    };
    const auto completed = [](Reminder r) {
        r.completed = true;
        return r;
    };
    struct Row {
        const char* what;
        QList<Reminder> input;
        QStringList expected;
    };
    // Priority 1 is most urgent and 9 least, while 0 means none and sorts after 9. Completed
    // reminders follow incomplete ones whatever their dates. In the third row floating lies three
    // days before now and day two days before, so both precede utc 10:30 today. With equal
    // priority, a missing creation date counts as now, landing between yesterday and tomorrow.
    const QList<Row> rows = {
        {"undated: most urgent first, none last", {make("none", 0), make("p9", 9), make("p1", 1), make("p5", 5)},
         {"p1", "p5", "p9", "none"}},
        {"completed due yesterday after an incomplete undated one",
         {completed(dueOn(make("done"), now.date().addDays(-1))), make("open")}, {"open", "done"}},
        {"dated before undated, earlier first; floating and zoned dates compare as moments",
         {make("undated", 1), dueOn(make("utc 10:30"), now.date(), QTime(10, 30), QTimeZone::utc()),
          dueOn(make("floating"), now.date().addDays(-3), QTime(9, 0)), dueOn(make("day"), now.date().addDays(-2))},
         {"floating", "day", "utc 10:30", "undated"}},
        {"equal priority: earlier creation first, none counts as now",
         {make("never"), created(make("yesterday"), now.addDays(-1)), created(make("tomorrow"), now.addDays(1))},
         {"yesterday", "never", "tomorrow"}},
        {"equal ones keep their order", {make("first", 3), make("second", 3), make("third", 3)}, {"first", "second", "third"}},
    };
    // Each row is sorted in its own copy, with the fixed now and zone.
    for (const Row& row : rows) {
        QList<Reminder> sorted = row.input;
        // Equal reminders keep their input order, as the last row checks.
        RemindersStore::sortReminders(sorted, now, zone);
        QStringList titles;
        for (const Reminder& r : sorted)
            titles << r.title;
        EXPECT_EQ(titles, row.expected) << row.what;
    }
}

// Each row: VTODO lines, and whether an item made from it would lose something.
TEST_F(RemindersTest, LossyOnImportWhenTheReminderHoldsWhatAnItemCannot)
{
    // One absolute alarm and one relative alarm; each alone fits an item.
    const QString timeAlarm = QStringLiteral("BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER;VALUE=DATE-TIME:20240501T090000Z\r\nEND:VALARM");
    const QString relativeAlarm = QStringLiteral("BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT15M\r\nEND:VALARM");
    struct Row {
        const char* what;
        QStringList lines;
        bool lossy;
    };
    // One alarm of either kind or an empty LOCATION loses nothing; a recurrence rule, a second
    // alarm, a non-empty location, an attendee, an e-mail alarm or a proximity alarm would be
    // lost.
    const QList<Row> rows = {
        {"nothing", {QStringLiteral("SUMMARY:plain")}, false},
        {"one time alarm", {timeAlarm}, false},
        {"one relative alarm", {relativeAlarm}, false},
        {"an empty location", {QStringLiteral("LOCATION:")}, false},
        {"one time alarm and a recurrence rule", {timeAlarm, QStringLiteral("RRULE:FREQ=WEEKLY")}, true},
        {"two alarms", {timeAlarm, relativeAlarm}, true},
        {"no alarm and a location", {QStringLiteral("LOCATION:Office")}, true},
        {"an attendee", {QStringLiteral("ATTENDEE:mailto:a@example.org")}, true},
        {"an e-mail alarm", {QStringLiteral("BEGIN:VALARM\r\nACTION:EMAIL\r\nSUMMARY:s\r\nDESCRIPTION:d\r\nTRIGGER:-PT5M\r\nATTENDEE:mailto:me@example.org\r\nEND:VALARM")}, true},
        {"a proximity alarm", {QStringLiteral("BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER:PT0S\r\nPROXIMITY:ARRIVE\r\nEND:VALARM")}, true},
    };
    for (const Row& row : rows) {
        // Parsed directly from text with an empty list; no folder or fetch is involved.
        const std::optional<Reminder> r = Vdir::parseReminder(todo(QStringLiteral("u"), row.lines), {}, QStringLiteral("u.ics"));
        // Every row must parse; only the lossy flag differs.
        ASSERT_TRUE(r) << row.what;
        EXPECT_EQ(r->isLossyOnImport(), row.lossy) << row.what;
    }
}

// A reminder another tool wrote: a vendor time zone, a weekly recurrence and an alarm on
// arriving somewhere.
TEST_F(RemindersTest, AForeignRecurringReminderWithALocationAlarmIsLossy)
{
    // The foreign file is written into this list's folder under its own name.
    const ReminderList list = makeList(QStringLiteral("plants"));
    // Besides mapped fields, the file holds a vendor-prefixed TZID with its own VTIMEZONE, STATUS
    // and PERCENT-COMPLETE, a weekly RRULE, and an alarm carrying a structured-location extension
    // property.
    const QByteArray foreign =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other tool//EN\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:/vendor.example/Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
        "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
        "BEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
        "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
        "BEGIN:VTODO\r\nUID:2f0c3a1e-5b7d-4c3e-9a61-0d6c1f2b8e44@other\r\nDTSTAMP:20240420T080000Z\r\n"
        "CREATED:20240420T080000Z\r\nSUMMARY:Water the plants\r\nDESCRIPTION:the balcony ones\r\n"
        "DUE;TZID=/vendor.example/Europe/Berlin:20240502T180000\r\nPRIORITY:5\r\nSTATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40\r\n"
        "RRULE:FREQ=WEEKLY;BYDAY=TH\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Water the plants\r\nTRIGGER;VALUE=DATE-TIME:19760401T005545Z\r\n"
        "X-APPLE-STRUCTURED-LOCATION;VALUE=URI;X-APPLE-RADIUS=100;X-TITLE=Home:geo:52.52,13.40\r\n"
        "X-APPLE-PROXIMITY:ARRIVE\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    writeFile(list.path + QStringLiteral("/2f0c3a1e.ics"), foreign);

    const std::optional<QList<Reminder>> fetched = fetch(false, false);
    ASSERT_TRUE(fetched && fetched->size() == 1);
    const Reminder& r = fetched->first();
    EXPECT_TRUE(r.isLossyOnImport());
    // The recurrence itself is not mapped; the reminder only records that it has one.
    EXPECT_TRUE(r.hasRecurrenceRules);
    ASSERT_EQ(r.alarms.size(), 1);
    // The location alarm stays one alarm, marked as having a structured location.
    EXPECT_TRUE(r.alarms.first().hasStructuredLocation);
    EXPECT_EQ(r.title, QStringLiteral("Water the plants"));
    EXPECT_EQ(r.priority, 5);
    ASSERT_TRUE(r.due);
    EXPECT_EQ(r.due->timeZone, QTimeZone("Europe/Berlin")); // the vendor's prefix dropped
    // 18:00 in a zone at +0200 during daylight time is 16:00 in UTC.
    EXPECT_EQ(r.due->resolve(QTimeZone::utc()), QDateTime(QDate(2024, 5, 2), QTime(16, 0), QTimeZone::utc()));

    // Saved again with a new title, it keeps what this store does not map.
    Reminder renamed = r;
    renamed.title = QStringLiteral("Water the balcony");
    // Saving rewrites the same file, which is found again by its path below.
    ASSERT_FALSE(RemindersStore::saveReminders({renamed}));
    // value(0) gives a default Reminder if the list is empty, so the checks fail instead of
    // reading past the end.
    const Reminder reread = fetch(false, false).value().value(0);
    EXPECT_EQ(reread.title, renamed.title);
    EXPECT_EQ(reread.due, r.due);
    EXPECT_EQ(reread.alarms, r.alarms);
    EXPECT_TRUE(reread.hasRecurrenceRules);
    const QByteArray file = readFile(list.path + QStringLiteral("/2f0c3a1e.ics"));
    // Each of these lines must survive the rewrite, though none maps to a Reminder field.
    for (const char* kept : {"RRULE:FREQ=WEEKLY;BYDAY=TH", "X-APPLE-STRUCTURED-LOCATION", "TZID:/vendor.example/Europe/Berlin",
                             "PERCENT-COMPLETE:40", "STATUS:IN-PROCESS", "CREATED:20240420T080000Z"})
        EXPECT_TRUE(file.contains(kept)) << kept;
}

// Files other tools wrote, read as one reminder each: a DTSTART with a DURATION names the due
// date; a file holding a second reminder (or an event) is skipped: it would follow the first
// into the trash on import.
TEST_F(RemindersTest, ForeignFilesGiveTheDueOfADurationAndSkipAFileOfSeveralReminders)
{
    const ReminderList list = makeList(QStringLiteral("home"));
    // The header shared by the hand-built files of several components.
    const QByteArray calendarStart = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
    // A second VTODO with its own UID makes the file hold two reminders.
    const QByteArray second = "BEGIN:VTODO\r\nUID:other\r\nSUMMARY:other\r\nEND:VTODO\r\n";
    // A VTODO with a RECURRENCE-ID under UID o; next to a main component of another UID it belongs
    // to a different reminder.
    const QByteArray override = "BEGIN:VTODO\r\nUID:o\r\nRECURRENCE-ID:20240508T090000Z\r\nSUMMARY:moved\r\nEND:VTODO\r\n";
    // Worked dues: a day plus P2D is the day two days on, still date-only; 12:00 in Berlin plus
    // P1DT2H keeps the wall clock for the day part across the change of time, giving 12:00 next
    // day, then 14:00, where 26 exact hours would give 15:00; P1W keeps the UTC time seven days
    // on; floating 23:30 plus PT1H rolls to 00:30 next day, still floating.
    const struct {
        const char* what;
        QByteArray text;
        std::optional<ReminderDate> due; // none: the file is skipped
    } rows[] = {
        {"a day and a duration of days", todo(QStringLiteral("d"), {QStringLiteral("DTSTART;VALUE=DATE:20240501"), QStringLiteral("DURATION:P2D")}),
         ReminderDate{QDate(2024, 5, 3), {}, {}}},
        {"a zoned time and hours across the change of time",
         todo(QStringLiteral("z"), {QStringLiteral("DTSTART;TZID=Europe/Berlin:20240330T120000"), QStringLiteral("DURATION:P1DT2H")}),
         ReminderDate{QDate(2024, 3, 31), QTime(14, 0), QTimeZone("Europe/Berlin")}},
        {"a UTC time and a week", todo(QStringLiteral("u"), {QStringLiteral("DTSTART:20240501T090000Z"), QStringLiteral("DURATION:P1W")}),
         ReminderDate{QDate(2024, 5, 8), QTime(9, 0), QTimeZone::utc()}},
        {"a floating time", todo(QStringLiteral("f"), {QStringLiteral("DTSTART:20240501T233000"), QStringLiteral("DURATION:PT1H")}),
         ReminderDate{QDate(2024, 5, 2), QTime(0, 30), {}}},
        {"two reminders", calendarStart + "BEGIN:VTODO\r\nUID:one\r\nSUMMARY:one\r\nEND:VTODO\r\n" + second + "END:VCALENDAR\r\n", {}},
        {"a reminder and an event", calendarStart + "BEGIN:VTODO\r\nUID:t\r\nEND:VTODO\r\nBEGIN:VEVENT\r\nUID:e\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", {}},
        {"an override of another reminder",
         calendarStart + "BEGIN:VTODO\r\nUID:main\r\nRRULE:FREQ=DAILY\r\nEND:VTODO\r\n" + override + "END:VCALENDAR\r\n", {}},
    };
    for (const auto& row : rows) {
        QString why;
        // why receives the reason when the file is refused.
        const std::optional<Reminder> r = Vdir::parseReminder(row.text, list, QStringLiteral("x.ics"), &why);
        if (!row.due) {
            EXPECT_FALSE(r) << row.what;
            // Every refused row gives the same reason, the event included.
            EXPECT_EQ(why, QStringLiteral("several reminders in one file")) << row.what;
            continue;
        }
        ASSERT_TRUE(r) << row.what << ": " << why.toStdString();
        EXPECT_EQ(r->due, row.due) << row.what;
    }
    // The overrides of its own recurrences stay one reminder.
    const QByteArray recurring = calendarStart + "BEGIN:VTODO\r\nUID:o\r\nRRULE:FREQ=DAILY\r\nSUMMARY:daily\r\nEND:VTODO\r\n" + override + "END:VCALENDAR\r\n";
    // The override now shares the main VTODO's UID o, so the file is one reminder with the main
    // component's title.
    const std::optional<Reminder> r = Vdir::parseReminder(recurring, list, QStringLiteral("o.ics"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title, QStringLiteral("daily"));
    // The recurrence rule of the main component is still recorded.
    EXPECT_TRUE(r->hasRecurrenceRules);
}

// A hostile file: half a million nested alarms, which a recursive parser would not survive on
// the fetch's worker thread. It is skipped; the list's other reminder is read.
TEST_F(RemindersTest, AFileOfDeeplyNestedComponentsIsSkippedWithoutCrashingTheFetch)
{
    const ReminderList list = makeList(QStringLiteral("home"));
    writeFile(list.path + QStringLiteral("/good.ics"), todo(QStringLiteral("good"), {QStringLiteral("SUMMARY:good")}));
    // 500000 opening VALARM lines followed by as many closing ones, all inside one VTODO.
    constexpr int depth = 500000;
    const QByteArray hostile = "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:deep\r\n" + QByteArray("BEGIN:VALARM\r\n").repeated(depth)
                               + QByteArray("end:valarm\r\n").repeated(depth) + "END:VTODO\r\nEND:VCALENDAR\r\n";
    writeFile(list.path + QStringLiteral("/deep.ics"), hostile);

    // The warning must name deep.ics and its nesting; the fetch still answers.
    ExpectWarning skipped(QRegularExpression(QStringLiteral("deep.ics.*nested too deeply")));
    const std::optional<QList<Reminder>> fetched = fetch(false, false);
    // The fetch succeeds despite the refused file, returning only the reminder from good.ics.
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched->size(), 1);
    EXPECT_EQ(fetched->first().title, QStringLiteral("good"));
}
