// A generic palette: a window whose content view controller reports one value (or none) through
// its completion handler. Losing the active window calls the handler with no value and leaves
// the window open for its owner to close.
#pragma once

#include "platform/viewcontroller.h"

#include <QObject>
#include <QVariant>
#include <functional>

class PaletteWindow;

class PaletteViewController : public platform::ViewController {
    Q_OBJECT
public:
    using CompletionHandler = std::function<void(const QVariant& value)>;
    using platform::ViewController::ViewController;

    const CompletionHandler& completionHandler() const { return m_completionHandler; }
    void setCompletionHandler(CompletionHandler handler) { m_completionHandler = std::move(handler); }

    // Calls the handler with the sender (an invalid value for none) and clears it: a second
    // action calls nothing.
    void performAction(const QVariant& sender = {});

private:
    CompletionHandler m_completionHandler;
};

class PaletteWindowController : public QObject {
    Q_OBJECT
public:
    // Takes the window (deleted with the controller) and shows the view controller's view in it.
    PaletteWindowController(PaletteWindow* window, PaletteViewController* contentViewController);
    ~PaletteWindowController() override;

    PaletteWindow* window() const { return m_window; }
    PaletteViewController* paletteViewController() const { return m_contentViewController; }

    // Calls the content's completion handler with no value, once.
    void windowDidResignKey();

private:
    PaletteWindow* m_window;
    PaletteViewController* m_contentViewController;
};
