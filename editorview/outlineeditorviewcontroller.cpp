// OutlineEditorViewController: the view, the editor update, the style application and the
// text view delegate (links, completion, context menu, selection). The commands are in
// outlineeditorviewcommands.cpp.
#include "editorview/outlineeditorviewcontroller.h"

#include "editorview/outlineeditorhandlegestures.h"

#include "editorview/outlineeditorview.h"
#include "editorview/outlineeditorviewinstaller.h"
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditortextstorage.h"
#include "outlineeditor/outlineeditortextstorageitem.h"
#include "outlineeditor/outlinesidebartype.h"
#include "platform/storyboard.h"
#include "platform/text/textstorage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QMessageBox>

// Builds the editor pane and acts as its text view's delegate. editorView creates the view lazily
// with its installer and handle gestures, setOutlineEditor swaps the editor and has the installer
// rebuild the text system, and setStyleSheet passes styles through that installer. As delegate, it
// forwards selection changes to the editor, completes tags after "@", drops the context menu over
// item handles, and routes link clicks to the desktop, to paths under the document folder, or to
// the editor. m_openUrl and m_alert are replaceable function objects. registerFactory adds the
// storyboard factory only when none exists, so repeated calls add nothing.
void OutlineEditorViewController::registerFactory()
{
    if (!platform::Storyboard::hasFactory(StoryboardName, Identifier))
        platform::Storyboard::registerFactory(StoryboardName, Identifier, [] { return new OutlineEditorViewController; });
}

OutlineEditorViewController::OutlineEditorViewController(QObject* parent)
    : OutlineEditorViewControllerBase(parent)
    , m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    m_alert = [this](const QString& message, const QString& informative) {
        // The box is parented to the view's window when there is a view, and deletes itself when
        // closed.
        auto* box = new QMessageBox(QMessageBox::NoIcon, QString(), message, QMessageBox::Ok,
                                    m_view ? m_view->window() : nullptr);
        box->setInformativeText(informative);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal); // a sheet on the editor's window
        // open() returns at once; the alert does not block the link click that raised it.
        box->open();
    };
}

OutlineEditorViewController::~OutlineEditorViewController()
{
    // Clearing the delegate stops the view from calling back into this controller.
    if (m_view)
        m_view->setDelegate(nullptr);
    // The installer lets go of the view's text system before the editor goes.
    m_installer.reset();
    // The back reference is cleared only if it still points here, since another controller may
    // have taken the editor.
    if (m_outlineEditor && m_outlineEditor->outlineEditorViewController() == this)
        m_outlineEditor->setOutlineEditorViewController(nullptr);
}

OutlineEditorView* OutlineEditorViewController::editorView()
{
    // Order matters: the installer and gestures need the view, and the view's delegate is set
    // before any editor arrives.
    if (!m_view) {
        auto* view = new OutlineEditorView;
        setView(view);
        m_view = view;
        m_installer = std::make_unique<OutlineEditorViewInstaller>(*view);
        view->setDelegate(this);
        view->setWordRangeLeadExtensionCharacters(QStringLiteral("@"));
        // The gestures get a getter rather than an editor, so they always see the current
        // m_outlineEditor.
        m_handleGestures = std::make_unique<OutlineEditorHandleGestures>(*view, [this] { return m_outlineEditor.get(); });
    }
    return m_view;
}

TextView* OutlineEditorViewController::outlineEditorView() const
{
    return m_view;
}

// --- editor update

void OutlineEditorViewController::setOutlineEditor(const std::shared_ptr<OutlineEditor>& editor)
{
    // Kept so its back reference can be cleared after the switch.
    const std::shared_ptr<OutlineEditor> previous = m_outlineEditor;
    m_outlineEditor = editor;
    OutlineEditorView* view = editorView();
    // The new editor is stored already, so this selection change reaches it.
    view->setSelectedRange(TextRange(0, 0));
    view->unmarkText();
    if (view->hasFocus())
        view->clearFocus();
    // Cleared only if the previous editor still points here.
    if (previous && previous->outlineEditorViewController() == this)
        previous->setOutlineEditorViewController(nullptr);
    // The installer replaces the text system (never patches it) and sets the view's editor.
    m_installer->setOutlineEditor(editor);
    // Set after the installer, so the editor points here only once its text system exists.
    if (editor)
        editor->setOutlineEditorViewController(this);
}

// --- style application

void OutlineEditorViewController::setStyleSheet(const std::shared_ptr<StyleSheet>& styleSheet)
{
    m_styleSheet = styleSheet;
    // Called for its side effect: it makes sure the view and m_installer exist before use.
    editorView();
    m_installer->setStyleSheet(styleSheet);
}

// --- text view delegate

QUndoStack* OutlineEditorViewController::textViewUndoStack(TextView*, QUndoStack*)
{
    // Undo and redo are script editor commands the window sends.
    return nullptr;
}

void OutlineEditorViewController::textViewDidChangeSelection(TextView* view)
{
    // Every change, including programmatic ones, empties the stack; expandSelection and
    // contractSelection restore it afterwards.
    m_selectionStack.clear();
    if (m_outlineEditor) {
        const TextRange range = view->selectedRange();
        // Location and length become start and end; for example, (5, 3) becomes 5 and 8.
        m_outlineEditor->moveSelectionToRange(range.location, range.location + range.length);
    }
}

QStringList OutlineEditorViewController::textViewCompletions(TextView* view, const QStringList& words, TextRange range,
                                                             int* index)
{
    Q_UNUSED(index)
    const QString partial = view->textStorage() ? view->textStorage()->substring(range) : QString();
    if (partial.startsWith(u'@') && m_outlineEditor) {
        if (OutlineSidebarType* sidebar = m_outlineEditor->outlineSidebar())
            return sidebar->getAutocompleteTagsForPartialTag(partial);
    }
    return words;
}

QMenu* OutlineEditorViewController::textViewMenu(TextView* view, QMenu* menu, QContextMenuEvent* event,
                                                 qsizetype characterIndex)
{
    // Over an item's handle the caret moves there and the menu is emptied, so none shows.
    auto* editorView = qobject_cast<OutlineEditorView*>(view);
    if (!editorView || !event || !menu)
        return menu;
    // The click point is converted from viewport to view coordinates before picking an item.
    const std::optional<StorageItemPick> pick = editorView->storageItemPick(editorView->viewportToView(event->pos()));
    if (pick && pick->handleContainsPoint) {
        // The caret goes to the character under the click.
        editorView->setSelectedRange(TextRange(characterIndex, 0));
        menu->clear();
    }
    return menu;
}

bool OutlineEditorViewController::textViewClickedOnLink(TextView* view, const QVariant& link, qsizetype characterIndex)
{
    // Option-click (Alt here) only moves the caret.
    if (QApplication::keyboardModifiers() & Qt::AltModifier) {
        view->setSelectedRange(TextRange(characterIndex, 0));
        return true;
    }
    // Returning false for a QUrl lets the text view open it itself.
    if (link.metaType() == QMetaType::fromType<QUrl>())
        return false; // the text view opens it
    if (link.metaType() != QMetaType::fromType<QString>())
        return false;
    const QString text = link.toString();
    if (text.startsWith(QLatin1String("file://"))) {
        // A file URL that fails strict parsing falls through to the item link check below.
        const QUrl url(text, QUrl::StrictMode);
        if (url.isValid()) {
            m_openUrl(url);
            return true;
        }
    } else if (text.startsWith(QLatin1String("path:"))) {
        // mid(5) strips "path:", so "path:./notes.txt" opens "./notes.txt".
        openLinkPath(text.mid(5));
        return true;
    }
    if (!m_outlineEditor)
        return false;
    const std::optional<OutlineEditorTextStorageItem> storageItem =
        m_outlineEditor->textStorage()->storageItemAt(characterIndex);
    const std::optional<ItemType> item = storageItem ? storageItem->item() : std::nullopt;
    return item && m_outlineEditor->clickedOnItemLink(*item, text);
}

void OutlineEditorViewController::openLinkPath(const QString& path)
{
    // Only paths starting with "." count as relative; others open as given, such as "/tmp/a.txt".
    if (!path.startsWith(u'.')) {
        m_openUrl(QUrl::fromLocalFile(path));
        return;
    }
    if (!m_documentFolder) {
        m_alert(tr("You must first save your document."),
                tr("Once you have saved your document relative file links will be opened relative to your "
                   "document's save location."));
        return;
    }
    // For a folder "/docs" and path "./a/../b.txt", cleanPath gives "/docs/b.txt".
    m_openUrl(QUrl::fromLocalFile(QDir::cleanPath(QDir(*m_documentFolder).filePath(path))));
}
