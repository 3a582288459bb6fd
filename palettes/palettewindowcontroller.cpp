/*
 * Joins a palette window to its content view controller. The controller takes over the view
 * controller, lays its view into the window with a one-pixel margin, and turns the window losing
 * key status into a completion with no value.
 */
#include "palettes/palettewindowcontroller.h"

#include "palettes/palettewindow.h"

#include <QVBoxLayout>

void PaletteViewController::performAction(const QVariant& sender)
{
    // std::exchange clears the stored handler before calling it, so a call made from inside the
    // handler, or a later resign-key, finds nothing to call.
    if (CompletionHandler handler = std::exchange(m_completionHandler, nullptr))
        handler(sender);
}

PaletteWindowController::PaletteWindowController(PaletteWindow* window, PaletteViewController* contentViewController)
    : m_window(window), m_contentViewController(contentViewController)
{
    contentViewController->setParent(this);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(1, 1, 1, 1);
    if (contentViewController->view())
        layout->addWidget(contentViewController->view());
    connect(window, &PaletteWindow::resignedKey, this, &PaletteWindowController::windowDidResignKey);
}

PaletteWindowController::~PaletteWindowController()
{
    // The content first: its view lives in the window.
    delete m_contentViewController;
    delete m_window;
}

void PaletteWindowController::windowDidResignKey()
{
    if (m_contentViewController)
        m_contentViewController->performAction();
}
