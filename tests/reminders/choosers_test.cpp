// The list and reminders choosers: their rows, the reminder cells, and what they answer without
// a palette (the default list at once, or the store's error).
#include "reminderstest.h"

#include "palettes/choicepalettetablecellview.h"
#include "palettes/choicepaletteviewcontroller.h"
#include "palettes/palettewindow.h"
#include "reminders/reminderchoosers.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

namespace {

// A list whose folder at "/store/<identifier>" is never made; these lists only feed the row
// builders.
ReminderList list(const QString& identifier, const QString& title, const QColor& color = {})
{
    return {identifier, QStringLiteral("/store/") + identifier, title, color};
}

// uid and file name come from the title; priority defaults to 0.
Reminder reminder(const ReminderList& in, const QString& title, int priority = 0)
{
    Reminder r;
    r.uid = title;
    r.fileName = title + QStringLiteral(".ics");
    r.list = in;
    r.title = title;
    r.priority = priority;
    return r;
}

// Each row's title, indented by a blank per level.
QStringList titles(const ChoicePaletteItemList& rows)
{
    QStringList lines;
    // Flattens groups with their children; the indentation level is the number of leading blanks,
    // so a reminder under a group shows as " !!! Tax".
    for (const ChoicePaletteItemPtr& row : ChoicePaletteItem::itemsWithDescendents(rows))
        lines.append(QString(int(row->indentationLevel()), u' ') + row->title());
    return lines;
}

// RemindersTest plus cleanup of any palette a test leaves open.
class ChoosersTest : public RemindersTest {
protected:
    void SetUp() override
    {
        RemindersTest::SetUp();
        ensureSharedContext(); // palettes filter in the application's context
    }

    void TearDown() override
    {
        if (ChoicePaletteWindow* palette = ChoicePaletteWindow::shownWindow())
            delete palette;
        // Deleting the palette can leave objects queued with deleteLater; flushing them keeps the
        // next test from seeing a stale shown window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RemindersTest::TearDown();
    }

    // Mirrors the completion's three optional arguments; answered tells a completion that ran with
    // all three empty, as on cancel, from one that never ran.
    struct Answer {
        bool answered = false;
        std::optional<QString> text;
        std::optional<QStringList> titles; // of the chosen lists
        std::optional<RemindersError> error;
    };

    // Starts a chooser with a completion recording into the answer; then waits for the answer or
    // a palette, lets `user` act on the palette, and waits for the answer.
    template <typename T>
    static Answer answered(const std::function<void(ReminderChoosers::Completion<T>)>& start,
                           const std::function<void(QLineEdit*)>& user)
    {
        // Shared so the Answer stays alive as long as the chooser holds the completion, even if it
        // runs after this returns.
        auto answer = std::make_shared<Answer>();
        start([answer](const std::optional<QString>& text, const std::optional<QList<T>>& chosen,
                       const std::optional<RemindersError>& error) {
            answer->answered = true;
            answer->text = text;
            // titles is set, possibly empty, only when a list of values came back; otherwise it
            // stays nullopt.
            if (chosen) {
                answer->titles.emplace();
                for (const T& value : *chosen)
                    answer->titles->append(value.title);
            }
            answer->error = error;
        });
        // Either the chooser answers at once without a palette, or a palette shows; each wait
        // gives up after 5 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer->answered || ChoicePaletteWindow::shownWindow(); }, 5000));
        if (ChoicePaletteWindow* palette = ChoicePaletteWindow::shownWindow()) {
            // Without a user callback the test expected an answer with no palette, so one opening
            // is a failure.
            if (user)
                user(palette->filterField());
            else
                ADD_FAILURE() << "a palette opened";
            EXPECT_TRUE(QTest::qWaitFor([&] { return answer->answered; }, 5000));
        }
        return *answer;
    }

    static Answer chooseCalendar(bool alwaysUseDefaultList, const std::function<void(QLineEdit*)>& user = {})
    {
        return answered<ReminderList>(
            [&](ReminderChoosers::CalendarsCompletion completion) {
                ReminderChoosers::chooseCalendar(nullptr, QStringLiteral("Export to Reminders"), alwaysUseDefaultList,
                                                 false, false, completion);
            },
            user);
    }

    static Answer chooseReminders(bool alwaysUseDefaultList, bool includeCompleted,
                                  const std::function<void(QLineEdit*)>& user = {})
    {
        return answered<Reminder>(
            [&](ReminderChoosers::RemindersCompletion completion) {
                ReminderChoosers::chooseReminders(nullptr, QStringLiteral("Import Reminders"), alwaysUseDefaultList,
                                                  includeCompleted, false, true, completion);
            },
            user);
    }

    // The shown palette's rows as drawn: title, then the detail after " | " when there is one.
    static QStringList shownRows()
    {
        QStringList rows;
        ChoicePaletteWindow* palette = ChoicePaletteWindow::shownWindow();
        auto* controller = palette ? palette->findChild<ChoicePaletteViewController*>() : nullptr;
        // The loop stops at once when no palette is shown, giving an empty list; the count is of
        // rows left after filtering.
        for (int row = 0; controller && row < controller->numberOfMatchingChoicePaletteItems(); ++row) {
            const std::optional<ChoicePaletteTableCellView> cell = controller->cellForRow(row);
            // A detail starting with a blank, such as " Yesterday ...", shows as "Title |
            // Yesterday ...".
            rows.append(cell->detail().isEmpty() ? cell->title() : cell->title() + QStringLiteral(" |") + cell->detail());
        }
        return rows;
    }
};

TEST(ChooserRows, TheListChooserPutsTheDefaultListFirstWithItsSuffix)
{
    const ReminderList a = list(QStringLiteral("a"), QStringLiteral("Alpha"));
    const ReminderList b = list(QStringLiteral("b"), QStringLiteral("Beta\nand more"));
    const struct {
        std::optional<ReminderList> defaultList;
        QStringList titles;
    } cases[] = {
        // The line break stays: only the reminders chooser's groups put a blank there.
        {b, {QStringLiteral("Beta\nand more (Default List)"), QStringLiteral("Alpha"), QStringLiteral("Gamma")}},
        {a, {QStringLiteral("Alpha (Default List)"), QStringLiteral("Beta\nand more"), QStringLiteral("Gamma")}},
        // A default list that is not among them (gone meanwhile) marks none.
        {list(QStringLiteral("d"), QStringLiteral("Delta")), {QStringLiteral("Alpha"), QStringLiteral("Beta\nand more"), QStringLiteral("Gamma")}},
        {std::nullopt, {QStringLiteral("Alpha"), QStringLiteral("Beta\nand more"), QStringLiteral("Gamma")}},
    };
    for (const auto& c : cases) {
        // Gamma is never the default, so it always stays last; the first two swap when b is the
        // default.
        const ChoicePaletteItemList rows = ReminderChoosers::calendarRows({a, b, list(QStringLiteral("c"), QStringLiteral("Gamma"))}, c.defaultList);
        EXPECT_EQ(titles(rows), c.titles);
        for (const ChoicePaletteItemPtr& row : rows) {
            // Every row, default or not, has the list type and carries its ReminderList.
            EXPECT_EQ(row->type(), ReminderChoosers::calendarType);
            EXPECT_TRUE(row->representedObject().canConvert<ReminderList>());
        }
    }
    // The front row carries the default list itself, not just its title.
    EXPECT_EQ(ReminderChoosers::calendarRows({a, b}, b).first()->representedObject().value<ReminderList>(), b);
}

TEST(ChooserRows, TheRemindersChooserGroupsByListWithTheDefaultListFirstAndMarksPriorities)
{
    const ReminderList home = list(QStringLiteral("home"), QStringLiteral("Home"));
    const ReminderList work = list(QStringLiteral("work"), QStringLiteral("Work\nstuff"));
    const ReminderList errands = list(QStringLiteral("errands"), QStringLiteral("Errands"));
    // In the store's sorted order: the default list's first reminder comes third.
    const QList<Reminder> sorted{
        reminder(work, QStringLiteral("Call\nAnn"), 9), reminder(errands, QStringLiteral("Milk"), 5),
        reminder(home, QStringLiteral("Tax"), 3),       reminder(work, QStringLiteral("Report"), 0),
        reminder(home, QStringLiteral("Plants"), 4),    reminder(errands, QStringLiteral("Stamps"), 1),
    };
    // Groups: the default list first, then the rest in order of first appearance (work before
    // errands); reminders keep the store's order within a group. Marks follow priority: 1 to 4
    // give "!!!", 5 gives "!!", 6 to 9 give "!", 0 none; line breaks become blanks.
    const ChoicePaletteItemList groups = ReminderChoosers::reminderGroupRows(sorted, home);
    EXPECT_EQ(titles(groups), (QStringList{
                                  QStringLiteral("Home (Default List)"), QStringLiteral(" !!! Tax"), QStringLiteral(" !!! Plants"),
                                  QStringLiteral("Work stuff"), QStringLiteral(" ! Call Ann"), QStringLiteral(" Report"),
                                  QStringLiteral("Errands"), QStringLiteral(" !! Milk"), QStringLiteral(" !!! Stamps"),
                              }));
    EXPECT_TRUE(groups.first()->isGroup());
    // A group row carries no object; only its reminder rows do.
    EXPECT_FALSE(groups.first()->representedObject().isValid());
    const ChoicePaletteItemPtr tax = groups.first()->children().first();
    EXPECT_EQ(tax->type(), ReminderChoosers::reminderType);
    EXPECT_EQ(tax->representedObject().value<Reminder>().uid, QStringLiteral("Tax"));

    // Nothing fetched: one empty group named by the default list alone.
    const ChoicePaletteItemList empty =
        ReminderChoosers::reminderGroupRows({}, list(QStringLiteral("in"), QStringLiteral("In\nbox")));
    // This lone group keeps the line break in its title and gets no suffix.
    EXPECT_EQ(titles(empty), QStringList{QStringLiteral("In\nbox")});
    EXPECT_TRUE(empty.first()->isGroup());
}

TEST(ChooserRows, ReminderCellsShowTheDueDateTintOverdueDatesAndMarksAndStrikeCompletedOnes)
{
    const QColor red(200, 0, 0);
    QColor tint = red;
    // Overdue details and priority marks are tinted with the list's colour at a quarter opacity.
    tint.setAlphaF(0.25);
    // The moment the chooser opened, against which Yesterday, Today and overdue are judged.
    const QDateTime openedAt(QDate(2026, 3, 10), QTime(12, 0));
    const auto due = [](int day, std::optional<QTime> time) { return ReminderDate{QDate(2026, 3, day), time, std::nullopt}; };
    const struct {
        int priority;
        bool completed;
        std::optional<ReminderDate> due;
        QString detailStart; // "" for no detail
        bool overdue;
        QList<std::pair<int, int>> tinted; // title stretches with the tint
        bool struck;
    } cases[] = {
        {3, false, due(9, QTime(9, 30)), QStringLiteral(" Yesterday "), true, {{0, 3}}, false},
        {5, false, due(10, QTime(11, 59)), QStringLiteral(" Today "), true, {{0, 2}}, false},
        {9, false, due(10, QTime(12, 1)), QStringLiteral(" Today "), false, {{0, 1}}, false},
        {0, false, due(11, std::nullopt), QStringLiteral(" Tomorrow"), false, {}, false},
        {0, false, ReminderDate{QDate(), std::nullopt, std::nullopt}, QString(), false, {}, false}, // does not resolve
        {1, true, std::nullopt, QString(), false, {{0, 3}}, true},
    };
    for (const auto& c : cases) {
        Reminder r = reminder(list(QStringLiteral("l"), QStringLiteral("L"), red), QStringLiteral("Title"), c.priority);
        r.completed = c.completed;
        r.due = c.due;
        auto item = ChoicePaletteItem::make(ReminderChoosers::reminderType, ReminderChoosers::reminderTitle(r));
        item->setRepresentedObject(QVariant::fromValue(r));
        ChoicePaletteTableCellView cell(false, QPalette());
        cell.setTitle(item->title());
        // Preset so that cases expecting no detail prove configureReminderCell clears it.
        cell.setDetail(QStringLiteral("left over"));
        ReminderChoosers::configureReminderCell(item, &cell, openedAt);

        // Names the case in failure messages: its title with marks and its due date.
        const std::string what = item->title().toStdString() + " due " + (c.due ? c.due->date.toString(Qt::ISODate).toStdString() : "never");
        if (c.detailStart.isEmpty())
            EXPECT_EQ(cell.detail(), QString()) << what;
        else
            EXPECT_TRUE(cell.detail().startsWith(c.detailStart)) << what << ": " << cell.detail().toStdString();
        // None of the due times falls on a whole hour, so a ":00" could only come from seconds
        // being shown.
        EXPECT_FALSE(cell.detail().contains(QStringLiteral(":00"))) << what << ": a due time shows to the minute";
        EXPECT_EQ(cell.detailBackgroundColor(), c.overdue ? tint : QColor()) << what;
        QList<std::pair<int, int>> tinted;
        bool struck = false;
        for (const QTextLayout::FormatRange& range : cell.titleFormats()) {
            // Ranges whose background is the tint; across the cases the marks are tinted whatever
            // the due date, e.g. (0, 1) for "!" though that reminder is not overdue.
            if (range.format.background().color() == tint)
                tinted.append({range.start, range.length});
            if (range.format.fontStrikeOut())
                struck = range.start == 0 && range.length == cell.title().size(); // the marks too
        }
        EXPECT_EQ(tinted, c.tinted) << what;
        EXPECT_EQ(struck, c.struck) << what;
    }

    // A group row is left as the palette made it.
    auto group = ChoicePaletteItem::make(ChoicePaletteItem::groupType, QStringLiteral("L"));
    ChoicePaletteTableCellView header(true, QPalette());
    header.setTitle(group->title());
    // A group row is handed over just as a reminder row would be, to show it is left untouched.
    ReminderChoosers::configureReminderCell(group, &header, openedAt);
    EXPECT_TRUE(header.titleFormats().isEmpty());
    EXPECT_EQ(header.detail(), QString());
}

TEST_F(ChoosersTest, TheListChooserTakesTheDefaultListAtOnceWhenAskedAndShowsTheListsOtherwise)
{
    makeList(QStringLiteral("b"), QStringLiteral("Beta"));
    makeList(QStringLiteral("a"), QStringLiteral("Alpha"));
    // Makes list "b" the default by its identifier.
    userDefaults().setObject(QStringLiteral("b"), RemindersStore::DefaultListKey);

    // Asked to take the default list, the chooser answers at once with an empty text and that
    // list, and opens no palette.
    Answer at = chooseCalendar(true);
    EXPECT_TRUE(at.answered);
    EXPECT_EQ(ChoicePaletteWindow::shownWindow(), nullptr);
    EXPECT_EQ(at.text, QString());
    EXPECT_EQ(at.titles, QStringList{QStringLiteral("Beta")});

    Answer chosen = chooseCalendar(false, [](QLineEdit* field) {
        EXPECT_EQ(shownRows(), (QStringList{QStringLiteral("Beta (Default List)"), QStringLiteral("Alpha")}));
        // Down moves from the default list to Alpha, which Return then chooses.
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Return);
    });
    EXPECT_EQ(chosen.titles, QStringList{QStringLiteral("Alpha")});
    EXPECT_FALSE(chosen.error);

    Answer cancelled = chooseCalendar(false, [](QLineEdit* field) { QTest::keyClick(field, Qt::Key_Escape); });
    EXPECT_TRUE(cancelled.answered);
    // Escape answers with all three values empty.
    EXPECT_FALSE(cancelled.text || cancelled.titles || cancelled.error);

    // The default list was deleted by another program: a message for the caller, no palette.
    QDir(storeDir.path() + QStringLiteral("/b")).removeRecursively();
    Answer gone = chooseCalendar(true);
    EXPECT_TRUE(gone.answered);
    EXPECT_EQ(ChoicePaletteWindow::shownWindow(), nullptr);
    EXPECT_FALSE(gone.titles);
    ASSERT_TRUE(gone.error);
    // The default setting still names "b", whose folder is gone, so the caller gets an error
    // instead of a list.
    EXPECT_TRUE(gone.error->message.contains(QStringLiteral("no longer exists"))) << gone.error->toString().toStdString();
    // With the palette the remaining lists are offered, none marked as the default.
    chooseCalendar(false, [](QLineEdit* field) {
        EXPECT_EQ(shownRows(), QStringList{QStringLiteral("Alpha")});
        QTest::keyClick(field, Qt::Key_Escape);
    });
}

TEST_F(ChoosersTest, TheRemindersChooserShowsTheStoresRemindersOrAnEmptyDefaultGroupOrTheStoresError)
{
    // A pointer to the static member, callable as a plain function.
    const auto choose = &ChoosersTest::chooseReminders;

    // No list at all: the store's message, no palette.
    Answer none = choose(false, false, {});
    EXPECT_TRUE(none.answered);
    EXPECT_FALSE(none.titles);
    ASSERT_TRUE(none.error);
    EXPECT_EQ(none.error->message, QStringLiteral("There is no reminder list."));

    // An empty list: one group, nothing to choose; Return keeps the palette open.
    makeList(QStringLiteral("in"), QStringLiteral("Inbox"));
    // The lone group row has nothing to choose, so Return does nothing and Escape then cancels.
    Answer empty = choose(false, false, [](QLineEdit* field) {
        EXPECT_EQ(shownRows(), QStringList{QStringLiteral("Inbox")});
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_NE(ChoicePaletteWindow::shownWindow(), nullptr);
        QTest::keyClick(field, Qt::Key_Escape);
    });
    EXPECT_TRUE(empty.answered);
    EXPECT_FALSE(empty.titles || empty.error);

    // Completed reminders only when asked for, struck through; the default list's only when asked.
    writeFile(storeDir.path() + QStringLiteral("/in/a.ics"), todo(QStringLiteral("a"), {QStringLiteral("SUMMARY:Open"), QStringLiteral("PRIORITY:5")}));
    // STATUS:COMPLETED makes b completed, so it shows only when includeCompleted is set.
    writeFile(storeDir.path() + QStringLiteral("/in/b.ics"), todo(QStringLiteral("b"), {QStringLiteral("SUMMARY:Closed"), QStringLiteral("STATUS:COMPLETED")}));
    makeList(QStringLiteral("zz"), QStringLiteral("Other"));
    writeFile(storeDir.path() + QStringLiteral("/zz/c.ics"), todo(QStringLiteral("c"), {QStringLiteral("SUMMARY:Elsewhere")}));
    const struct {
        bool alwaysUseDefaultList;
        bool includeCompleted;
        QStringList rows;
        QStringList chosen; // the first row and the next that can be chosen
    } cases[] = {
        {false, false, {QStringLiteral("Inbox (Default List)"), QStringLiteral("!! Open"), QStringLiteral("Other"), QStringLiteral("Elsewhere")},
         {QStringLiteral("Open"), QStringLiteral("Elsewhere")}},
        {true, false, {QStringLiteral("Inbox (Default List)"), QStringLiteral("!! Open")}, {QStringLiteral("Open")}},
        {true, true, {QStringLiteral("Inbox (Default List)"), QStringLiteral("!! Open"), QStringLiteral("Closed")},
         {QStringLiteral("Open"), QStringLiteral("Closed")}},
    };
    for (const auto& c : cases) {
        Answer answer = choose(c.alwaysUseDefaultList, c.includeCompleted, [&](QLineEdit* field) {
            // shownRows gives cell titles without indentation, hence "!! Open" for priority 5 with
            // no leading blank.
            EXPECT_EQ(shownRows(), c.rows) << c.alwaysUseDefaultList << c.includeCompleted;
            // Shift+Down extends the selection to the next choosable row, so two reminders come
            // back where there is one and one where there is not.
            QTest::keyClick(field, Qt::Key_Down, Qt::ShiftModifier);
            QTest::keyClick(field, Qt::Key_Return);
        });
        EXPECT_EQ(answer.titles, c.chosen);
    }
}

} // namespace
