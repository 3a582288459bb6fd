// The content of every document window: the sidebar and the editor pane side by side, the search
// bar above the editor. Besides laying the panes out it is the window's command centre on the
// action chain: editor commands of the menu, Go Home, the search bar, find forwarding, the command
// palette and the four go-to palettes, showing and hiding the sidebar (the window grows or
// shrinks to the left so the editor keeps its place, unless "BMaintainWindowSizeWhenTogglingSidebar"),
// the user font size, the sidebar's saved-search actions, and the editor's view state through
// window restoration.
#pragma once

#include "outlineeditor/outlineeditorholdertype.h"
#include "platform/viewcontroller.h"
#include "style/stylesheetholder.h"

#include <QSplitter>
#include <QVariantMap>
#include <memory>

class OutlineEditorViewController;
class OutlineSidebarViewController;
class QAction;
class SearchBarViewController;

// The split view of the window; nothing of its own beyond the splitter.
class OutlineEditorSplitView : public QSplitter {
    Q_OBJECT
public:
    using QSplitter::QSplitter;
};

class OutlineEditorSplitViewController : public platform::ViewController,
                                         public OutlineEditorHolderType,
                                         public StylesheetHolder {
    Q_OBJECT
public:
    static constexpr int EditorMinimumThickness = 300;
    static constexpr int SidebarMinimumThickness = 150;
    static constexpr int SidebarInitialThickness = 220;
    static constexpr int MinimumFontSize = 8;
    static constexpr int ActualFontSize = 14;
    static inline const QString SerializedRestorableStateKey = QStringLiteral("serializedRestorableState");
    static inline const QString AutosaveName = QStringLiteral("OutlineEditorSplitView");
    // The sidebar's width as the user last dragged it (user defaults).
    static inline const QString SidebarWidthKey = AutosaveName + QStringLiteral(" SidebarWidth");

    explicit OutlineEditorSplitViewController(QObject* parent = nullptr);
    ~OutlineEditorSplitViewController() override;

    OutlineEditorSplitView* splitView() const { return m_splitView; }
    OutlineSidebarViewController* sidebarViewController() const { return m_sidebarViewController; }
    OutlineEditorViewController* outlineEditorViewController() const { return m_editorViewController; }
    // The search bar above the editor.
    SearchBarViewController* searchBarViewController() const { return m_searchBarViewController; }

    // --- OutlineEditorHolderType: stores the editor and hands it to the editor pane; the sidebar
    // and search bar get it from the walk that set it here (propagateOutlineEditor).
    std::shared_ptr<OutlineEditorType> outlineEditor() const override { return m_outlineEditor; }
    void setOutlineEditor(const std::shared_ptr<OutlineEditorType>& editor) override;
    // --- StylesheetHolder: only stored.
    std::shared_ptr<StyleSheet> styleSheet() const override { return m_styleSheet; }
    void setStyleSheet(const std::shared_ptr<StyleSheet>& styleSheet) override { m_styleSheet = styleSheet; }

    bool isSidebarCollapsed() const;
    // A proposed divider position rounded to the nearest whole pixel, halves away from zero.
    static int constrainSplitPosition(double proposed);

    // Window restoration: the editor's view state under "serializedRestorableState".
    void encodeRestorableState(QVariantMap& coder) const;
    void restoreState(const QVariantMap& coder);

    // --- menu actions (the action chain); each takes the sender
    Q_INVOKABLE void undo(QObject* sender);
    Q_INVOKABLE void redo(QObject* sender);
    Q_INVOKABLE void insertDate(QObject* sender);
    Q_INVOKABLE void refreshSearch(QObject* sender);
    Q_INVOKABLE void newProject(QObject* sender);
    Q_INVOKABLE void newTask(QObject* sender);
    Q_INVOKABLE void newNote(QObject* sender);
    Q_INVOKABLE void archiveDone(QObject* sender);
    Q_INVOKABLE void importReminders(QObject* sender);
    Q_INVOKABLE void goHome(QObject* sender);
    Q_INVOKABLE void beginSearch(QObject* sender);
    Q_INVOKABLE void closeSearch(QObject* sender);
    Q_INVOKABLE void performFindPanelAction(QObject* sender);
    Q_INVOKABLE void centerSelectionInVisibleArea(QObject* sender);
    Q_INVOKABLE void showCommandsPalette(QObject* sender);
    Q_INVOKABLE void showGoToPalette(QObject* sender);
    Q_INVOKABLE void showProjectsPalette(QObject* sender);
    Q_INVOKABLE void showSearchesPalette(QObject* sender);
    Q_INVOKABLE void showTagsPalette(QObject* sender);
    Q_INVOKABLE void toggleSidebar(QObject* sender);
    Q_INVOKABLE void zoomIn(QObject* sender);
    Q_INVOKABLE void zoomOut(QObject* sender);
    Q_INVOKABLE void zoomToActualSize(QObject* sender);
    Q_INVOKABLE void newSidebarSearch(QObject* sender);
    Q_INVOKABLE void editSidebarSearch(QObject* sender);
    Q_INVOKABLE void deleteSidebarSearch(QObject* sender);
    Q_INVOKABLE bool validateMenuItem(QAction* item);

private:
    void performEditorCommand(const char* command);
    void forwardToEditorView(const char* method, QObject* sender);
    enum class GoTo { Anything, Projects, Searches, Tags };
    void showGoTo(GoTo which);

    OutlineEditorSplitView* m_splitView = nullptr;
    QWidget* m_editorPane = nullptr;
    OutlineSidebarViewController* m_sidebarViewController = nullptr;
    OutlineEditorViewController* m_editorViewController = nullptr;
    SearchBarViewController* m_searchBarViewController = nullptr;
    std::shared_ptr<OutlineEditorType> m_outlineEditor;
    std::shared_ptr<StyleSheet> m_styleSheet;
    int m_sidebarWidth = SidebarInitialThickness; // kept while the sidebar is collapsed
};
