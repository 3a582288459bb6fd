/*
 * Builds and runs a document window. The constructor makes the window and its split view of
 * sidebar and editor panes, then places it. documentDidChange then makes an editor and a style
 * sheet for the document, and setOutlineEditor hands the editor to every pane that holds one; the
 * sidebar comes last and waits for the editor view's first paint. setStyleSheet restarts the file
 * watch and the debouncer and restyles the panes and the window palette. Closing goes through
 * windowShouldClose, which closes the document only from its last window, and then windowWillClose
 * detaches the controller and deletes it later.
 */
#include "documents/outlineeditorwindowcontroller.h"

#include "documents/firstpaint.h"
#include "documents/outlinedocument.h"
#include "documents/outlineeditorsplitviewcontroller.h"
#include "documents/outlineeditorwindow.h"
#include "documents/previewbadge.h"
#include "editorview/outlineeditorview.h"
#include "editorview/outlineeditorviewcontroller.h"
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditorholdertype.h"
#include "outlineeditor/outlinesidebaritem.h"
#include "outlineeditor/outlinesidebartype.h"
#include "platform/actions.h"
#include "platform/documents/documentcontroller.h"
#include "services/debouncer.h"
#include "services/defaultskeys.h"
#include "services/mainthread.h"
#include "services/pathmonitor.h"
#include "services/userdefaults.h"
#include "sidebar/outlinesidebarviewcontroller.h"
#include "style/appearance.h"
#include "style/computedstyle.h"
#include "style/stylesheetholder.h"
#include "style/stylesheet.h"
#include "style/vetcheditor.h"
#include "vetch/vetchscriptcontext.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// A function-local static, so the decorator is initialised on first use. setWindowDecorator
// replaces it, and an empty function means no decoration.
std::function<void(QMainWindow*)>& windowDecorator()
{
    static std::function<void(QMainWindow*)> decorator;
    return decorator;
}

// The top-level widget that stands for the window: its tab group's frame when it is a tab.
QWidget* frameWindow(QWidget* window)
{
    // A null window gives null, which saveWindowFrame treats as nothing to save.
    return window ? window->window() : nullptr;
}

QString frameText(const QRect& frame)
{
    // Writes x, y, width and height separated by single spaces, e.g. QRect(100, 80, 720, 560)
    // gives "100 80 720 560"; frameFromText reads exactly this form back.
    return QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

std::optional<QRect> frameFromText(const QString& text)
{
    // An empty or missing default splits into one empty part, so it fails the count check and no
    // frame is restored.
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // Each part must parse as a whole int: "100 80 7x0 560" fails here and the window keeps
        // its current geometry.
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // A zero or negative width or height is rejected, while a negative x or y is kept.
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

// One cascade step, as far right as down.
constexpr int cascadeStep = 22;

} // namespace

void OutlineEditorWindowController::setWindowDecorator(std::function<void(QMainWindow*)> decorator)
{
    // Only windows made after this call are affected; each constructor reads the decorator once.
    windowDecorator() = std::move(decorator);
}

OutlineEditorWindowController::OutlineEditorWindowController(QObject* parent)
    : platform::WindowController(nullptr, parent), m_styleSheet(VetchEditor::defaultStyleSheet())
{
    // The window has no parent; the destructor deletes it itself, after the split view.
    auto* window = new OutlineEditorWindow();
    window->setWindowController(this);
    // A default size that restoreWindowFrame overrides when a saved frame parses.
    window->resize(720, 560);
    setWindow(window);
    platform::setWindowController(window, this);
    // A window that is a tab is no window of its own: the chain finds its controller here.
    platform::setViewResponder(window, this);
    // The editor pane controller is kept in m_viewController for the controller's lifetime; the
    // sidebar controller is fetched again wherever it is needed.
    m_splitViewController = new OutlineEditorSplitViewController(this);
    m_viewController = m_splitViewController->outlineEditorViewController();
    OutlineSidebarViewController* sidebar = m_splitViewController->sidebarViewController();
    // The sidebar's Open in New Window and Open in New Tab open a window on this document.
    sidebar->setWindowOpener([this](OutlineSidebarViewController::OpenMode mode) -> std::shared_ptr<OutlineEditorType> {
        // When no OutlineDocument is set, openWindow yields no controller, and the opener answers
        // a null editor.
        OutlineEditorWindowController* opened = openWindow(mode == OutlineSidebarViewController::OpenMode::Tab);
        return opened ? opened->outlineEditor() : nullptr;
    });
    // A renamed selected item renames the window.
    connect(sidebar, &OutlineSidebarViewController::sidebarDidChange, this,
            &OutlineEditorWindowController::synchronizeWindowTitleWithDocumentName);
    window->setCentralWidget(m_splitViewController->view());
    // The decorator runs after the central widget is set, so it sees the finished window.
    if (windowDecorator())
        windowDecorator()(window);

    // The window has loaded: follow the font size, badge it, place it.
    userDefaults().observe(DefaultsKeys::UserFontSize, this, [this] {
        if (m_styleSheet && VetchOutline::sharedContext())
            setStyleSheet(StyleSheet::create(m_styleSheet->source(), *VetchOutline::sharedContext()));
    });
    PreviewBadge::addIfNeeded(window);
    // saveWindowFrame returns early until m_saveFrames is set, so the geometry changes made while
    // restoring write nothing back.
    restoreWindowFrame();
    m_saveFrames = true;
}

OutlineEditorWindowController::~OutlineEditorWindowController()
{
    // The file watch and the debouncer go first; their callbacks capture this and must not run
    // during teardown.
    m_pathMonitor.reset();
    m_styleSheetUpdateDebouncer.reset();
    m_sidebarSelectionDisposable.dispose();
    // The view's text system goes before the editor it shows, the window before its controller.
    QWidget* window = this->window();
    delete m_splitViewController;
    delete window;
    // The editor is released last, after every view that showed it is gone.
    m_outlineEditor.reset();
}

OutlineEditorWindow* OutlineEditorWindowController::editorWindow() const
{
    // Null when the window is not an OutlineEditorWindow or is already gone.
    return qobject_cast<OutlineEditorWindow*>(window());
}

void OutlineEditorWindowController::documentDidChange()
{
    auto* document = qobject_cast<OutlineDocument*>(this->document());
    // A document that is not an OutlineDocument, or no document at all, clears the editor but
    // still runs the base class's handling.
    if (!document) {
        setOutlineEditor(nullptr);
        platform::WindowController::documentDidChange();
        return;
    }
    VetchScriptContext& context = *VetchOutline::sharedContext();
    const std::shared_ptr<StyleSheet> sheet = StyleSheet::create(std::nullopt, context);
    const OutlineEditorCreation made = OutlineEditor::create(document->outline(), sheet, context);
    // Failing to build the editor is fatal: the error goes to stderr and the process aborts, so no
    // window lives on without an editor for its document.
    if (!made.ok()) {
        std::fprintf(stderr, "Quillet: the editor could not be made: %s\n", qPrintable(made.error->toString()));
        std::abort();
    }
    // An unsaved document has no file path, so the pane gets no document folder; otherwise it gets
    // the folder that contains the file.
    m_viewController->setDocumentFolder(document->filePath().isEmpty() ? std::nullopt
                                                                       : std::optional<QString>(QFileInfo(document->filePath()).absolutePath()));
    // The editor first, then its style sheet.
    setOutlineEditor(made.editor);
    setStyleSheet(sheet);
    // UniqueConnection keeps repeated document changes from stacking connections. When the
    // document closes, the controller deletes itself on a later turn of the event loop.
    connect(document, &platform::Document::closed, this, &QObject::deleteLater, Qt::UniqueConnection);
    platform::WindowController::documentDidChange();
}

void OutlineEditorWindowController::setOutlineEditor(const std::shared_ptr<OutlineEditorType>& editor)
{
    m_outlineEditor = editor;
    outlineEditorDidChange();
}

void OutlineEditorWindowController::outlineEditorDidChange()
{
    // The split view hands it to the editor pane; the search bar takes it here too. The sidebar
    // takes it below: its tree takes a while to build for a large outline.
    OutlineSidebarViewController* sidebarController = m_splitViewController->sidebarViewController();
    for (platform::ViewController* each : m_splitViewController->descendentViewControllersWithSelf()) {
        // The dynamic_cast picks out the controllers that hold an editor. The sidebar is skipped
        // here and gets the editor from connectSidebar.
        if (auto* holder = dynamic_cast<OutlineEditorHolderType*>(each); holder && each != sidebarController)
            holder->setOutlineEditor(m_outlineEditor);
    }
    // The pane takes the pending view state when the editor arrives (and the sidebar, made
    // later, selects the entry of the state restored).
    if (m_outlineEditor && m_pendingState)
        m_outlineEditor->setSerializedRestorableState(*m_pendingState);
    // The old editor's selection subscription is dropped and the sidebar is marked unconnected, so
    // connectSidebar subscribes again for the new editor.
    m_sidebarSelectionDisposable.dispose();
    m_sidebarSelectionDisposable = Disposable();
    m_sidebarConnected = false;
    synchronizeWindowTitleWithDocumentName();
    // After the first paint, or when the editor is cleared, the sidebar takes the editor at once.
    // With a null editor, connectSidebar gives the sidebar null and makes no subscription.
    if (m_editorPainted || !m_outlineEditor) {
        connectSidebar();
        return;
    }
    // A window's first editor: the sidebar fills in on the next turn of the event loop after
    // the editor's first screen, or on the next turn when the window is not shown by then
    // (there is no screen to wait for).
    const QPointer<OutlineEditorWindowController> self(this);
    // A second first-paint callback is never registered, even when the editor changes again before
    // the first paint. The one pending callback connects whatever editor is current when it fires.
    if (!m_waitingForFirstPaint) {
        m_waitingForFirstPaint = true;
        FirstPaint::after(m_viewController->editorView(), [self] {
            if (!self)
                return;
            self->m_editorPainted = true;
            self->connectSidebar();
        });
    }
    // The timer and the first-paint callback may both fire; m_sidebarConnected turns the second
    // call into a no-op, and the QPointer covers a controller deleted in between.
    QTimer::singleShot(0, this, [self] {
        if (self && !self->m_viewController->editorView()->isVisible())
            self->connectSidebar();
    });
}

void OutlineEditorWindowController::connectSidebar()
{
    // Connects only once per editor: outlineEditorDidChange clears m_sidebarConnected whenever the
    // editor changes, and that is the only way to connect again.
    if (m_sidebarConnected)
        return;
    m_sidebarConnected = true;
    m_splitViewController->sidebarViewController()->setOutlineEditor(m_outlineEditor);
    // The title follows the sidebar's selection.
    if (OutlineSidebarType* sidebar = connectedSidebar()) {
        QPointer<OutlineEditorWindowController> weakSelf(this);
        // The callback holds a QPointer, so a selection change after the controller is gone does
        // nothing. The subscription is disposed on the next editor change and in the destructor.
        m_sidebarSelectionDisposable = sidebar->onDidChangeSelection([weakSelf] {
            if (weakSelf)
                weakSelf->synchronizeWindowTitleWithDocumentName();
        });
    }
    // The window is re-titled even without a sidebar subscription, because connectedSidebar now
    // reports a sidebar and the title may gain its selected entry.
    synchronizeWindowTitleWithDocumentName();
}

OutlineSidebarType* OutlineEditorWindowController::connectedSidebar() const
{
    // Until connectSidebar runs this is null, even when the editor has a sidebar, so titles stay
    // bare until the sidebar pane holds the editor.
    return m_sidebarConnected && m_outlineEditor ? m_outlineEditor->outlineSidebar() : nullptr;
}

void OutlineEditorWindowController::setStyleSheet(const std::shared_ptr<StyleSheet>& styleSheet)
{
    m_styleSheet = styleSheet;
    styleSheetDidChange();
}

void OutlineEditorWindowController::styleSheetDidChange()
{
    // Each new sheet starts over: the previous watch and any pending reload are dropped before new
    // ones are made.
    m_pathMonitor.reset();
    if (m_styleSheetUpdateDebouncer)
        m_styleSheetUpdateDebouncer->cancel();
    m_styleSheetUpdateDebouncer.reset();
    if (m_styleSheet) {
        // A debouncer is made for every sheet, but only the file watch calls it, and
        // reloadStyleSheet does nothing without a watch.
        m_styleSheetUpdateDebouncer = std::make_unique<Debouncer>(StyleSheetReloadDelay, [this] { reloadStyleSheet(); });
        const QUrl source = m_styleSheet->source();
        if (source.isLocalFile() && QFileInfo::exists(source.toLocalFile())) {
            // File events arrive on the monitor's own queue and are posted to the main thread
            // before they touch the debouncer, so several quick saves coalesce into one reload.
            m_pathMonitor = std::make_unique<PathMonitor>(source, PathMonitorQueue::create(), [this] {
                postToMainThread(this, [this] {
                    if (m_styleSheetUpdateDebouncer)
                        m_styleSheetUpdateDebouncer->call();
                });
            });
            m_pathMonitor->startMonitoring();
        }
    }
    // The editor pane is restyled only once it has an editor; the other controllers of the split
    // view get the sheet through propagateStyleSheet either way.
    if (m_outlineEditor)
        m_viewController->setStyleSheet(m_styleSheet);
    propagateStyleSheet(m_styleSheet, m_splitViewController);
    if (window() && m_styleSheet) {
        // The palette follows the style computed for the "window" key path, and is light when that
        // style names no appearance.
        const ComputedStyle& style = m_styleSheet->computedStyle(m_styleSheet->computedStyleKeyPath(QStringLiteral("window")));
        window()->setPalette(style.appearance().value_or(Appearance::light()));
    }
}

void OutlineEditorWindowController::reloadStyleSheet()
{
    // The reload reads from the watched file's URL, so without a watch there is nothing to reload.
    // The new sheet goes through setStyleSheet and so replaces the watch and the debouncer too.
    if (!m_pathMonitor || !VetchOutline::sharedContext())
        return;
    setStyleSheet(StyleSheet::create(m_pathMonitor->url(), *VetchOutline::sharedContext()));
}

QString OutlineEditorWindowController::sidebarTitle() const
{
    OutlineSidebarType* sidebar = connectedSidebar();
    // Empty when the sidebar is not connected or nothing is selected.
    const std::shared_ptr<OutlineSidebarItem> selected = sidebar ? sidebar->selectedItem() : nullptr;
    return selected ? selected->title() : QString();
}

QString OutlineEditorWindowController::windowTitleForDocumentDisplayName(const QString& displayName) const
{
    // In a tab group of one document the tabs carry the sidebar titles instead.
    OutlineEditorWindow* window = editorWindow();
    if (!window || window->isTabbedWindowWithSingleDocument())
        return displayName;
    OutlineSidebarType* sidebar = connectedSidebar();
    if (!sidebar || !sidebar->selectedItem())
        return displayName;
    // Example: document "Notes" with the sidebar entry "Inbox" selected gives "Notes • Inbox".
    return displayName + QStringLiteral(" \u2022 ") + sidebarTitle();
}

QString OutlineEditorWindowController::windowTabBarTitle() const
{
    const platform::Document* document = this->document();
    const QString name = document ? document->displayName() : QString();
    OutlineEditorWindow* window = editorWindow();
    // Outside a single-document tab group, the tab shows the same text as the window title. Inside
    // one, the selected sidebar entry tells apart tabs that would otherwise all show the document
    // name.
    if (window && !window->isTabbedWindowWithSingleDocument())
        return windowTitleForDocumentDisplayName(name);
    OutlineSidebarType* sidebar = connectedSidebar();
    if (sidebar && sidebar->selectedItem())
        return sidebarTitle();
    // With no selection it is the document name, which is empty when there is no document.
    return name;
}

void OutlineEditorWindowController::restoreWindowFrame()
{
    QWidget* window = this->window();
    // A missing or malformed saved frame leaves the window at its current geometry.
    if (const std::optional<QRect> frame = frameFromText(userDefaults().stringForKey(FrameAutosaveName)))
        window->setGeometry(*frame);
    // A window opening exactly over another one moves one cascade step away, once.
    const QPoint corner = window->geometry().topLeft();
    // Only the first match moves the window, by 22 right and 22 down: a window at (100, 80) goes
    // to (122, 102) even if another window already sits there.
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && other->geometry().topLeft() == corner) {
            window->setGeometry(window->geometry().translated(cascadeStep, cascadeStep));
            break;
        }
    }
}

void OutlineEditorWindowController::saveWindowFrame()
{
    // The top-level frame is saved, so a tab records its group's frame. Hidden windows, and
    // windows still being set up, write nothing.
    QWidget* frame = frameWindow(window());
    if (!m_saveFrames || !frame || !frame->isVisible())
        return;
    userDefaults().setObject(frameText(frame->geometry()), FrameAutosaveName);
}

bool OutlineEditorWindowController::windowShouldClose()
{
    platform::Document* document = this->document();
    // Once a document close has succeeded, m_closing stays set, so later asks close at once; a
    // window without a document also closes at once.
    if (m_closing || !document)
        return true;
    // The document's last window closes the document, which may ask about unsaved changes.
    if (document->windowControllers().size() > 1)
        return true;
    platform::DocumentController* controller = platform::DocumentController::shared();
    m_closing = true;
    // Without a shared document controller, the document is closed directly and the close always
    // counts as done.
    const bool closed = controller ? controller->closeDocument(document) : (document->close(), true);
    // m_closing is set during the call, so a re-entrant ask made from within the close returns
    // true. A cancelled close clears it, so the next attempt asks again.
    m_closing = closed;
    return closed;
}

void OutlineEditorWindowController::windowWillClose()
{
    // The controller detaches from its document before it deletes itself later, so the next
    // windowShouldClose from another window sees one controller fewer.
    if (platform::Document* document = this->document())
        document->removeWindowController(this);
    deleteLater();
}

OutlineEditorWindowController* OutlineEditorWindowController::openWindow(bool asTab)
{
    auto* document = qobject_cast<OutlineDocument*>(this->document());
    if (!document)
        return nullptr;
    // The new controller comes from the document and is registered with it before its window is
    // placed or shown.
    OutlineEditorWindowController* controller = document->makeWindowController();
    document->addWindowController(controller);
    QWidget* window = controller->window();
    // Without an OutlineEditorWindow to join, a tab request opens a separate window.
    if (asTab && editorWindow())
        editorWindow()->addTabbedWindow(window, platform::WindowTabGroup::Ordered::Above);
    // For a tab, the frame is the group's frame; showing, raising and activating it brings the new
    // tab to the front.
    QWidget* frame = frameWindow(window);
    frame->show();
    frame->raise();
    frame->activateWindow();
    // Focus goes to the new window's editor view when it has one.
    if (OutlineEditorView* view = controller->editorViewController()->editorView())
        view->setFocus();
    return controller;
}

void OutlineEditorWindowController::newWindow(QObject*)
{
    openWindow(false);
}

void OutlineEditorWindowController::newWindowForTab(QObject*)
{
    openWindow(true);
}

void OutlineEditorWindowController::saveDocument(QObject*)
{
    // Save, Save As and Revert each do nothing without a shared document controller or a document.
    if (platform::DocumentController* controller = platform::DocumentController::shared(); controller && document())
        controller->saveDocument(document());
}

void OutlineEditorWindowController::saveDocumentAs(QObject*)
{
    if (platform::DocumentController* controller = platform::DocumentController::shared(); controller && document())
        controller->saveDocumentAs(document());
}

void OutlineEditorWindowController::revertDocumentToSaved(QObject*)
{
    if (platform::DocumentController* controller = platform::DocumentController::shared(); controller && document())
        controller->revertDocument(document());
}

void OutlineEditorWindowController::performClose(QObject*)
{
    // The close goes through the window's own close handling, which asks this controller, rather
    // than closing the document directly.
    if (QWidget* window = this->window())
        window->close();
}

void OutlineEditorWindowController::printDocument(QObject*)
{
    // Only an OutlineDocument can print; its dialog is parented to this controller's window.
    if (auto* document = qobject_cast<OutlineDocument*>(this->document()))
        document->printDocument(window());
}
