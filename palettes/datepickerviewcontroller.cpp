/*
 * Builds the date picker's content and keeps its three views in step. Each edit of the field, new
 * template or set text runs updateUI, which parses the text through the script context, writes the
 * message line and moves the calendar to the date found. Arrow commands and calendar clicks work
 * the other way: they write a formatted date into the field and then run updateUI on that text.
 * Return, Escape, Tab and Backtab end the picker through performPickDate, which gives the result
 * to the completion handler at most once.
 */
#include "palettes/datepickerviewcontroller.h"

#include "palettes/palettefield.h"
#include "vetch/outline/datetime.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <utility>

namespace {
// The template with its first "%@" replaced by the date's text. The template comes from a
// script: nothing else in it is read as a format.
QString messageForTemplate(const QString& dateTextTemplate, const QString& dateText)
{
    // Only the first occurrence is replaced: "From %@ to %@" with "Fri" gives "From Fri to %@",
    // and a template without "%@" is shown unchanged.
    const qsizetype at = dateTextTemplate.indexOf(QStringLiteral("%@"));
    if (at < 0)
        return dateTextTemplate;
    return QString(dateTextTemplate).replace(at, 2, dateText);
}
} // namespace

using Command = DatePickerViewController::Command;

std::optional<Command> DatePickerViewController::commandForKey(const QKeyEvent& event)
{
    // The keypad flag is dropped so that the keypad's arrows count as plain arrows. An arrow with
    // Shift, Control or Alt gives no command, so the field moves or extends its selection.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    switch (event.key()) {
    case Qt::Key_Up:
        return plain ? std::optional(Command::MoveUp) : std::nullopt;
    case Qt::Key_Down:
        return plain ? std::optional(Command::MoveDown) : std::nullopt;
    case Qt::Key_Left:
        return plain ? std::optional(Command::MoveLeft) : std::nullopt;
    case Qt::Key_Right:
        return plain ? std::optional(Command::MoveRight) : std::nullopt;
    default:
        // Keys other than the arrows are decided by the shared end keys, whatever their modifiers.
        return paletteEndCommand<Command>(event);
    }
}

DatePickerViewController::DatePickerViewController(VetchScriptContext& context, QObject* parent)
    : platform::ViewController(parent), m_context(context)
{
    QVBoxLayout* layout = makePaletteContent(QStringLiteral("DatePicker"));
    QWidget* view = layout->parentWidget();

    m_dateTextField = new QLineEdit(view);
    addPaletteField(layout, m_dateTextField, this);

    m_messageTextField = new QLabel(view);
    m_messageTextField->setAlignment(Qt::AlignCenter);
    m_messageTextField->setForegroundRole(QPalette::PlaceholderText);
    // Room for the two lines of the message for text that gives no date, so that the window
    // keeps its size while the user types.
    m_messageTextField->setMinimumHeight(2 * m_messageTextField->fontMetrics().lineSpacing());
    layout->addWidget(m_messageTextField);

    m_datePicker = new QCalendarWidget(view);
    m_datePicker->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The keys stay with the date field: a click picks a day without taking the focus.
    m_datePicker->setFocusPolicy(Qt::NoFocus);
    // The calendar's inner day view can take the focus on its own, so its policy is turned off
    // too.
    for (QAbstractItemView* days : m_datePicker->findChildren<QAbstractItemView*>())
        days->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_datePicker);

    setView(view);
    // Focusing the view focuses the field, whose event filter carries the palette keys.
    view->setFocusProxy(m_dateTextField);

    connect(m_dateTextField, &QLineEdit::textEdited, this, &DatePickerViewController::updateUI);
    connect(m_datePicker, &QCalendarWidget::clicked, this, &DatePickerViewController::pickedCalendar);

    // date() of the still empty field reads m_calendarDate, so it must be set before updateUI.
    // updateUI then stores the start of that day, so the calendar date opens at midnight today,
    // not at the current time.
    setCalendarDate(QDateTime::currentDateTime());
    updateUI();
}

void DatePickerViewController::setDateTextTemplate(const QString& dateTextTemplate)
{
    m_dateTextTemplate = dateTextTemplate;
    updateUI();
}

QString DatePickerViewController::placeholderString() const
{
    return m_dateTextField->placeholderText();
}

void DatePickerViewController::setPlaceholderString(const QString& placeholder)
{
    m_dateTextField->setPlaceholderText(placeholder);
}

QString DatePickerViewController::dateString() const
{
    return m_dateTextField->text();
}

void DatePickerViewController::setDateString(const QString& text)
{
    m_dateTextField->setText(text);
    updateUI();
}

std::optional<QDateTime> DatePickerViewController::date() const
{
    const QString text = m_dateTextField->text();
    // Text that the parser cannot read gives none. An empty field instead gives the shown day, so
    // Return on an empty field takes that day.
    if (!text.isEmpty())
        return DateTime::parse(text, m_context);
    return m_calendarDate.date().startOfDay();
}

void DatePickerViewController::updateUI()
{
    const std::optional<QDateTime> picked = date();
    // With no date, the calendar stays on the last date found and the template is not used.
    if (!picked) {
        m_messageTextField->setText(
            QCoreApplication::translate("DatePicker", "Invalid\nTry \u201Cnext week\u201D", "message"));
        return;
    }
    const QString dateText = DateTime::format(*picked, DateTime::Granularity::Automatic, DateTime::Style::Absolute, m_context);
    m_messageTextField->setText(messageForTemplate(m_dateTextTemplate, dateText));
    // The parsed time of day is kept here, so later arrow moves start from it.
    setCalendarDate(*picked);
}

void DatePickerViewController::updateDateFieldWithNewDate(const QDateTime& date)
{
    // The trailing space lets the user type on after the date. updateUI then parses this text
    // again, so the calendar follows what the text gives, not `date` itself.
    m_dateTextField->setText(
        DateTime::format(date, DateTime::Granularity::Automatic, DateTime::Style::Absolute, m_context) + u' ');
    m_dateTextField->end(false);
    updateUI();
}

void DatePickerViewController::pickedCalendar()
{
    // The clicked day at its start: the time of day in the calendar date is not kept.
    updateDateFieldWithNewDate(m_datePicker->selectedDate().startOfDay());
}

bool DatePickerViewController::doCommand(Command command)
{
    switch (command) {
    case Command::MoveUp:
        // Up and Down move 7 days from the calendar date, and Left and Right move 1 day. For
        // example, a Wednesday at 09:00 goes with Up to the Wednesday before at 09:00.
        moveCalendarDate(-7);
        return true;
    case Command::MoveDown:
        moveCalendarDate(7);
        return true;
    case Command::MoveLeft:
        moveCalendarDate(-1);
        return true;
    case Command::MoveRight:
        moveCalendarDate(1);
        return true;
    case Command::InsertNewline:
        // Return over text that gives no date beeps and keeps the picker open. The key is taken
        // either way, so the field never sees it.
        if (const std::optional<QDateTime> picked = date())
            performPickDate(picked);
        else
            QApplication::beep();
        return true;
    case Command::CancelOperation:
    case Command::InsertTab:
    case Command::InsertBacktab:
        // Escape, Tab and Backtab cancel, so the handler gets no date.
        performPickDate(std::nullopt);
        return true;
    }
    // Reached only by a value that matches no enumerator.
    return false;
}

void DatePickerViewController::performPickDate(const std::optional<QDateTime>& date)
{
    // The handler is taken out before it runs. A second call, such as a cancel while the window
    // closes after a pick, finds none and does nothing.
    if (CompletionHandler handler = std::exchange(m_completionHandler, nullptr))
        handler(date);
}

bool DatePickerViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Only the field's events are read as palette keys. ShortcutOverride for a command key is
    // accepted, so the application's shortcuts cannot take that key.
    if (watched == m_dateTextField)
        return filterPaletteKey(event, &commandForKey, [this](Command command) { return doCommand(command); });
    return platform::ViewController::eventFilter(watched, event);
}

void DatePickerViewController::setCalendarDate(const QDateTime& date)
{
    m_calendarDate = date;
    m_datePicker->setSelectedDate(date.date());
    m_datePicker->setCurrentPage(date.date().year(), date.date().month());
}

void DatePickerViewController::moveCalendarDate(int days)
{
    // By calendar days, so that the time of day stays across a change of daylight saving time.
    const QDateTime moved = m_calendarDate.addDays(days);
    // A date out of range leaves the field and the calendar as they were.
    if (!moved.isValid())
        return;
    updateDateFieldWithNewDate(moved);
}
