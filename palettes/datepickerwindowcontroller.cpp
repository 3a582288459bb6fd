/*
 * Opens a date picker and ends it. openDatePicker builds the window, its view controller and this
 * controller, wires the view controller's completion to closeAndComplete, and shows the window
 * over its owner. A pick or a cancel, whether from keys, deactivation or the owner's window, goes
 * through performPickDate, which calls that completion at most once.
 */
#include "palettes/datepickerwindowcontroller.h"

#include "palettes/datepickerviewcontroller.h"
#include "palettes/palettewindow.h"
#include "vetch/vetchscriptcontext.h"

#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>

DatePickerWindowController::DatePickerWindowController(DatePickerWindow* window, DatePickerViewController* viewController)
    : QObject(window), m_window(window), m_viewController(viewController)
{
    // The window owns this controller and this controller owns the view controller, so deleting
    // the window after its close deletes both.
    viewController->setParent(this);
    auto* layout = new QVBoxLayout(window);
    // The 1-pixel margin leaves the window's drawn edge uncovered. The fixed-size constraint sizes
    // the window to its content.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(viewController->view());
    connect(window, &PaletteWindow::resignedKey, this, &DatePickerWindowController::windowDidResignKey);
}

void DatePickerWindowController::showDatePicker(QWidget* parent, const QString& placeholder,
                                                const std::optional<QString>& dateStringTemplate,
                                                const CompletionHandler& completionHandler)
{
    openDatePicker(parent, placeholder, dateStringTemplate, completionHandler);
}

DatePickerWindowController* DatePickerWindowController::openDatePicker(QWidget* parent, const QString& placeholder,
                                                                       const std::optional<QString>& dateStringTemplate,
                                                                       const CompletionHandler& completionHandler)
{
    auto* window = new DatePickerWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* viewController = new DatePickerViewController(*VetchOutline::sharedContext());
    auto* controller = new DatePickerWindowController(window, viewController);

    viewController->setPlaceholderString(placeholder);
    if (dateStringTemplate)
        viewController->setDateTextTemplate(*dateStringTemplate);
    // Sized after the placeholder and template are set, since both change the field and the
    // message line.
    window->adjustSize();
    viewController->setCompletionHandler([controller, completionHandler](const std::optional<QDateTime>& date) {
        controller->closeAndComplete(completionHandler, date);
    });

    // Held through a QPointer, so an owner's window deleted before the close leaves it null.
    controller->m_parentWindow = parent ? parent->window() : nullptr;
    controller->watchOwnerWindow();
    window->placeOverOwner(parent);
    window->showAndActivate();
    viewController->dateTextField()->setFocus(Qt::ActiveWindowFocusReason);
    return controller;
}

void DatePickerWindowController::closeAndComplete(const CompletionHandler& completion, const std::optional<QDateTime>& date)
{
    // The window goes later (it deletes itself on close), with this controller.
    ++m_isClosingWindowAfterPerformingCommand;
    // Closing deactivates the window, which emits resignedKey. The raised counter keeps
    // windowDidResignKey from cancelling then.
    m_window->close();
    --m_isClosingWindowAfterPerformingCommand;
    PaletteWindow::reactivateOwnerLater(m_parentWindow);
    // The completion runs after the close, so it may open another palette; reactivateOwnerLater
    // then leaves that palette active.
    if (completion)
        completion(date);
}

void DatePickerWindowController::windowDidResignKey()
{
    if (m_isClosingWindowAfterPerformingCommand != 0)
        return;
    m_viewController->performPickDate(std::nullopt);
}

void DatePickerWindowController::watchOwnerWindow()
{
    if (!m_parentWindow)
        return;
    m_parentWindow->installEventFilter(this);
    // The owner's window being destroyed also cancels; a later cancel finds no handler.
    connect(m_parentWindow, &QObject::destroyed, this, [this] { m_viewController->performPickDate(std::nullopt); });
}

bool DatePickerWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // A spontaneous hide is the window system's (a minimized window); the owner stays.
    if (watched == m_parentWindow && event->type() == QEvent::Hide && !event->spontaneous())
        m_viewController->performPickDate(std::nullopt);
    return QObject::eventFilter(watched, event);
}
