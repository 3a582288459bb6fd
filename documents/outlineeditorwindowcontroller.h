// The controller of a document window. For its document it builds one editor over the
// document's outline and one style sheet, hands both to the editor pane (the editor first),
// restyles when the sheet's file changes (0.1 s after the last change) or the user font size
// does, gives the window its title and tab label, restores and saves the one frame all
// document windows share, and opens further windows and tabs on the document. The window's
// File commands (Save, Save As, Revert, Close) arrive here along the action chain and go to
// the shared document controller.
//
// For scripting: outlineEditor() is the editor of this window (none until the document is
// set); OutlineDocument::editorForSheet() answers the editor of a document's front window.
#pragma once

#include "outlineeditor/outlineeditorholdertype.h"
#include "platform/documents/windowcontroller.h"
#include "vetch/disposable.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Debouncer;
class OutlineEditorSplitViewController;
class OutlineEditorViewController;
class OutlineEditorWindow;
class OutlineSidebarType;
class PathMonitor;
class QMainWindow;
class StyleSheet;

class OutlineEditorWindowController : public platform::WindowController, public OutlineEditorHolderType {
    Q_OBJECT
public:
    static inline const QString FrameAutosaveName = QStringLiteral("DocumentWindowFrameAutosaveName");
    static constexpr double StyleSheetReloadDelay = 0.1;

    // Makes the window and its editor pane (the window "loads" here).
    explicit OutlineEditorWindowController(QObject* parent = nullptr);
    ~OutlineEditorWindowController() override;

    // Runs on every new document window before it shows (the shell installs its menus here).
    static void setWindowDecorator(std::function<void(QMainWindow*)> decorator);

    OutlineEditorWindow* editorWindow() const;
    OutlineEditorViewController* editorViewController() const { return m_viewController; }
    OutlineEditorSplitViewController* splitViewController() const { return m_splitViewController; }

    std::shared_ptr<OutlineEditorType> outlineEditor() const override { return m_outlineEditor; }
    void setOutlineEditor(const std::shared_ptr<OutlineEditorType>& editor) override;
    const std::shared_ptr<StyleSheet>& styleSheet() const { return m_styleSheet; }
    void setStyleSheet(const std::shared_ptr<StyleSheet>& styleSheet);
    // The view state the editor takes when it arrives; written by the document.
    const std::optional<QString>& outlineEditorSerializedRestorableState() const { return m_pendingState; }
    void setOutlineEditorSerializedRestorableState(const std::optional<QString>& state) { m_pendingState = state; }
    // The file watch of the current sheet, present only while its file exists.
    bool isWatchingStyleSheet() const { return m_pathMonitor != nullptr; }
    Debouncer* styleSheetUpdateDebouncer() const { return m_styleSheetUpdateDebouncer.get(); }

    // The display name, " • " and the sidebar's selected title (the bare name in a tab group of
    // one document, whose tabs show the sidebar titles instead).
    QString windowTitleForDocumentDisplayName(const QString& displayName) const override;
    QString windowTabBarTitle() const;

    // Saves the window's frame under the shared name once the window has loaded.
    void saveWindowFrame();
    // Asked by the window: false keeps it open (its document's close was cancelled).
    bool windowShouldClose();
    void windowWillClose();

    // Menu actions (the action chain).
    Q_INVOKABLE void newWindow(QObject* sender);
    Q_INVOKABLE void newWindowForTab(QObject* sender);
    Q_INVOKABLE void saveDocument(QObject* sender);
    Q_INVOKABLE void saveDocumentAs(QObject* sender);
    Q_INVOKABLE void revertDocumentToSaved(QObject* sender);
    Q_INVOKABLE void performClose(QObject* sender);
    // File > Print: the document's print, its dialog over this window.
    Q_INVOKABLE void printDocument(QObject* sender);

    // Shows the new window (a tab of this one when `asTab`) and makes it key.
    OutlineEditorWindowController* openWindow(bool asTab);

protected:
    void documentDidChange() override;

private:
    void outlineEditorDidChange();
    void connectSidebar();
    // The editor's sidebar once the sidebar pane has taken the editor, else none.
    OutlineSidebarType* connectedSidebar() const;
    void styleSheetDidChange();
    void reloadStyleSheet();
    void restoreWindowFrame();
    QString sidebarTitle() const;

    OutlineEditorSplitViewController* m_splitViewController = nullptr;
    OutlineEditorViewController* m_viewController = nullptr; // the split view's editor pane
    std::unique_ptr<PathMonitor> m_pathMonitor;
    std::unique_ptr<Debouncer> m_styleSheetUpdateDebouncer;
    Disposable m_sidebarSelectionDisposable;
    std::optional<QString> m_pendingState;
    std::shared_ptr<StyleSheet> m_styleSheet;
    std::shared_ptr<OutlineEditorType> m_outlineEditor;
    bool m_saveFrames = false;
    bool m_sidebarConnected = false; // the sidebar pane has the current editor
    bool m_editorPainted = false; // the editor view has painted its first screen
    bool m_waitingForFirstPaint = false;
    bool m_closing = false;
};
