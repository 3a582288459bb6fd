// What the editor and its proxy need of the view controller that shows an editor: its text
// view and the selection steps it keeps. The editor view controller derives from it; the
// editor holds it weakly.
#pragma once

#include "platform/viewcontroller.h"

class TextView;

class OutlineEditorViewControllerBase : public platform::ViewController {
    Q_OBJECT
public:
    using platform::ViewController::ViewController;

    // The editor's text view; none before the view is made.
    virtual TextView* outlineEditorView() const = 0;
    // Grows the selection one step (word, sentence, item, branch, all) / goes back one step.
    virtual void expandSelection(QObject* sender) = 0;
    virtual void contractSelection(QObject* sender) = 0;
};
