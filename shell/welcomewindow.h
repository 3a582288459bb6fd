// The window shown at start while Quillet cannot open documents: an editor on the welcome
// outline (a resource), styled with the default style sheet, under the main menu.
//
// For the end-to-end test only: when the environment variable QUILLET_DUMP_OUTLINE_ON_QUIT names
// a file, the outline's text is written there as the application quits. It reads nothing and
// only writes what the window shows to a file the caller chose.
#pragma once

#include <QMainWindow>
#include <memory>
#include <optional>

class Outline;
class OutlineEditor;
class OutlineEditorViewController;

class WelcomeWindow : public QMainWindow {
    Q_OBJECT
public:
    static inline const char* const DumpOnQuitVariable = "QUILLET_DUMP_OUTLINE_ON_QUIT";

    explicit WelcomeWindow(QWidget* parent = nullptr);
    ~WelcomeWindow() override;

    // None when the editor could not be made (the window then says why).
    OutlineEditorViewController* editorViewController() const { return m_controller; }
    // The outline's text as a file would hold it; empty without an editor.
    QString outlineText() const;

signals:
    void firstShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void dumpOutline() const;

    std::unique_ptr<Outline> m_outline;
    std::shared_ptr<OutlineEditor> m_editor;
    OutlineEditorViewController* m_controller = nullptr;
    bool m_shown = false;
};
