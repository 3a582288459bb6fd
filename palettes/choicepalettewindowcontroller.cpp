/*
 * Builds a palette window around a view controller, routes the view controller's completion to
 * closing the window, and treats the window losing key status as a cancellation. openChoicePalette
 * creates the window, which is deleted when it closes, then the view controller and this
 * controller, and configures them before the window is shown. A counter is raised only while the
 * window closes after a completion, so the resign-key that the close itself causes does not report
 * a second cancellation.
 */
#include "palettes/choicepalettewindowcontroller.h"

#include "palettes/choicepaletteviewcontroller.h"
#include "palettes/choicepaletteviews.h"
#include "palettes/palettewindow.h"
#include "vetch/vetchscriptcontext.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr int paletteWidth = 560;
} // namespace

ChoicePaletteWindowController::ChoicePaletteWindowController(ChoicePaletteWindow* window,
                                                             ChoicePaletteViewController* viewController)
    : QObject(window), m_window(window), m_viewController(viewController)
{
    // The window owns this controller, which owns the view controller, so closing and deleting the
    // window removes all three.
    viewController->setParent(this);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(1, 1, 1, 1);
    // A fixed size constraint makes the window follow the content's size hint, so its height
    // changes when the list is resized to its rows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    viewController->view()->setFixedWidth(paletteWidth);
    layout->addWidget(viewController->view());
    // Losing key status without a completion cancels the palette.
    connect(window, &PaletteWindow::resignedKey, this, &ChoicePaletteWindowController::windowDidResignKey);
}

void ChoicePaletteWindowController::showChoicePalette(QWidget* owner, const QString& placeholder, bool allowsEmptySelection,
                                                      bool allowsMultipleSelection, const ChoicePaletteItemList& items,
                                                      const WillDisplayTableCellViewHandler& willDisplayTableCellViewHandler,
                                                      const CompletionHandler& completionHandler)
{
    // The same as openChoicePalette, without returning the controller.
    openChoicePalette(owner, placeholder, allowsEmptySelection, allowsMultipleSelection, items,
                      willDisplayTableCellViewHandler, completionHandler);
}

ChoicePaletteWindowController* ChoicePaletteWindowController::openChoicePalette(
    QWidget* owner, const QString& placeholder, bool allowsEmptySelection, bool allowsMultipleSelection,
    const ChoicePaletteItemList& items, const WillDisplayTableCellViewHandler& willDisplayTableCellViewHandler,
    const CompletionHandler& completionHandler)
{
    auto* window = new ChoicePaletteWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* viewController = new ChoicePaletteViewController(*VetchOutline::sharedContext());
    auto* controller = new ChoicePaletteWindowController(window, viewController);

    viewController->setWillDisplayTableCellViewHandler(willDisplayTableCellViewHandler);
    viewController->setPlaceholderString(placeholder);
    // The items are set before adjustSize, so the window is sized to the list they produce.
    viewController->setChoicePaletteItems(items);
    viewController->setAllowsEmptySelection(allowsEmptySelection);
    viewController->setAllowsMutlipleSelection(allowsMultipleSelection);
    // Sized to the list before it is placed.
    window->adjustSize();
    viewController->setCompletionHandler(
        [controller, completionHandler](const std::optional<QString>& query, const std::optional<ChoicePaletteItemList>& chosen) {
            // Routes the view controller's one completion to the caller's handler and then closes
            // the window.
            controller->completeAndClose(completionHandler, query, chosen);
        });

    // The owner's top-level window is kept so it can be reactivated after the close; with no owner
    // it stays null.
    controller->m_ownerWindow = owner ? owner->window() : nullptr;
    window->placeOverOwner(owner);
    window->showAndActivate();
    // The filter field takes the focus so that typing and the arrow keys reach it.
    viewController->textField()->setFocus(Qt::ActiveWindowFocusReason);
    return controller;
}

void ChoicePaletteWindowController::completeAndClose(const CompletionHandler& completion, const std::optional<QString>& query,
                                                     const std::optional<ChoicePaletteItemList>& items)
{
    // The caller's completion runs first, while the window is still open.
    if (completion)
        completion(query, items);
    // Raised only around the close, not while the caller's completion runs.
    ++m_isClosingWindowAfterPerformingCommand;
    m_window->close();
    --m_isClosingWindowAfterPerformingCommand;
    PaletteWindow::reactivateOwnerLater(m_ownerWindow);
}

void ChoicePaletteWindowController::windowDidResignKey()
{
    // While the window closes after a completion the signal is ignored; otherwise the user left
    // the palette, and it ends with no query and no items.
    if (m_isClosingWindowAfterPerformingCommand != 0)
        return;
    m_viewController->performChoicePaletteItem(std::nullopt, std::nullopt);
}
