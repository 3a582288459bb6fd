/*
 * Builds each document window's content as a horizontal splitter holding the sidebar and an editor
 * pane, with the search bar stacked above the editor view. It also answers the window's menu
 * actions. Editor commands go to the stored editor by name. Find actions go straight to the editor
 * view, and palette choices go to the editor or its sidebar. Showing or hiding the sidebar resizes
 * the window from its left edge. The sidebar's width and the user font size are kept in user
 * defaults, so every window shares them. The editor's view state is saved and restored as one
 * string.
 */
#include "documents/outlineeditorsplitviewcontroller.h"

#include "documents/choicepalettebuilders.h"
#include "editorview/outlineeditorview.h"
#include "editorview/outlineeditorviewcontroller.h"
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlinesidebartype.h"
#include "outlineeditor/outlinesidebaritem.h"
#include "palettes/choicepalettewindowcontroller.h"
#include "platform/actions.h"
#include "services/defaultskeys.h"
#include "services/userdefaults.h"
#include "sidebar/outlinesidebarviewcontroller.h"
#include "sidebar/searchbarviewcontroller.h"
#include "vetch/outline/commands.h"
#include "vetch/outline/outline.h"
#include "vetch/vetchscriptcontext.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QLayout>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The key is both the translation source text and the lookup key in the "ChoicePalette" context.
QString placeholder(const char* key)
{
    return QCoreApplication::translate("ChoicePalette", key, "placeholder");
}

// Keeps a window's frame on its screen: moved (not shrunk) back inside the available area
// where it can, and never wider or taller than that area.
QRect constrainedToScreen(QRect frame, const QWidget* window)
{
    // A window not yet placed on a screen falls back to the primary screen; with no screen at all
    // the frame comes back unchanged.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return frame;
    const QRect area = screen->availableGeometry();
    // Shrinking first is what lets the moves below fit both edges; a frame wider than the area
    // would otherwise end with its left edge outside after moveRight.
    frame.setWidth(std::min(frame.width(), area.width()));
    frame.setHeight(std::min(frame.height(), area.height()));
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    return frame;
}

} // namespace

OutlineEditorSplitViewController::OutlineEditorSplitViewController(QObject* parent)
    : platform::ViewController(parent)
{
    m_splitView = new OutlineEditorSplitView(Qt::Horizontal);
    m_splitView->setObjectName(AutosaveName);
    // Panes cannot be dragged to nothing, so the sidebar is collapsed only by hiding it in
    // toggleSidebar.
    m_splitView->setChildrenCollapsible(false);
    // This one-pixel handle is counted in the width the window gains or loses in toggleSidebar.
    m_splitView->setHandleWidth(1);

    m_sidebarViewController = new OutlineSidebarViewController;
    addChildViewController(m_sidebarViewController);
    QWidget* sidebar = m_sidebarViewController->view();
    sidebar->setMinimumWidth(SidebarMinimumThickness);

    // The editor pane: the search bar above the editor view.
    m_editorPane = new QWidget;
    auto* layout = new QVBoxLayout(m_editorPane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_searchBarViewController = new SearchBarViewController(*VetchOutline::sharedContext());
    layout->addWidget(m_searchBarViewController->container());
    m_editorViewController = new OutlineEditorViewController;
    addChildViewController(m_editorViewController);
    addChildViewController(m_searchBarViewController);
    // The stretch of 1 gives the editor view all the height the search bar leaves.
    layout->addWidget(m_editorViewController->editorView(), 1);
    m_editorPane->setMinimumWidth(EditorMinimumThickness);

    m_splitView->addWidget(sidebar);
    m_splitView->addWidget(m_editorPane);
    // A window resize goes to the editor; the sidebar keeps its width.
    m_splitView->setStretchFactor(0, 0);
    m_splitView->setStretchFactor(1, 1);
    // The divider's place is kept under the split view's autosave name, for every window.
    const int saved = userDefaults().integerForKey(SidebarWidthKey);
    // A stored width below the sidebar's minimum, such as a key never written, is ignored and the
    // initial 220 is kept.
    if (saved >= SidebarMinimumThickness)
        m_sidebarWidth = saved;
    // The two widths sum to 720; with the default that is 220 for the sidebar and 500 for the
    // editor.
    m_splitView->setSizes({m_sidebarWidth, 720 - m_sidebarWidth});
    // For the only handle, the position is the sidebar's width, since the sidebar is the first
    // pane.
    connect(m_splitView, &QSplitter::splitterMoved, this, [this](int position, int) {
        // A move while the sidebar is hidden must not overwrite the width it reopens at.
        if (isSidebarCollapsed())
            return;
        m_sidebarWidth = constrainSplitPosition(position);
        userDefaults().setInteger(m_sidebarWidth, SidebarWidthKey);
    });
    setView(m_splitView);
}

OutlineEditorSplitViewController::~OutlineEditorSplitViewController()
{
    // The panes' views leave the split view before their controllers go.
    for (platform::ViewController* child : childViewControllers())
        if (QWidget* view = child->view())
            view->setParent(nullptr);
}

// The pane gets the editor only as an OutlineEditor; any other editor type reaches it as null
// while this controller still keeps it.
void OutlineEditorSplitViewController::setOutlineEditor(const std::shared_ptr<OutlineEditorType>& editor)
{
    m_outlineEditor = editor;
    m_editorViewController->setOutlineEditor(std::dynamic_pointer_cast<OutlineEditor>(editor));
}

bool OutlineEditorSplitViewController::isSidebarCollapsed() const
{
    // Hidden is the only collapsed state, as toggleSidebar sets it with setVisible.
    return m_sidebarViewController->view()->isHidden();
}

int OutlineEditorSplitViewController::constrainSplitPosition(double proposed)
{
    // For example, 219.4 gives 219 and 219.5 gives 220.
    return int(std::round(proposed));
}

// --- restoration

void OutlineEditorSplitViewController::encodeRestorableState(QVariantMap& coder) const
{
    // With no editor nothing is written, and restoreState then finds no string and leaves the
    // editor as it is.
    if (m_outlineEditor)
        coder.insert(SerializedRestorableStateKey, m_outlineEditor->serializedRestorableState());
}

void OutlineEditorSplitViewController::restoreState(const QVariantMap& coder)
{
    const QVariant state = coder.value(SerializedRestorableStateKey);
    // State is dropped when no editor is set yet, so the editor has to be set before restoring.
    if (state.typeId() == QMetaType::QString && m_outlineEditor)
        m_outlineEditor->setSerializedRestorableState(state.toString());
}

// --- editor commands

void OutlineEditorSplitViewController::performEditorCommand(const char* command)
{
    // Commands go by name with empty options; with no editor the action does nothing.
    if (m_outlineEditor)
        m_outlineEditor->performCommand(QString::fromLatin1(command), QVariantMap());
}

// Each of these actions ignores its sender and maps to one "outline-editor:" command.
void OutlineEditorSplitViewController::undo(QObject*) { performEditorCommand("outline-editor:undo"); }
void OutlineEditorSplitViewController::redo(QObject*) { performEditorCommand("outline-editor:redo"); }
void OutlineEditorSplitViewController::insertDate(QObject*) { performEditorCommand("outline-editor:insert-date"); }
void OutlineEditorSplitViewController::refreshSearch(QObject*) { performEditorCommand("outline-editor:refresh-search"); }
void OutlineEditorSplitViewController::newProject(QObject*) { performEditorCommand("outline-editor:new-project"); }
void OutlineEditorSplitViewController::newTask(QObject*) { performEditorCommand("outline-editor:new-task"); }
void OutlineEditorSplitViewController::newNote(QObject*) { performEditorCommand("outline-editor:new-note"); }
void OutlineEditorSplitViewController::archiveDone(QObject*) { performEditorCommand("outline-editor:archive-done"); }
void OutlineEditorSplitViewController::importReminders(QObject*) { performEditorCommand("outline-editor:import-reminders"); }

void OutlineEditorSplitViewController::goHome(QObject*)
{
    // Going home hoists the outline's root, which shows the whole outline.
    if (m_outlineEditor)
        m_outlineEditor->setHoistedItem(m_outlineEditor->outline().root());
}

// --- search bar

void OutlineEditorSplitViewController::beginSearch(QObject*)
{
    m_searchBarViewController->beginSearch(nullptr);
}

void OutlineEditorSplitViewController::closeSearch(QObject*)
{
    m_searchBarViewController->closeSearch(nullptr);
}

// --- find forwarding

void OutlineEditorSplitViewController::forwardToEditorView(const char* method, QObject* sender)
{
    OutlineEditorView* view = m_editorViewController->editorView();
    if (!view)
        return;
    // Focus moves to the editor view even when it lacks the method, so the view is where the next
    // keys go.
    view->setFocus(Qt::OtherFocusReason);
    // To the view itself, not along the chain: the chain leads back here.
    if (platform::respondsToSelector(view, QString::fromLatin1(method) + QLatin1Char(':')))
        QMetaObject::invokeMethod(view, method, Q_ARG(QObject*, sender));
}

void OutlineEditorSplitViewController::performFindPanelAction(QObject* sender)
{
    forwardToEditorView("performFindPanelAction", sender);
}

void OutlineEditorSplitViewController::centerSelectionInVisibleArea(QObject* sender)
{
    forwardToEditorView("centerSelectionInVisibleArea", sender);
}

// --- palettes

void OutlineEditorSplitViewController::showCommandsPalette(QObject*)
{
    // With no script context the list is empty, but the palette still opens.
    VetchScriptContext* context = VetchOutline::sharedContext();
    const ChoicePaletteItemList items =
        ChoicePaletteBuilders::commandItems(context ? Commands::findCommands(*context, QStringLiteral("*")) : QList<Commands::Entry>());
    // The palette answers later, perhaps after this controller is gone; the QPointer then reads
    // null and the choice is dropped.
    QPointer<OutlineEditorSplitViewController> weakSelf(this);
    ChoicePaletteWindowController::showChoicePalette(
        m_splitView->window(), placeholder("Choose Command"), false, false, items, {},
        [weakSelf](const std::optional<QString>&, const std::optional<ChoicePaletteItemList>& chosen) {
            // A cancel or an empty choice does nothing, and only the first chosen item counts.
            if (!chosen || chosen->isEmpty() || !weakSelf || !weakSelf->m_outlineEditor)
                return;
            const QVariant command = chosen->first()->representedObject();
            // Only items whose represented object is a string are run as commands.
            if (command.typeId() == QMetaType::QString)
                weakSelf->m_outlineEditor->performCommand(command.toString(), QVariantMap());
        });
}

void OutlineEditorSplitViewController::showGoTo(GoTo which)
{
    if (!m_outlineEditor)
        return;
    OutlineSidebarType* sidebar = m_outlineEditor->outlineSidebar();
    if (!sidebar)
        return;
    // The completion keeps the editor, and with it the sidebar that was current when the
    // palette opened.
    std::shared_ptr<OutlineEditorType> kept = m_outlineEditor;
    // The home item always heads the list; "Anything" adds all three groups, the others one each.
    ChoicePaletteItemList listed{sidebar->homeItem()};
    const char* key = "Go to Anything";
    switch (which) {
    case GoTo::Anything:
        listed << sidebar->projectsGroup() << sidebar->searchesGroup() << sidebar->tagsGroup();
        break;
    case GoTo::Projects:
        key = "Go to Project";
        listed << sidebar->projectsGroup();
        break;
    case GoTo::Searches:
        key = "Go to Search";
        listed << sidebar->searchesGroup();
        break;
    case GoTo::Tags:
        key = "Go to Tag";
        listed << sidebar->tagsGroup();
        break;
    }
    // The palette gets copies of the branches, so it never holds the sidebar's own items.
    ChoicePaletteWindowController::showChoicePalette(
        m_splitView->window(), placeholder(key), false, false, ChoicePaletteBuilders::clonedBranches(listed), {},
        [kept, sidebar](const std::optional<QString>&, const std::optional<ChoicePaletteItemList>& chosen) {
            if (!chosen || chosen->isEmpty())
                return;
            // Only the id reaches the script, so a clone selects the item it was cloned from.
            if (auto item = std::dynamic_pointer_cast<OutlineSidebarItem>(chosen->first()))
                sidebar->setSelectedItem(*item);
        });
}

void OutlineEditorSplitViewController::showGoToPalette(QObject*) { showGoTo(GoTo::Anything); }
void OutlineEditorSplitViewController::showProjectsPalette(QObject*) { showGoTo(GoTo::Projects); }
void OutlineEditorSplitViewController::showSearchesPalette(QObject*) { showGoTo(GoTo::Searches); }
void OutlineEditorSplitViewController::showTagsPalette(QObject*) { showGoTo(GoTo::Tags); }

// --- sidebar

void OutlineEditorSplitViewController::toggleSidebar(QObject*)
{
    // Showing uses the width remembered at the last hide; hiding records the current width. For
    // example, a 240-pixel sidebar plus the 1-pixel handle gives w 241, so d is -241 when hiding
    // and +241 when showing.
    QWidget* sidebar = m_sidebarViewController->view();
    const bool collapsed = isSidebarCollapsed();
    const int sidebarWidth = collapsed ? m_sidebarWidth : sidebar->width();
    const int w = sidebarWidth + m_splitView->handleWidth();
    const int d = collapsed ? w : -w;
    const QList<int> before = m_splitView->sizes();
    const int editorWidth = before.value(1);
    if (!collapsed)
        m_sidebarWidth = sidebarWidth;
    // The frame before the pane changes: a shown sidebar may make the layout grow the window
    // to its new minimum by itself.
    QWidget* window = m_splitView->window();
    const QRect frame = window ? window->geometry() : QRect();
    // The argument inverts the state: a collapsed sidebar is shown and a shown one is hidden.
    sidebar->setVisible(collapsed);

    // Only on showing, the splitter is set back to the remembered sidebar width and the editor's
    // width from before.
    const auto keepEditorWidth = [&] {
        if (collapsed)
            m_splitView->setSizes({m_sidebarWidth, editorWidth});
    };
    // An embedded split view, one that is its own window, or a full-screen window keeps its frame;
    // only the pane sizes are set.
    if (!window || !window->isWindow() || window == m_splitView || window->isFullScreen()) {
        keepEditorWidth();
        return;
    }
    // The window's minimum size follows the panes now, not at the next turn of the event loop.
    QCoreApplication::sendPostedEvents(m_splitView, QEvent::LayoutRequest);
    // Activating the layout applies the new minimum size before the frame is read against it.
    if (QLayout* layout = window->layout())
        layout->activate();
    // With this preference the window only widens, when a shown sidebar would leave the editor
    // under 300 pixels. A 400-wide frame gaining 241 is set to 541.
    if (userDefaults().boolForKey(DefaultsKeys::MaintainWindowSizeWhenTogglingSidebar)) {
        if (collapsed && d + EditorMinimumThickness > frame.width())
            window->setGeometry(QRect(frame.topLeft(), QSize(d + EditorMinimumThickness, frame.height())));
        return;
    }
    // The window grows or shrinks on its left, so the editor keeps its place on screen.
    QRect moved = frame;
    // Moving the left edge keeps the right edge fixed. A frame at left 100 and 1000 wide becomes
    // left 341 and 759 wide when a 240-pixel sidebar hides.
    moved.setLeft(frame.left() - d);
    // A window grown past the screen's left edge is moved back on screen.
    window->setGeometry(constrainedToScreen(moved, window));
    keepEditorWidth();
}

void OutlineEditorSplitViewController::zoomIn(QObject*)
{
    // Each step adds one point and is seen by every window through user defaults.
    userDefaults().setInteger(userDefaults().integerForKey(DefaultsKeys::UserFontSize) + 1, DefaultsKeys::UserFontSize);
}

void OutlineEditorSplitViewController::zoomOut(QObject*)
{
    const int size = userDefaults().integerForKey(DefaultsKeys::UserFontSize);
    // The size never goes below 8: 9 becomes 8, and 8 stays 8.
    if (size > MinimumFontSize)
        userDefaults().setInteger(size - 1, DefaultsKeys::UserFontSize);
}

void OutlineEditorSplitViewController::zoomToActualSize(QObject*)
{
    // The actual size is a fixed 14 points, whatever the current size.
    userDefaults().setInteger(ActualFontSize, DefaultsKeys::UserFontSize);
}

// These three go to the sidebar with the sender, which tells it which search is meant.
void OutlineEditorSplitViewController::newSidebarSearch(QObject* sender) { m_sidebarViewController->newSearch(sender); }
void OutlineEditorSplitViewController::editSidebarSearch(QObject* sender) { m_sidebarViewController->editSearch(sender); }
void OutlineEditorSplitViewController::deleteSidebarSearch(QObject* sender) { m_sidebarViewController->deleteSearch(sender); }

bool OutlineEditorSplitViewController::validateMenuItem(QAction* item)
{
    // Items with no action selector stay enabled.
    const QString selector = platform::actionSelector(item);
    if (selector.isEmpty())
        return true;
    if (selector == QLatin1String("editSidebarSearch:") || selector == QLatin1String("deleteSidebarSearch:"))
        return m_sidebarViewController->searchItemForSender(item) != nullptr;
    if (selector == QLatin1String("toggleSidebar:")) {
        // The toggle item shows a check mark while the sidebar is shown.
        item->setCheckable(true);
        item->setChecked(!isSidebarCollapsed());
        return true;
    }
    return true;
}
