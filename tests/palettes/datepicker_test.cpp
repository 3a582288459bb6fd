// The date picker: phrases typed into it read as dates, its keys, its message template, its
// calendar, and how it ends (once, after its window closed).
#include "palettes/datepickerviewcontroller.h"
#include "palettes/datepickerwindowcontroller.h"
#include "palettetest.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace {

// What a picker's completion was called with.
struct DateAnswer {
    // Counts every call of the completion handler; the tests expect exactly one call once a picker
    // has ended, and none while it is still open.
    int calls = 0;
    // The last answer passed to the handler; std::nullopt means the picker was cancelled.
    std::optional<QDateTime> date;
    // Whether the picker's window was still visible when the handler ran; every test expects
    // false, so a picker answers only after its window has closed.
    bool windowVisibleWhenCalled = false;
    // A QPointer becomes null if the window is deleted, so the handler and closes() can check it
    // even after the picker has gone.
    QPointer<DatePickerWindow> window;

    // The lambda captures this, so the DateAnswer must outlive the picker's answer; each test
    // keeps it on the stack for the whole case.
    DatePickerWindowController::CompletionHandler handler()
    {
        return [this](const std::optional<QDateTime>& answered) {
            ++calls;
            date = answered;
            // A window that has already been deleted counts as not visible.
            windowVisibleWhenCalled = window && window->isVisible();
        };
    }
};

class DatePickerTest : public PaletteWindowTest {
protected:
    // Opens a picker with the placeholder "Due Date", either over owner or with no parent. It then
    // waits up to 3000 ms for the picker to become the active window, so the key clicks that
    // follow reach its field.
    DatePickerWindowController* openPicker(DateAnswer& answer, const std::optional<QString>& dateTemplate = std::nullopt,
                                           bool withParent = true)
    {
        DatePickerWindowController* picker = DatePickerWindowController::openDatePicker(
            withParent ? owner.get() : nullptr, QStringLiteral("Due Date"), dateTemplate, answer.handler());
        // This is set before the wait, so an answer given while the picker is still activating is
        // compared against this window.
        answer.window = picker->window();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == picker->window(); }, 3000));
        return picker;
    }

    static QLineEdit* field(DatePickerWindowController* picker) { return picker->datePickerViewController()->dateTextField(); }
    static QString message(DatePickerWindowController* picker)
    {
        return picker->datePickerViewController()->messageTextField()->text();
    }
    static QDate calendarDay(DatePickerWindowController* picker)
    {
        return picker->datePickerViewController()->datePicker()->selectedDate();
    }

    // The time defaults to midnight, which is the "start of the day" the picker answers for a date
    // without a time.
    static QDateTime at(QDate day, int hour = 0, int minute = 0) { return QDateTime(day, QTime(hour, minute)); }
    // This is the day format the message line shows, e.g. 2026-12-24.
    static QString text(QDate day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }
    static QDate today() { return QDate::currentDate(); }
    static QDate nextFriday()
    {
        // The number of days ahead to the coming Friday: on a Wednesday (day 3), (5 - 3 + 7) % 7 =
        // 2. On a Friday it is 0, which becomes 7, so "next friday" is never today.
        const int ahead = (Qt::Friday - today().dayOfWeek() + 7) % 7;
        return today().addDays(ahead == 0 ? 7 : ahead);
    }
};

// The message line shows this whenever the text gives no date, whatever the template.
const QString invalid = QStringLiteral("Invalid\nTry \u201Cnext week\u201D");

TEST_F(DatePickerTest, OpensCentredOnItsParentWithTheFieldFocusedOnTodayAtTheStartOfTheDay)
{
    DateAnswer answer;
    DatePickerWindowController* picker = openPicker(answer);
    DatePickerWindow* window = picker->window();
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // A Manhattan distance of up to 2 pixels allows for rounding when the window is centred.
    EXPECT_LE((window->frameGeometry().center() - owner->frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(QApplication::focusWidget(), field(picker));
    EXPECT_EQ(field(picker)->placeholderText(), QStringLiteral("Due Date"));
    EXPECT_EQ(DatePickerWindow::shownWindow(), window);
    // Without a template the message line is the date alone.
    EXPECT_EQ(message(picker), text(today()));
    EXPECT_EQ(picker->datePickerViewController()->calendarDate(), at(today()));
    EXPECT_EQ(calendarDay(picker), today());

    DateAnswer second;
    // With no parent, the picker centres on its screen's available geometry instead.
    DatePickerWindowController* unowned = openPicker(second, std::nullopt, false);
    const QRect screen = unowned->window()->screen()->availableGeometry();
    EXPECT_LE((unowned->window()->frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

TEST_F(DatePickerTest, PhrasesTypedIntoTheFieldAreAnsweredAsDates)
{
    // [typed, the date answered (invalid: none)]
    const struct {
        const char* typed;
        QDateTime date;
    } cases[] = {
        {"today", at(today())},
        {"tomorrow", at(today().addDays(1))},
        {"next friday", at(nextFriday())},
        {"2026-12-24", at(QDate(2026, 12, 24))},
        {"tomorrow 5pm", at(today().addDays(1), 17)},
        {"nonsense", QDateTime()},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        DateAnswer answer;
        DatePickerWindowController* picker = openPicker(answer);
        QTest::keyClicks(field(picker), typed);
        // For text that parses, the controller's date, the calendar's day and the start of the
        // message all agree, and Return answers once with that date.
        if (c.date.isValid()) {
            EXPECT_EQ(picker->datePickerViewController()->date(), c.date) << c.typed;
            EXPECT_EQ(calendarDay(picker), c.date.date()) << c.typed;
            EXPECT_TRUE(message(picker).startsWith(text(c.date.date()))) << c.typed;
            QTest::keyClick(field(picker), Qt::Key_Return);
            EXPECT_EQ(answer.calls, 1) << c.typed;
            EXPECT_EQ(answer.date, c.date) << c.typed;
        } else {
            EXPECT_EQ(picker->datePickerViewController()->date(), std::nullopt) << c.typed;
            EXPECT_EQ(message(picker), invalid) << c.typed;
            // Text that stops parsing leaves the calendar on the last good date.
            EXPECT_EQ(calendarDay(picker), today()) << c.typed;
            // Return would not end a picker whose text gives no date, so Escape closes it here.
            QTest::keyClick(field(picker), Qt::Key_Escape);
        }
        // Each case must close its window before the next picker opens.
        EXPECT_TRUE(closes(answer.window)) << c.typed;
    }
}

TEST_F(DatePickerTest, TheKeysTakeTheDateOrCancelOnceAndOnlyAfterTheWindowClosed)
{
    // [typed, key, answers, the date answered]
    const struct {
        const char* typed;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool answers;
        QDateTime date;
    } cases[] = {
        {"", Qt::Key_Return, {}, true, at(today())}, // the start of the calendar's day
        {"", Qt::Key_Enter, Qt::KeypadModifier, true, at(today())},
        {"2026-12-24", Qt::Key_Return, {}, true, at(QDate(2026, 12, 24))},
        {"nonsense", Qt::Key_Return, {}, false, {}}, // a beep; the picker stays open
        {"2026-12-24", Qt::Key_Escape, {}, true, {}},
        {"2026-12-24", Qt::Key_Tab, {}, true, {}},
        {"2026-12-24", Qt::Key_Tab, Qt::ShiftModifier, true, {}},
        {"2026-12-24", Qt::Key_Backtab, {}, true, {}},
    };
    for (const auto& c : cases) {
        const QString label = QStringLiteral("\"%1\" key %2").arg(QLatin1String(c.typed)).arg(c.key);
        DateAnswer answer;
        DatePickerWindowController* picker = openPicker(answer);
        QTest::keyClicks(field(picker), QString::fromUtf8(c.typed));
        QTest::keyClick(field(picker), c.key, c.modifiers);
        // Return on text that gives no date leaves the picker open and unanswered; the Escape that
        // follows then answers std::nullopt.
        if (!c.answers) {
            EXPECT_EQ(answer.calls, 0) << label.toStdString();
            EXPECT_TRUE(answer.window->isVisible()) << label.toStdString();
            QTest::keyClick(field(picker), Qt::Key_Escape);
            EXPECT_EQ(answer.calls, 1) << label.toStdString();
            EXPECT_EQ(answer.date, std::nullopt) << label.toStdString();
        } else {
            EXPECT_EQ(answer.calls, 1) << label.toStdString();
            EXPECT_EQ(answer.date.value_or(QDateTime()), c.date) << label.toStdString();
        }
        EXPECT_FALSE(answer.windowVisibleWhenCalled) << label.toStdString();
        // Keys after the end call nothing.
        picker->datePickerViewController()->doCommand(DatePickerViewController::Command::CancelOperation);
        ASSERT_TRUE(closes(answer.window)) << label.toStdString();
        // This short wait lets posted events, such as the window's close, run before the calls are
        // counted again.
        QTest::qWait(20);
        EXPECT_EQ(answer.calls, 1) << "the window's close cancelled again: " << label.toStdString();
        // Activating owner again makes the next case open from the same starting state.
        owner->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == owner.get(); }, 3000));
    }
}

TEST_F(DatePickerTest, APickerThatStopsBeingActiveAnswersNoneOnce)
{
    DateAnswer answer;
    DatePickerWindowController* picker = openPicker(answer);
    // The typed date is discarded: losing activation answers none.
    QTest::keyClicks(field(picker), QStringLiteral("tomorrow"));
    owner->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.calls > 0; }, 3000));
    EXPECT_EQ(answer.date, std::nullopt);
    EXPECT_FALSE(answer.windowVisibleWhenCalled);
    ASSERT_TRUE(closes(answer.window));
    EXPECT_EQ(answer.calls, 1);
}

// The window it stands over closes, or goes, while the picker is still the active window.
TEST_F(DatePickerTest, APickerWhoseOwnerWindowClosesOrGoesAnswersNoneOnce)
{
    // The closed case runs first because owner still exists afterwards; the destroyed case then
    // opens over it and resets it.
    for (const bool destroyed : {false, true}) {
        DateAnswer answer;
        DatePickerWindowController* picker = openPicker(answer);
        QTest::keyClicks(field(picker), QStringLiteral("tomorrow"));
        if (destroyed)
            owner.reset();
        else
            owner->close();
        // The answer arrives synchronously, during the close or destruction itself.
        EXPECT_EQ(answer.calls, 1) << "destroyed: " << destroyed;
        EXPECT_EQ(answer.date, std::nullopt) << "destroyed: " << destroyed;
        EXPECT_FALSE(answer.windowVisibleWhenCalled) << "destroyed: " << destroyed;
        ASSERT_TRUE(closes(answer.window)) << "destroyed: " << destroyed;
        EXPECT_EQ(answer.calls, 1) << "destroyed: " << destroyed;
    }
}

TEST_F(DatePickerTest, TheTemplateReplacesOnlyItsFirstPlaceholderAndReadsNoOtherFormat)
{
    // [template, message for 2026-12-24]
    const struct {
        const char* dateTemplate;
        const char* message;
    } cases[] = {
        {"@due(%@)", "@due(2026-12-24)"},
        {"%s %n %@ %@ %%", "%s %n 2026-12-24 %@ %%"},
        {"%1 %@", "%1 2026-12-24"},
        {"no date here %d", "no date here %d"},
        {"", ""},
    };
    for (const auto& c : cases) {
        DateAnswer answer;
        DatePickerWindowController* picker = openPicker(answer, QString::fromUtf8(c.dateTemplate));
        QTest::keyClicks(field(picker), QStringLiteral("2026-12-24"));
        EXPECT_EQ(message(picker), QString::fromUtf8(c.message)) << c.dateTemplate;
        // Text that gives no date says so whatever the template.
        QTest::keyClicks(field(picker), QStringLiteral("x"));
        EXPECT_EQ(message(picker), invalid) << c.dateTemplate;
        QTest::keyClick(field(picker), Qt::Key_Escape);
        EXPECT_TRUE(closes(answer.window));
    }
}

TEST_F(DatePickerTest, ArrowsMoveTheCalendarByDaysAndWeeksKeepingTheTimeOfDay)
{
    DateAnswer answer;
    DatePickerWindowController* picker = openPicker(answer, QStringLiteral("@due(%@)"));
    const QDate tomorrow = today().addDays(1);
    // This sets the calendar to tomorrow at 17:00. Down and Up move it by 7 days and Right and
    // Left by 1, so the offsets below run +7, +8, +1, 0 and -1.
    QTest::keyClicks(field(picker), QStringLiteral("tomorrow 5pm"));
    // [key, the calendar's date after it]
    const struct {
        Qt::Key key;
        QDateTime date;
    } moves[] = {
        {Qt::Key_Down, at(tomorrow.addDays(7), 17)},
        {Qt::Key_Right, at(tomorrow.addDays(8), 17)},
        {Qt::Key_Up, at(tomorrow.addDays(1), 17)},
        {Qt::Key_Left, at(tomorrow, 17)},
        {Qt::Key_Left, at(tomorrow.addDays(-1), 17)},
    };
    for (const auto& m : moves) {
        QTest::keyClick(field(picker), m.key);
        // Each move rewrites the field as the day, the time and a trailing space, with the caret
        // at the end.
        const QString written = text(m.date.date()) + QStringLiteral(" 17:00 ");
        EXPECT_EQ(picker->datePickerViewController()->calendarDate(), m.date) << m.key;
        EXPECT_EQ(calendarDay(picker), m.date.date()) << m.key;
        EXPECT_EQ(field(picker)->text(), written) << m.key;
        EXPECT_EQ(field(picker)->cursorPosition(), written.size()) << m.key;
        EXPECT_EQ(message(picker), QStringLiteral("@due(%1 17:00)").arg(text(m.date.date()))) << m.key;
    }
    // The arrows start from the calendar, not from text that stopped giving a date.
    QTest::keyClicks(field(picker), QStringLiteral("junk"));
    EXPECT_EQ(message(picker), invalid);
    QTest::keyClick(field(picker), Qt::Key_Right);
    EXPECT_EQ(field(picker)->text(), text(tomorrow) + QStringLiteral(" 17:00 "));
    // With a modifier the arrows stay with the field's caret and selection.
    QTest::keyClick(field(picker), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(field(picker)->selectedText(), QStringLiteral(" "));
    EXPECT_EQ(field(picker)->text(), text(tomorrow) + QStringLiteral(" 17:00 "));
    EXPECT_EQ(answer.calls, 0);

    // Return answers the calendar's date, tomorrow at 17:00.
    QTest::keyClick(field(picker), Qt::Key_Return);
    EXPECT_EQ(answer.date, at(tomorrow, 17));
}

TEST_F(DatePickerTest, AClickInTheCalendarWritesTheStartOfThatDayAndKeepsTheKeysInTheField)
{
    DateAnswer answer;
    DatePickerWindowController* picker = openPicker(answer);
    QTest::keyClicks(field(picker), QStringLiteral("2026-12-24 9:30"));
    ASSERT_EQ(picker->datePickerViewController()->calendarDate(), at(QDate(2026, 12, 24), 9, 30));
    // The cell of the 10th of the month shown.
    auto* days = picker->datePickerViewController()->datePicker()->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    QModelIndex tenth;
    // The search starts at row 1 and accepts a match only before row 4, so the "10" found belongs
    // to the month shown and not to the start of the next month. The inner break ends only the
    // column loop; the outer condition stops once a cell is found.
    for (int row = 1; row < days->model()->rowCount() && !tenth.isValid(); ++row) {
        for (int column = 0; column < days->model()->columnCount(); ++column) {
            const QModelIndex cell = days->model()->index(row, column);
            if (cell.data().toString() == QStringLiteral("10") && row < 4) {
                tenth = cell;
                break;
            }
        }
    }
    ASSERT_TRUE(tenth.isValid());
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(tenth).center());
    // A click writes the start of the clicked day, dropping the 9:30 that was typed.
    EXPECT_EQ(field(picker)->text(), QStringLiteral("2026-12-10 "));
    EXPECT_EQ(picker->datePickerViewController()->calendarDate(), at(QDate(2026, 12, 10)));
    EXPECT_EQ(QApplication::focusWidget(), field(picker));
    QTest::keyClick(field(picker), Qt::Key_Return);
    EXPECT_EQ(answer.date, at(QDate(2026, 12, 10)));
}

} // namespace
