// The sidebar's context menu and the commands behind it: open an entry in a new window or
// tab, and create, edit or delete saved searches.
#include "sidebar/outlinesidebarviewcontroller.h"

#include "outlineeditor/outlineeditortype.h"
#include "outlineeditor/outlinesidebartype.h"
#include "platform/actions.h"
#include "platform/storyboard.h"
#include "sidebar/outlinesidebarlogging.h"
#include "sidebar/outlinesidebarmodel.h"
#include "sidebar/outlinesidebarsearcheditorviewcontroller.h"
#include "sidebar/outlinesidebarview.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Each menu entry carries its command's selector name under this property, set by
// menuNeedsUpdate's add. selectorOf falls back to it, so validateMenuItem can tell which command
// an entry runs even when platform routing reports none.
const char* const SelectorProperty = "sidebar.selector";
const QString SearchAttribute = QStringLiteral("data-search");
const QString SearchesGroupID = QStringLiteral("searches");

// Menu titles are translated in the "Sidebar" context with the disambiguation "menu". The alert
// texts in sheetText use the "SavedSearchSheet" context and a comment supplied by the caller.
QString menuText(const char* text)
{
    return QCoreApplication::translate("Sidebar", text, "menu");
}

QString sheetText(const char* text, const char* comment)
{
    return QCoreApplication::translate("SavedSearchSheet", text, comment);
}

// The selector from platform::actionSelector wins. Only when that is empty, and there is an
// action, is the stored SelectorProperty read; otherwise the empty routed value comes back.
QString selectorOf(const QAction* action)
{
    const QString routed = platform::actionSelector(action);
    return routed.isEmpty() && action ? action->property(SelectorProperty).toString() : routed;
}

// The saved-search sheet as the storyboard makes it; none when it makes something else.
OutlineSidebarSearchEditorViewController* makeSheet()
{
    // The factory is registered on every call, ahead of instantiate, so the storyboard can build
    // the sheet under Identifier.
    OutlineSidebarSearchEditorViewController::registerFactory();
    QObject* made = platform::Storyboard::instantiate(OutlineSidebarSearchEditorViewController::StoryboardName,
                                                      OutlineSidebarSearchEditorViewController::Identifier);
    auto* sheet = qobject_cast<OutlineSidebarSearchEditorViewController*>(made);
    // Whatever the storyboard made that is not the sheet is deleted here rather than leaked. The
    // caller then gets null and shows nothing.
    if (!sheet)
        delete made;
    return sheet;
}

// A saved search lives in the document when its outline item belongs to the editor's outline.
bool isEmbedded(const ItemType& searchItem, const OutlineEditorType& editor)
{
    // strictEquals compares the script outline objects. A search item held by any other outline
    // counts as not embedded, which picks the undo wording in deleteSearch and the sheet's
    // embedded flag in editSearch.
    return searchItem.jsOutline().strictEquals(editor.outline().jsOutline());
}

} // namespace

// Reads the sidebar item that menuNeedsUpdate stored on each entry. A null sender, or a sender
// without that property, gives null.
OutlineSidebarItemPtr OutlineSidebarViewController::representedItem(QObject* sender)
{
    return sender ? sender->property(RepresentedObjectProperty).value<OutlineSidebarItemPtr>() : nullptr;
}

void OutlineSidebarViewController::showMenu(const QPoint& position)
{
    // The row under the click decides the entries. When no item comes back, menuNeedsUpdate leaves
    // the menu empty and nothing pops up.
    const OutlineSidebarItemPtr clicked = m_model->itemForIndex(m_sidebarView->indexAt(position));
    menuNeedsUpdate(m_menu, clicked);
    // An empty menu is not shown (a click on empty space, or a row without commands).
    if (!m_menu->isEmpty())
        m_menu->popup(m_sidebarView->viewport()->mapToGlobal(position));
}

void OutlineSidebarViewController::menuNeedsUpdate(QMenu* menu, const OutlineSidebarItemPtr& clicked)
{
    // The same menu is reused for every popup. clear() removes the previous entries, and with them
    // their triggered connections, before any new ones are added.
    menu->clear();
    if (!clicked)
        return;
    // Each entry is tagged with its selector, and its triggered signal calls the member command
    // with the entry itself as sender. The command then finds the clicked row through
    // representedItem.
    const auto add = [this, menu](const char* text, const char* selector, void (OutlineSidebarViewController::*action)(QObject*)) {
        QAction* entry = menu->addAction(menuText(text));
        entry->setProperty(SelectorProperty, QString::fromLatin1(selector));
        connect(entry, &QAction::triggered, this, [this, entry, action] { (this->*action)(entry); });
    };
    const auto addOpenEntries = [&] {
        add("Open in New Window", "openInNewWindow:", &OutlineSidebarViewController::openInNewWindow);
        add("Open in New Tab", "openInNewTab:", &OutlineSidebarViewController::openInNewTab);
        menu->addSeparator();
    };
    // Entries follow the row's type: home and tag rows get the open commands; project rows get the
    // same; search rows add new, edit and delete. The searches group is matched by id, not type,
    // and gets only New Search. Any other row leaves the menu empty.
    const QString& type = clicked->type();
    if (type == QLatin1String("home") || type == QLatin1String("tag")) {
        addOpenEntries();
    } else if (type == QLatin1String("project")) {
        addOpenEntries();
        menu->addSeparator();
    } else if (type == QLatin1String("search")) {
        addOpenEntries();
        menu->addSeparator();
        add("New Search", "newSearch:", &OutlineSidebarViewController::newSearch);
        add("Edit Search", "editSearch:", &OutlineSidebarViewController::editSearch);
        menu->addSeparator();
        add("Delete Search", "deleteSearch:", &OutlineSidebarViewController::deleteSearch);
    } else if (clicked->id() == SearchesGroupID) {
        add("New Search", "newSearch:", &OutlineSidebarViewController::newSearch);
    }
    // Every entry, separators included, gets the clicked item. Only real entries are enabled or
    // disabled, through validateMenuItem.
    for (QAction* entry : menu->actions()) {
        entry->setProperty(RepresentedObjectProperty, QVariant::fromValue(clicked));
        if (!entry->isSeparator())
            entry->setEnabled(validateMenuItem(entry));
    }
}

// The entry's own item is preferred. Only when the sender carries none does the sidebar's
// selection stand in. A represented item that is not a search gives null even if the selection is
// a search.
OutlineSidebarItemPtr OutlineSidebarViewController::searchItemForSender(QObject* sender) const
{
    OutlineSidebarItemPtr item = representedItem(sender);
    if (!item) {
        OutlineSidebarType* sidebar = this->sidebar();
        if (!sidebar)
            return nullptr;
        item = sidebar->selectedItem();
    }
    return item && item->type() == QLatin1String("search") ? item : nullptr;
}

// Only edit and delete depend on there being a search row. Every other command is always enabled.
bool OutlineSidebarViewController::validateMenuItem(QAction* item)
{
    const QString selector = selectorOf(item);
    if (selector == QLatin1String("editSearch:") || selector == QLatin1String("deleteSearch:"))
        return searchItemForSender(item) != nullptr;
    return true;
}

void OutlineSidebarViewController::openInNewWindow(QObject* sender)
{
    openItem(sender, OpenMode::Window);
}

void OutlineSidebarViewController::openInNewTab(QObject* sender)
{
    openItem(sender, OpenMode::Tab);
}

// The clicked item comes from the menu entry. m_windowOpener makes the new window or tab for the
// mode and returns its editor; a null editor means nothing opened, so nothing is selected.
void OutlineSidebarViewController::openItem(QObject* sender, OpenMode mode)
{
    const OutlineSidebarItemPtr item = representedItem(sender);
    if (!item)
        return;
    if (!m_windowOpener) {
        qCWarning(lcOutlineSidebar, "sidebar: no window opener is set; \"%s\" cannot open in a new window",
                  qPrintable(item->title()));
        return;
    }
    const std::shared_ptr<OutlineEditorType> editor = m_windowOpener(mode);
    if (!editor)
        return;
    // The new window's sidebar mirrors the same outline; an entry it no longer has (the item
    // is gone) leaves the new window at its home.
    if (OutlineSidebarType* sidebar = editor->outlineSidebar()) {
        // The new sidebar is searched by the same id. A match becomes its selection.
        if (const OutlineSidebarItemPtr same = sidebar->itemForID(item->id()))
            sidebar->setSelectedItem(*same);
    }
}

// Needs a window to present on and a sidebar. The clicked row's id, a search row or the searches
// group, travels to createSearchItem as the reference; without a represented item the reference
// stays empty.
void OutlineSidebarViewController::newSearch(QObject* sender)
{
    QWidget* window = m_sidebarView ? m_sidebarView->window() : nullptr;
    if (!window || !sidebar())
        return;
    OutlineSidebarSearchEditorViewController* sheet = makeSheet();
    if (!sheet)
        return;
    sheet->setCreatingNew(true);
    std::optional<QString> reference;
    if (const OutlineSidebarItemPtr item = representedItem(sender))
        reference = item->id();
    const std::weak_ptr<OutlineEditorType> editor = m_outlineEditor;
    // The editor is held weakly. If the document is gone when the sheet completes, nothing is
    // created.
    sheet->setCompletionCallback([editor, reference](const QString& label, const QString& search, bool embedded) {
        if (const std::shared_ptr<OutlineEditorType> live = editor.lock(); live && live->outlineSidebar())
            live->outlineSidebar()->createSearchItem(label, search, embedded, reference);
    });
    sheet->presentAsSheet(window);
}

std::optional<OutlineSidebarViewController::SearchTarget> OutlineSidebarViewController::searchTarget(QObject* sender) const
{
    // Gathers the window, editor, sidebar and clicked search row. Any missing piece ends edit or
    // delete silently.
    SearchTarget target{m_sidebarView ? m_sidebarView->window() : nullptr, m_outlineEditor.lock(), sidebar(),
                        searchItemForSender(sender), {}};
    if (!target.window || !target.sidebar || !target.item)
        return std::nullopt;
    // The row's id is resolved to its outline item through the script sidebar. A row the script no
    // longer knows is logged, and the command does nothing.
    const std::optional<ItemType> searchItem = target.sidebar->searchItemForID(target.item->id());
    if (!searchItem) {
        qCWarning(lcOutlineSidebar, "sidebar: the script knows no outline item for the saved search \"%s\"",
                  qPrintable(target.item->id()));
        return std::nullopt;
    }
    target.searchItem = *searchItem;
    target.embedded = isEmbedded(*searchItem, *target.editor);
    return target;
}

// The sheet is pre-filled from the outline item. Its body is the label, its data-search attribute
// is the query (empty when absent), and where it lives gives the embedded flag.
void OutlineSidebarViewController::editSearch(QObject* sender)
{
    const std::optional<SearchTarget> target = searchTarget(sender);
    if (!target)
        return;
    OutlineSidebarSearchEditorViewController* sheet = makeSheet();
    if (!sheet)
        return;
    sheet->setCreatingNew(false);
    sheet->setLabel(target->searchItem.body());
    sheet->setSearch(target->searchItem.getAttribute(SearchAttribute).value_or(QString()));
    sheet->setEmbedded(target->embedded);
    const std::weak_ptr<OutlineEditorType> editor = target->editor;
    const QString id = target->item->id();
    // The id is copied by value and the editor held weakly. The update runs only if the document
    // is still open when the sheet completes.
    sheet->setCompletionCallback([editor, id](const QString& label, const QString& search, bool embedded) {
        if (const std::shared_ptr<OutlineEditorType> live = editor.lock(); live && live->outlineSidebar())
            live->outlineSidebar()->updateSearchItem(id, label, search, embedded);
    });
    sheet->presentAsSheet(target->window);
}

void OutlineSidebarViewController::deleteSearch(QObject* sender)
{
    const std::optional<SearchTarget> target = searchTarget(sender);
    if (!target)
        return;
    // The alert is window-modal, deletes itself on close, and makes OK the default button. Its
    // informative text follows whether the search lives in the document's outline.
    auto* alert = new QMessageBox(target->window);
    alert->setObjectName(QStringLiteral("deleteSearchAlert"));
    alert->setIcon(QMessageBox::Warning);
    alert->setText(sheetText("Delete this search?", "message text"));
    alert->setInformativeText(target->embedded ? sheetText("This action can be undone.", "informative text")
                                               : sheetText("This action cannot be undone.", "informative text"));
    QPushButton* ok = alert->addButton(sheetText("OK", "button"), QMessageBox::AcceptRole);
    alert->addButton(sheetText("Cancel", "button"), QMessageBox::RejectRole);
    alert->setDefaultButton(ok);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // A copy of the outline item is taken, because target ends with this function while the alert
    // outlives it.
    const ItemType doomed = target->searchItem;
    // finished fires however the alert closes. Only a click on OK removes the item. The alert is
    // the connection's context, so the connection goes with it.
    connect(alert, &QMessageBox::finished, alert, [alert, ok, doomed] {
        if (alert->clickedButton() == ok)
            doomed.removeFromParent();
    });
    alert->open();
}
