// The controller of the editor pane: one OutlineEditorView showing one OutlineEditor.
//
//   - Editor update: every assignment of an editor (the same one included) tears the view's text
//     system down and builds a new one around the editor's storage, with the back references
//     (editor -> controller weakly, view -> editor weakly). None leaves an empty plain system.
//   - Style application: every assignment of a style sheet hands it to the editor and copies the
//     editor's computed style into the layout manager, container, view and storage. A sheet set
//     while there is no editor is not kept.
//   - Text view delegate: no undo of the view's own, tag completion after "@" from the sidebar,
//     no menu over an item's handle, selection changes sent to the script editor, links, and the
//     editing keys (outlineeditorviewcommands.cpp).
//   - Menu actions: every editor command of the main menu arrives here along the focus chain
//     and becomes an "outline-editor:" script command or a small native step
//     (outlineeditorviewcommands.cpp).
//
// The two steps of building and styling a text system are the installer's; the controller adds
// the view's selection, marked text, focus and the back references around them.
#pragma once

#include "editorview/outlineeditorview.h"
#include "outlineeditor/outlineeditorviewcontrollerbase.h"
#include "platform/text/textrange.h"
#include "platform/text/textviewdelegate.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class OutlineEditor;
class OutlineEditorHandleGestures;
class OutlineEditorViewInstaller;
class QAction;
class StyleSheet;

class OutlineEditorViewController : public OutlineEditorViewControllerBase, public TextViewDelegate {
    Q_OBJECT
public:
    // Opens a link target with the desktop; the default is QDesktopServices::openUrl.
    using UrlOpener = std::function<void(const QUrl&)>;
    // Shows an alert (message, informative text) on the view's window.
    using AlertPresenter = std::function<void(const QString& message, const QString& informative)>;

    // One row of the command table: a menu action or key command and the script command it sends.
    struct Command {
        const char* selector;
        const char* scriptCommand;
    };
    static const QList<Command>& actionCommands();
    static const QList<Command>& keyCommands();

    // The storyboard name and identifier the controller is made under (printing makes one so).
    static inline const QString StoryboardName = QStringLiteral("OutlineEditorView");
    static inline const QString Identifier = QStringLiteral("Outline Editor View Controller");
    // Registers the controller's factory under those names, once.
    static void registerFactory();

    explicit OutlineEditorViewController(QObject* parent = nullptr);
    ~OutlineEditorViewController() override;

    // Makes the view on first use (the "view load"): this controller becomes its delegate and
    // its completion range widens over a leading "@".
    OutlineEditorView* editorView();
    bool isViewLoaded() const { return m_view != nullptr; }

    const std::shared_ptr<OutlineEditor>& outlineEditor() const { return m_outlineEditor; }
    void setOutlineEditor(const std::shared_ptr<OutlineEditor>& editor);
    const std::shared_ptr<StyleSheet>& styleSheet() const { return m_styleSheet; }
    void setStyleSheet(const std::shared_ptr<StyleSheet>& styleSheet);

    // Earlier selections, most recent last; emptied by every selection change.
    const QList<TextRange>& selectionStack() const { return m_selectionStack; }
    void setSelectionStack(const QList<TextRange>& stack) { m_selectionStack = stack; }

    // Until documents exist: the folder of the saved document relative "path:" links start
    // from; none for a document that was never saved.
    const std::optional<QString>& documentFolder() const { return m_documentFolder; }
    void setDocumentFolder(const std::optional<QString>& folder) { m_documentFolder = folder; }
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }
    void setAlertPresenter(AlertPresenter presenter) { m_alert = std::move(presenter); }

    // --- OutlineEditorViewControllerBase
    TextView* outlineEditorView() const override;
    // Also the menu actions expandSelection: and contractSelection:.
    Q_INVOKABLE void expandSelection(QObject* sender) override;
    Q_INVOKABLE void contractSelection(QObject* sender) override;

    // --- TextViewDelegate
    bool textViewDoCommand(TextView* view, const QString& command) override;
    void textViewDidChangeSelection(TextView* view) override;
    QStringList textViewCompletions(TextView* view, const QStringList& words, TextRange range, int* index) override;
    QMenu* textViewMenu(TextView* view, QMenu* menu, QContextMenuEvent* event, qsizetype characterIndex) override;
    bool textViewClickedOnLink(TextView* view, const QVariant& link, qsizetype characterIndex) override;
    QUndoStack* textViewUndoStack(TextView* view, QUndoStack* proposed) override;

    // --- menu actions (outlineeditorviewcommands.cpp); each takes the sender
    Q_INVOKABLE void hoist(QObject* sender);
    Q_INVOKABLE void unhoist(QObject* sender);
    Q_INVOKABLE void focusIn(QObject* sender);
    Q_INVOKABLE void focusOut(QObject* sender);
    Q_INVOKABLE void focusProject(QObject* sender);
    Q_INVOKABLE void goHome(QObject* sender);
    Q_INVOKABLE void fold(QObject* sender);
    Q_INVOKABLE void foldCompletely(QObject* sender);
    Q_INVOKABLE void expand(QObject* sender);
    Q_INVOKABLE void expandCompletely(QObject* sender);
    Q_INVOKABLE void expandAll(QObject* sender);
    Q_INVOKABLE void collapse(QObject* sender);
    Q_INVOKABLE void collapseCompletely(QObject* sender);
    Q_INVOKABLE void collapseAll(QObject* sender);
    Q_INVOKABLE void decreaseExpansionLevel(QObject* sender);
    Q_INVOKABLE void increaseExpansionLevel(QObject* sender);
    Q_INVOKABLE void copyDisplayed(QObject* sender);
    Q_INVOKABLE void toggleBold(QObject* sender);
    Q_INVOKABLE void toggleItalic(QObject* sender);
    Q_INVOKABLE void clearFormatting(QObject* sender);
    Q_INVOKABLE void moveLineRight(QObject* sender);
    Q_INVOKABLE void moveLineLeft(QObject* sender);
    Q_INVOKABLE void moveLineUp(QObject* sender);
    Q_INVOKABLE void moveLineDown(QObject* sender);
    Q_INVOKABLE void groupLines(QObject* sender);
    Q_INVOKABLE void duplicateLines(QObject* sender);
    Q_INVOKABLE void deleteLines(QObject* sender);
    Q_INVOKABLE void clearTags(QObject* sender);
    Q_INVOKABLE void tagWith(QObject* sender);
    Q_INVOKABLE void selectSentance(QObject* sender);
    Q_INVOKABLE void selectParagraph(QObject* sender);
    Q_INVOKABLE void selectBranch(QObject* sender);
    Q_INVOKABLE void toggleDone(QObject* sender);
    Q_INVOKABLE void toggleToday(QObject* sender);
    Q_INVOKABLE void toggleStart(QObject* sender);
    Q_INVOKABLE void toggleDue(QObject* sender);
    // The sender's "tag" property (a QAction's data, or a dynamic property): 1 project,
    // 2 task, anything else note; no sender: nothing.
    Q_INVOKABLE void setItemType(QObject* sender);
    // A palette of home and the projects: the selected branches move to the top of the chosen
    // entry's children, or into a new project of the typed name at the top of the hoisted item
    // (made and filled in one undo step). Nothing without an editor or its sidebar.
    Q_INVOKABLE void moveToProject(QObject* sender);
    Q_INVOKABLE void exportToReminders(QObject* sender);
    Q_INVOKABLE void exportCopyToReminders(QObject* sender);

    // Enabled only when the action can do something.
    Q_INVOKABLE bool validateMenuItem(QAction* item);

private:
    void performCommand(const char* scriptCommand);
    void openLinkPath(const QString& path);

    QPointer<OutlineEditorView> m_view;
    std::unique_ptr<OutlineEditorViewInstaller> m_installer;
    std::unique_ptr<OutlineEditorHandleGestures> m_handleGestures;
    QList<TextRange> m_selectionStack;
    std::shared_ptr<OutlineEditor> m_outlineEditor;
    std::shared_ptr<StyleSheet> m_styleSheet;
    std::optional<QString> m_documentFolder;
    UrlOpener m_openUrl;
    AlertPresenter m_alert;
};
