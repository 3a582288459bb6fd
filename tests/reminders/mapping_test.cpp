/*
 * Checks the mapping between outline items and reminders in both directions. Table rows either
 * load one line into the fixture's outline, turn its first item into a Reminder with
 * RemindersStore::createReminder and compare every field, or build an item from a hand-made
 * Reminder with createItem and compare its serialization. An item's children travel as the
 * reminder's notes and come back as children one level down. The last test saves a reminder to the
 * store's folder, fetches it back and checks that the item made from it matches the first.
 */
#include "reminderstest.h"

namespace {

const QTimeZone& here()
{
    // Looked up once and kept; every expected local moment in these tests is built in this zone,
    // standing for the zone-less times written in the tags.
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

// A date-only value: no time and no zone, the form a tag such as @due with a bare day maps to.
ReminderDate day(int y, int m, int d) { return {QDate(y, m, d), std::nullopt, std::nullopt}; }
// A timed value pinned to the local zone, the form a tag with hours and minutes is expected to map
// to.
ReminderDate at(int y, int m, int d, int h, int min) { return {QDate(y, m, d), QTime(h, min), here()}; }

} // namespace

// Each row: an item's line, and the reminder made from it.
TEST_F(RemindersTest, ItemsBecomeRemindersFieldByField)
{
    // Fields a row leaves out keep these defaults: no dates, no alarms, priority 0, not completed,
    // no completion moment.
    struct Row {
        QString line;
        QString title;
        std::optional<ReminderDate> start;
        std::optional<ReminderDate> due;
        // A timed due gives one alarm at that absolute moment in UTC; a date-only due gives one
        // with no moment and a relative value of 9 * 3600 = 32400 seconds into the day; no
        // readable due gives none.
        QList<ReminderAlarm> alarms;
        int priority = 0;
        bool completed = false;
        // Set only when @done carries a date and time; compared in UTC so the check does not
        // depend on the local zone.
        std::optional<QDateTime> completionDate;
    };
    // The first row's due moment; its alarm is expected as this moment converted to UTC.
    const QDateTime dueMoment(QDate(2024, 5, 1), QTime(14, 30), here());
    // Titles keep every tag that was not mapped, such as @flag, and drop those that were. Priority
    // tags are expected clamped to 0–9, and a value that is not a whole number, such as high or
    // 2.5, gives 1: 15 becomes 9, while -3 and 0 both become 0.
    const QList<Row> rows = {
        {QStringLiteral("- Pay rent @start(2024-04-28) @due(2024-05-01 14:30) @priority(2) @flag"), QStringLiteral("Pay rent @flag"),
         day(2024, 4, 28), at(2024, 5, 1, 14, 30), {ReminderAlarm{dueMoment.toUTC(), std::nullopt}}, 2},
        // A day without a time stays one, its alarm in the morning of that day.
        {QStringLiteral("File taxes @due(2024-05-01)"), QStringLiteral("File taxes"), std::nullopt, day(2024, 5, 1),
         {ReminderAlarm{std::nullopt, 9 * 3600, false}}},
        {QStringLiteral("Project: @start(2024-05-01 08:00)"), QStringLiteral("Project"), at(2024, 5, 1, 8, 0)},
        // Unreadable dates are not exported: their tags stay in the title, and no alarm.
        {QStringLiteral("- Maybe @due(someday) @start(never)"), QStringLiteral("Maybe @due(someday) @start(never)")},
        // A start after the due date is not exported either.
        {QStringLiteral("- Late @start(2024-05-05) @due(2024-05-01)"), QStringLiteral("Late @start(2024-05-05)"), std::nullopt,
         day(2024, 5, 1), {ReminderAlarm{std::nullopt, 9 * 3600, false}}},
        {QStringLiteral("- Same day @start(2024-05-01) @due(2024-05-01 10:00)"), QStringLiteral("Same day"), day(2024, 5, 1),
         at(2024, 5, 1, 10, 0), {ReminderAlarm{QDateTime(QDate(2024, 5, 1), QTime(10, 0), here()).toUTC(), std::nullopt}}},
        {QStringLiteral("- Vague @priority(high)"), QStringLiteral("Vague"), {}, {}, {}, 1},
        {QStringLiteral("- Fraction @priority(2.5)"), QStringLiteral("Fraction"), {}, {}, {}, 1},
        {QStringLiteral("- Too high @priority(15)"), QStringLiteral("Too high"), {}, {}, {}, 9},
        {QStringLiteral("- Too low @priority(-3)"), QStringLiteral("Too low"), {}, {}, {}, 0},
        {QStringLiteral("- None @priority(0)"), QStringLiteral("None"), {}, {}, {}, 0},
        {QStringLiteral("- Done @done"), QStringLiteral("Done"), {}, {}, {}, 0, true},
        {QStringLiteral("- Done on @done(2024-05-02 10:00)"), QStringLiteral("Done on"), {}, {}, {}, 0, true,
         QDateTime(QDate(2024, 5, 2), QTime(10, 0), here()).toUTC()},
    };
    // Every reminder is made for this one list, which each row must report back unchanged.
    const ReminderList list = makeList(QStringLiteral("home"));
    for (const Row& row : rows) {
        // Names the failing row by its line in the test output.
        SCOPED_TRACE(row.line.toStdString());
        // Replaces the whole outline, so each row starts from a single item at the root and
        // earlier rows leave nothing behind.
        ASSERT_TRUE(outline->replaceContentsWithSerialization(row.line));
        // The row's item is the root's first child; value() assumes the line produced one.
        const ItemType item = outline->root().firstChild().value();
        const Reminder r = RemindersStore::createReminder(item, *outline, list);
        EXPECT_EQ(r.title, row.title);
        EXPECT_EQ(r.start, row.start);
        EXPECT_EQ(r.due, row.due);
        EXPECT_EQ(r.alarms, row.alarms);
        EXPECT_EQ(r.priority, row.priority);
        EXPECT_EQ(r.completed, row.completed);
        EXPECT_EQ(r.completionDate, row.completionDate);
        EXPECT_EQ(r.list, list);
        // A lone line has no children, so no notes, and no tag here becomes a URL.
        EXPECT_FALSE(r.notes);
        EXPECT_FALSE(r.url);
        EXPECT_EQ(outline->serialize(), row.line); // the item is left as it was
    }
}

TEST_F(RemindersTest, AnItemsBranchBecomesTheNotesAndComesBackAsChildren)
{
    // Children one tab in become notes lines with no indent, the grandchild keeps one tab, and the
    // text's final newline is not part of the notes: "\t\t- call them" becomes "\t- call them".
    const QString text = QStringLiteral("- Plan trip @due(2024-06-01)\n\tBook hotel\n\t\t- call them\n\tPack:\n");
    ASSERT_TRUE(outline->replaceContentsWithSerialization(text));
    const ItemType item = outline->root().firstChild().value();
    const Reminder r = RemindersStore::createReminder(item, *outline, makeList(QStringLiteral("home")));
    EXPECT_EQ(r.notes, QStringLiteral("Book hotel\n\t- call them\nPack:"));
    EXPECT_EQ(outline->serialize(), text);

    // Building the item back turns each notes line into a child again, adding one tab of depth
    // under the item.
    const ItemType back = RemindersStore::createItem(r, *outline);
    // serializeItems ends without the final newline the whole-outline text had.
    EXPECT_EQ(outline->serializeItems({back}), QStringLiteral("- Plan trip @due(2024-06-01)\n\tBook hotel\n\t\t- call them\n\tPack:"));
    EXPECT_FALSE(back.parent()); // inserted nowhere
}

// Each row: a reminder, and the item's line (with its children) made from it.
TEST_F(RemindersTest, RemindersBecomeTasksFieldByField)
{
    const auto make = [](const QString& title) {
        Reminder r;
        r.title = title;
        return r;
    };
    struct Row {
        const char* what;
        Reminder reminder;
        QString expected;
    };
    // Rows are built by changing one Reminder between appends, so a row keeps every field set
    // since the last make(): the UTC-due row still has the title Dated and priority 4.
    QList<Row> rows;
    Reminder r = make(QStringLiteral("Two\nlines\r\nhere"));
    r.url = QUrl(QStringLiteral("https://example.org/a%20b"));
    // Each break, \n or \r\n alike, becomes one space, and the URL follows the title as plain
    // text.
    rows.append({"line breaks and URL", r, QStringLiteral("- Two lines here https://example.org/a%20b")});
    r = make(QStringLiteral("Dated"));
    r.start = at(2024, 5, 1, 9, 0);
    r.due = r.start;
    r.priority = 4;
    // A start equal to the due is left out; only @due is written.
    rows.append({"start equal to due", r, QStringLiteral("- Dated @due(2024-05-01 09:00) @priority(4)")});
    r.start = day(2024, 4, 30);
    r.due = ReminderDate{QDate(2024, 5, 1), QTime(7, 15), QTimeZone::utc()};
    // Tags are written in local time, so the expected @due is the UTC moment converted to the
    // local zone and formatted the same way.
    rows.append({"start and a UTC due", r,
                 QStringLiteral("- Dated @start(2024-04-30) @due(%1) @priority(4)")
                     .arg(QDateTime(QDate(2024, 5, 1), QTime(7, 15), QTimeZone::utc()).toTimeZone(here()).toString(QStringLiteral("yyyy-MM-dd HH:mm")))});
    r = make(QStringLiteral("Start only"));
    r.start = at(2024, 5, 1, 0, 0);
    // A time of 00:00 still counts as a time, not as a date without one.
    rows.append({"a time at midnight stays a time", r, QStringLiteral("- Start only @start(2024-05-01 00:00)")});
    r = make(QStringLiteral("Bad date"));
    r.due = ReminderDate{QDate(), std::nullopt, std::nullopt};
    // A due whose QDate is invalid writes no @due tag at all.
    rows.append({"a due date that does not resolve", r, QStringLiteral("- Bad date")});
    r = make(QStringLiteral("Finished"));
    r.completed = true;
    rows.append({"completed without a date", r, QStringLiteral("- Finished @done")});
    r.completionDate = QDateTime(QDate(2024, 5, 2), QTime(10, 0), here());
    r.notes = QString();
    // An empty notes string adds no child; the completion moment is written in local time inside
    // @done.
    rows.append({"completed on a date, empty notes", r, QStringLiteral("- Finished @done(2024-05-02 10:00)")});
    r = make(QStringLiteral("With notes"));
    r.notes = QStringLiteral("first\n\tsecond");
    r.location = QStringLiteral("Office");
    r.alarms = {ReminderAlarm{QDateTime::currentDateTimeUtc(), std::nullopt}};
    // Each notes line becomes a child and a leading tab nests it one level deeper; location and
    // alarms have no tag, so nothing of them is written.
    rows.append({"notes as children; location and alarm dropped", r, QStringLiteral("- With notes\n\tfirst\n\t\tsecond")});

    for (const Row& row : rows) {
        const ItemType item = RemindersStore::createItem(row.reminder, *outline);
        // Every item made from a reminder is expected to be of type task.
        EXPECT_EQ(item.type(), QStringLiteral("task")) << row.what;
        EXPECT_EQ(outline->serializeItems({item}), row.expected) << row.what;
    }
}

// Through the file and back: what an export writes, an import reads as the same task.
TEST_F(RemindersTest, AnExportedItemImportsAsTheSameTask)
{
    // One item using every mapped tag plus the unmapped @flag, with one child that becomes the
    // notes.
    const QString text = QStringLiteral("- Review @start(2024-04-29) @due(2024-05-01 16:45) @priority(7) @done(2024-05-01 17:00) @flag\n"
                                         "\tcomments");
    ASSERT_TRUE(outline->replaceContentsWithSerialization(text));
    const ReminderList list = makeList(QStringLiteral("home"));
    const Reminder exported = RemindersStore::createReminder(outline->root().firstChild().value(), *outline, list);
    // A falsy result is what the test treats as a successful save.
    ASSERT_FALSE(RemindersStore::saveReminders({exported}));
    const QByteArray file = readFile(exported.filePath());
    // A start without a time must reach the file as a date-only DTSTART, not as a midnight time.
    EXPECT_TRUE(file.contains("DTSTART;VALUE=DATE:20240429")) << file.toStdString();

    // Completed reminders must be included, since this item carries @done.
    const std::optional<QList<Reminder>> fetched = fetch(false, true);
    ASSERT_TRUE(fetched && fetched->size() == 1);
    const Reminder& imported = fetched->first();
    EXPECT_EQ(imported.start, exported.start);
    EXPECT_EQ(imported.due, exported.due);
    // The timed due gives an absolute alarm, which has to survive the file unchanged.
    EXPECT_EQ(imported.alarms, exported.alarms);
    // Nothing read back goes beyond what an item can hold, so importing it loses nothing.
    EXPECT_FALSE(imported.isLossyOnImport());
    // A creation date is expected after the trip through the file, though the item had none.
    EXPECT_TRUE(imported.creationDate);
    // Turning the imported reminder back into an item checks the whole round trip, not just the
    // fields compared above.
    const ItemType item = RemindersStore::createItem(imported, *outline);
    // The tags that stayed in the title come first now.
    EXPECT_EQ(outline->serializeItems({item}),
              QStringLiteral("- Review @flag @start(2024-04-29) @due(2024-05-01 16:45) @priority(7) @done(2024-05-01 17:00)\n\tcomments"));
}
