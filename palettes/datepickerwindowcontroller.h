// The one way the script editor asks the user for a date: showDatePicker opens a fresh date
// picker (a frameless palette window) centred on the caller's window. The caller's completion
// is called once, on the main thread, after the picker's window has closed: with the date on
// Return, with none on Escape, Tab, Backtab, when the picker stops being the active window, or
// when the caller's window closes or goes.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class DatePickerViewController;
class DatePickerWindow;
class QWidget;

// Each picker has its own controller, window and view controller; the window owns the other two
// and deletes itself once it has closed (an open picker needs no other owner).
class DatePickerWindowController : public QObject {
    Q_OBJECT
public:
    using CompletionHandler = std::function<void(const std::optional<QDateTime>& date)>;

    // `parent` may be null: the picker then opens centred on the screen. Without a template the
    // message line is the date's text alone ("%@"). Returns at once.
    static void showDatePicker(QWidget* parent, const QString& placeholder, const std::optional<QString>& dateStringTemplate,
                               const CompletionHandler& completionHandler);
    // showDatePicker, answering the picker's controller (alive until its window closes).
    static DatePickerWindowController* openDatePicker(QWidget* parent, const QString& placeholder,
                                                      const std::optional<QString>& dateStringTemplate,
                                                      const CompletionHandler& completionHandler);

    DatePickerWindow* window() const { return m_window; }
    DatePickerViewController* datePickerViewController() const { return m_viewController; }

    // Non-zero only while the controller closes its window to complete: the window stops being
    // active then, and that must not be taken for a cancel.
    qint64 isClosingWindowAfterPerformingCommand() const { return m_isClosingWindowAfterPerformingCommand; }

    // The window stopped being the active window: unless the controller is closing it, the
    // picker is cancelled.
    void windowDidResignKey();

protected:
    // The owner's window hidden (closed) by the application: see watchOwnerWindow.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DatePickerWindowController(DatePickerWindow* window, DatePickerViewController* viewController);
    // Closes the window, then calls the caller's completion.
    void closeAndComplete(const CompletionHandler& completion, const std::optional<QDateTime>& date);
    // A picker whose owner's window closes or goes is cancelled: it would stand alone over
    // nothing, and answer a caller whose window is gone.
    void watchOwnerWindow();

    DatePickerWindow* m_window;
    DatePickerViewController* m_viewController;
    qint64 m_isClosingWindowAfterPerformingCommand = 0;
    QPointer<QWidget> m_parentWindow; // activated again after the close when nothing else is
};
