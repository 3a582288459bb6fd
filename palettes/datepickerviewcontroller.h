// The content of the date picker: a field in which the user types a date in words ("next
// friday", "+3d", "2026-12-24"), read by the editor script's date parser on every keystroke,
// a message line that shows the date found (through the caller's template) or says that the
// text gives none, and a calendar kept on the last date the text gave. The keys of the field
// move the calendar by days (Left, Right) and weeks (Up, Down) and write the new date into the
// field; Return takes the date (beeps when there is none), Escape, Tab and Backtab cancel. The
// choice or the cancellation goes through the completion handler, at most once.
#pragma once

#include "platform/viewcontroller.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class QCalendarWidget;
class QKeyEvent;
class QLabel;
class QLineEdit;
class VetchScriptContext;

class DatePickerViewController : public platform::ViewController {
    Q_OBJECT
public:
    using CompletionHandler = std::function<void(const std::optional<QDateTime>& date)>;

    // The commands the date field's keys send.
    enum class Command {
        MoveUp,    // a week earlier
        MoveDown,  // a week later
        MoveLeft,  // a day earlier
        MoveRight, // a day later
        InsertNewline,
        CancelOperation,
        InsertTab,
        InsertBacktab,
    };
    // The command of a key pressed in the date field; none for keys the field handles itself
    // (the arrows with a modifier among them: they move and extend the field's selection).
    static std::optional<Command> commandForKey(const QKeyEvent& event);

    // The context runs the script's date parser and formatter; it must outlive the controller.
    explicit DatePickerViewController(VetchScriptContext& context, QObject* parent = nullptr);

    QLineEdit* dateTextField() const { return m_dateTextField; }
    QLabel* messageTextField() const { return m_messageTextField; }
    QCalendarWidget* datePicker() const { return m_datePicker; }

    const CompletionHandler& completionHandler() const { return m_completionHandler; }
    void setCompletionHandler(CompletionHandler handler) { m_completionHandler = std::move(handler); }

    // The message line's text: its first "%@" receives the date's text; any other "%" is text.
    QString dateTextTemplate() const { return m_dateTextTemplate; }
    void setDateTextTemplate(const QString& dateTextTemplate); // then updateUI()
    QString placeholderString() const;
    void setPlaceholderString(const QString& placeholder);
    QString dateString() const;
    void setDateString(const QString& text); // then updateUI()

    // The date the field's text gives (none when it gives none); for an empty field, the start
    // of the calendar's day.
    std::optional<QDateTime> date() const;
    // The calendar's date with its time of day (the calendar itself shows only the day).
    QDateTime calendarDate() const { return m_calendarDate; }

    // The message line from date(), and the calendar on the date when there is one.
    void updateUI();
    // Writes the date's text and a space into the field (to type on after it), caret at the end.
    void updateDateFieldWithNewDate(const QDateTime& date);
    // The calendar's action: its day, at the start of the day, into the field.
    void pickedCalendar();
    // Performs a key's command; false when the field should handle the key as usual.
    bool doCommand(Command command);
    // Calls the completion handler, when there is one, with the date or none, and clears it.
    void performPickDate(const std::optional<QDateTime>& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setCalendarDate(const QDateTime& date);
    void moveCalendarDate(int days);

    VetchScriptContext& m_context;
    QLineEdit* m_dateTextField = nullptr;
    QLabel* m_messageTextField = nullptr;
    QCalendarWidget* m_datePicker = nullptr;
    QDateTime m_calendarDate;
    QString m_dateTextTemplate = QStringLiteral("%@");
    CompletionHandler m_completionHandler;
};
