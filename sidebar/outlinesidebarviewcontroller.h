// The controller of a document window's sidebar pane: an OutlineSidebarView over an
// OutlineSidebarModel of the editor's sidebar.
//
//   - Editor: held weakly; every assignment (the same editor included) ends the subscriptions
//     to the old sidebar, resets the model to the new tree, restores the expanded items and
//     selects the script's selection. No editor (or one that is not an OutlineEditor) empties
//     the pane.
//   - Changes: the sidebar's "items changed" reaches the model, which announces only the rows
//     that changed (outlinesidebarmodel.h); an item that gets its first children is expanded.
//   - Selection both ways: a row the user selects is sent to the script sidebar (which applies
//     it to the editor); a selection the script makes (after an editor change elsewhere) selects
//     its row, or the outermost shown selectable ancestor when the row is folded away. The
//     program's own selections and reloads never reach the script.
//   - Expansion: the expanded items are kept by id in the user defaults under
//     "NSOutlineView Items Sidebar"; without that key (first use) the projects, searches and
//     tags groups are expanded.
//   - Context menu, saved searches and opening items in new windows or tabs: see
//     outlinesidebarviewcontrollermenu.cpp.
//   - Drag and drop of projects, items and text: see outlinesidebarviewcontrollerdragging.cpp.
//
// For the window: place view() in the split view; connect sidebarDidChange to retitle; set a
// window opener so "Open in New Window/Tab" can make windows; forward the main menu's search
// commands to newSearch/editSearch/deleteSearch and enable them through searchItemForSender.
#pragma once

#include "outlineeditor/outlineeditorholdertype.h"
#include "outlineeditor/outlinesidebaritem.h"
#include "sidebar/outlinesidebarview.h"
#include "platform/viewcontroller.h"
#include "style/stylesheetholder.h"
#include "vetch/outline/item.h"
#include "vetch/disposable.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class DraggingInfo;
class OutlineSidebarModel;
class OutlineSidebarType;
class PasteboardItem;
class QAction;
class QDrag;
class QMenu;

class OutlineSidebarViewController : public platform::ViewController, public OutlineEditorHolderType, public StylesheetHolder {
    Q_OBJECT
public:
    // The outline view's autosave name, and the user-defaults key of its expanded items.
    static inline const QString AutosaveName = QStringLiteral("Sidebar");
    static inline const QString ExpandedItemsKey = QStringLiteral("NSOutlineView Items Sidebar");
    // The dynamic property of a context-menu entry holding the clicked item (OutlineSidebarItemPtr).
    static inline const char* const RepresentedObjectProperty = "representedObject";

    enum class OpenMode { Window, Tab };
    // Opens a new window on the same document (a tab of the current window, above it, for Tab),
    // shows it and makes it key; answers its editor, or none when no window was made. Set by
    // the window layer.
    using WindowOpener = std::function<std::shared_ptr<OutlineEditorType>(OpenMode mode)>;

    explicit OutlineSidebarViewController(QObject* parent = nullptr);
    ~OutlineSidebarViewController() override;

    OutlineSidebarView* sidebarView() const { return m_sidebarView; }
    OutlineSidebarModel* model() const { return m_model; }
    // The pane's context menu, rebuilt for the clicked row each time it opens.
    QMenu* menu() const { return m_menu; }

    // --- holders
    std::shared_ptr<OutlineEditorType> outlineEditor() const override { return m_outlineEditor.lock(); }
    void setOutlineEditor(const std::shared_ptr<OutlineEditorType>& editor) override;
    std::shared_ptr<StyleSheet> styleSheet() const override { return m_styleSheet; }
    void setStyleSheet(const std::shared_ptr<StyleSheet>& styleSheet) override;

    void setWindowOpener(WindowOpener opener) { m_windowOpener = std::move(opener); }

    // Selects the row of the script's selection (see above).
    void updateSelectionFromJS();
    // The sidebar of the editor, when the editor is an OutlineEditor that has one.
    OutlineSidebarType* sidebar() const;

    // --- the view's click actions (the sender is not used)
    Q_INVOKABLE void singleAction(QObject* sender);
    Q_INVOKABLE void doubleAction(QObject* sender);

    // --- context menu (outlinesidebarviewcontrollermenu.cpp)
    // Fills `menu` for the clicked item: the open entries for home, projects, tags and saved
    // searches, the search entries for saved searches and the searches group; nothing for
    // other rows or none. Every entry carries the item.
    void menuNeedsUpdate(QMenu* menu, const OutlineSidebarItemPtr& clicked);
    // The saved search a command applies to: the item a menu entry carries, else (any other
    // sender) the sidebar's selected item; none unless it is a saved search.
    OutlineSidebarItemPtr searchItemForSender(QObject* sender) const;
    // Edit and Delete Search are enabled only with a saved search for the sender.
    Q_INVOKABLE bool validateMenuItem(QAction* item);

    Q_INVOKABLE void openInNewWindow(QObject* sender);
    Q_INVOKABLE void openInNewTab(QObject* sender);
    // The sheet for a new saved search; the new search goes after the entry the menu was
    // opened on, when that is a saved search.
    Q_INVOKABLE void newSearch(QObject* sender);
    // The sheet filled from the saved search; OK updates it.
    Q_INVOKABLE void editSearch(QObject* sender);
    // Asks, then removes the outline item storing the saved search.
    Q_INVOKABLE void deleteSearch(QObject* sender);

    // --- drag and drop (outlinesidebarviewcontrollerdragging.cpp)
    // The pasteboard item of a row's drag (made by the editor, which keeps it until released):
    // a project row's outline item; none for any other row, or without an editor or that item.
    PasteboardItem* pasteboardWriterForRow(const QModelIndex& row);
    // Drags the row when it can be dragged, until the drag ends; then releases its pasteboard
    // item. The window may close meanwhile: nothing of this controller is used after the drag.
    void beginDraggingRow(const QModelIndex& row);
    // Where a drop goes in the outline: under `parent` before `nextSibling` (none: last).
    struct DropTarget {
        ItemType parent;
        std::optional<ItemType> nextSibling;
    };
    // The target of a drop onto `row` (childIndex -1) or between its rows; none when a row has
    // no outline item.
    std::optional<DropTarget> dropTarget(const QModelIndex& row, int childIndex) const;
    // The drag operation a drop would perform, after retargeting `drop` onto the row under the
    // pointer when it lies between rows and the drag is not a single project.
    unsigned validateDrop(const DraggingInfo& info, OutlineSidebarView::ProposedDrop& drop);
    // Performs the drop; true when items went into the outline (the sidebar is rebuilt then).
    bool acceptDrop(const DraggingInfo& info, const OutlineSidebarView::ProposedDrop& drop);

signals:
    // The sidebar's items or its selection changed, or the pane got another editor: the window
    // retitles from the selected item.
    void sidebarDidChange();

protected:
    // Runs a row's drag to its end (the platform's drag loop); anything may close meanwhile,
    // this controller included.
    virtual Qt::DropAction runDrag(QDrag& drag);

private:
    void outlineEditorDidChange();
    void styleSheetDidChange();
    void sidebarItemsDidChange();
    void disposeSubscriptions();
    void selectionDidChange();
    bool isShown(const QModelIndex& index) const;
    void restoreExpandedItems(OutlineSidebarType& sidebar);
    void expandStoredItems(const QModelIndex& parent, int first, int last);
    void saveExpandedItems();
    QModelIndex typeSelectMatch(const QString& text, bool continuing);
    void showMenu(const QPoint& position);
    void openItem(QObject* sender, OpenMode mode);
    // What Edit and Delete Search work on: the window, the editor and its sidebar, the saved
    // search's entry and its outline item; none when any is missing.
    struct SearchTarget {
        QWidget* window;
        std::shared_ptr<OutlineEditorType> editor;
        OutlineSidebarType* sidebar;
        OutlineSidebarItemPtr item;
        ItemType searchItem;
        bool embedded = false;
    };
    std::optional<SearchTarget> searchTarget(QObject* sender) const;
    static OutlineSidebarItemPtr representedItem(QObject* sender);

    QPointer<OutlineSidebarView> m_sidebarView;
    OutlineSidebarModel* m_model = nullptr;
    QMenu* m_menu = nullptr;
    std::weak_ptr<OutlineEditorType> m_outlineEditor;
    std::shared_ptr<StyleSheet> m_styleSheet;
    QList<Disposable> m_sidebarSubscriptions;
    int m_syncingToJSSidebar = 0;
    QSet<QString> m_expandedIDs;
    bool m_restoringExpansion = false;
    WindowOpener m_windowOpener;
};
