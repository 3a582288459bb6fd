// OutlineEditorViewController's commands: the menu actions and editing keys, nearly all sent
// to the script editor as "outline-editor:" commands with no options; going home, copying
// what is displayed, and growing and shrinking the selection are done here.
#include "editorview/outlineeditorview.h"
#include "editorview/outlineeditorviewcontroller.h"
#include "outlineeditor/itempasteboardutilities.h"
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlinesidebartype.h"
#include "outlineeditor/outlinesidebaritem.h"
#include "palettes/choicepalettewindowcontroller.h"
#include "platform/actions.h"
#include "platform/text/textstorage.h"
#include "services/defaultskeys.h"
#include "services/userdefaults.h"
#include "vetch/outline/outline.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QPointer>
#include <QMimeData>

// Turns the controller's menu actions and editing keys into script editor commands, and does the
// few actions that work on the view, clipboard or outline directly. Most routes end in
// performCommand, which sends an "outline-editor:" command with an empty option map to the current
// editor and drops it when there is none. textViewDoCommand searches the key table by selector.
// Each action method comes from a macro that writes its command string again rather than reading
// actionCommands, so a table row and its method are kept in step by hand. expandSelection and
// contractSelection share m_selectionStack, which every selection change empties, and
// validateMenuItem enables each action under the conditions its method checks.
const QList<OutlineEditorViewController::Command>& OutlineEditorViewController::actionCommands()
{
    // A function-local static is built once, on first call, and the returned reference stays valid
    // for the program's life. Note that selectParagraph: maps to the select-item command.
    static const QList<Command> commands = {
        {"hoist:", "outline-editor:hoist"},
        {"unhoist:", "outline-editor:unhoist"},
        {"focusIn:", "outline-editor:focus-in"},
        {"focusOut:", "outline-editor:focus-out"},
        {"fold:", "outline-editor:fold"},
        {"foldCompletely:", "outline-editor:fold-completely"},
        {"expand:", "outline-editor:expand"},
        {"expandCompletely:", "outline-editor:expand-completely"},
        {"expandAll:", "outline-editor:expand-all"},
        {"collapse:", "outline-editor:collapse"},
        {"collapseCompletely:", "outline-editor:collapse-completely"},
        {"collapseAll:", "outline-editor:collapse-all"},
        {"decreaseExpansionLevel:", "outline-editor:decrease-expansion-level"},
        {"increaseExpansionLevel:", "outline-editor:increase-expansion-level"},
        {"toggleBold:", "outline-editor:toggle-bold"},
        {"toggleItalic:", "outline-editor:toggle-italic"},
        {"clearFormatting:", "outline-editor:clear-formatting"},
        {"moveLineRight:", "outline-editor:move-lines-right"},
        {"moveLineLeft:", "outline-editor:move-lines-left"},
        {"moveLineUp:", "outline-editor:move-lines-up"},
        {"moveLineDown:", "outline-editor:move-lines-down"},
        {"groupLines:", "outline-editor:group-lines"},
        {"duplicateLines:", "outline-editor:duplicate-lines"},
        {"deleteLines:", "outline-editor:delete-lines"},
        {"clearTags:", "outline-editor:clear-tags"},
        {"tagWith:", "outline-editor:tag-with"},
        {"selectSentance:", "outline-editor:select-sentance"},
        {"selectParagraph:", "outline-editor:select-item"},
        {"selectBranch:", "outline-editor:select-branch"},
        {"toggleDone:", "outline-editor:toggle-done"},
        {"toggleToday:", "outline-editor:toggle-today"},
        {"toggleStart:", "outline-editor:toggle-start"},
        {"toggleDue:", "outline-editor:toggle-due"},
        {"exportToReminders:", "outline-editor:export-to-reminders"},
        {"exportCopyToReminders:", "outline-editor:export-copy-to-reminders"},
    };
    return commands;
}

// Read in order by textViewDoCommand, and the first matching selector wins. Selectors here are the
// text view's own command names, not menu actions.
const QList<OutlineEditorViewController::Command>& OutlineEditorViewController::keyCommands()
{
    // Delete ("deleteBackward" -> "outline-editor:backspace") is handled only while the user
    // default allows it.
    static const QList<Command> commands = {
        {"insertTab", "outline-editor:move-lines-right"},
        {"insertBacktab", "outline-editor:move-lines-left"},
        {"insertNewline", "outline-editor:newline"},
        {"insertNewlineIgnoringFieldEditor", "outline-editor:newline-without-indent"},
        // The view keeps no undo of its own. The document window is to send these; until it
        // exists the keys reach the script editor here.
        {"undo", "outline-editor:undo"},
        {"redo", "outline-editor:redo"},
    };
    return commands;
}

// With no editor the command is dropped silently. textViewDoCommand relies on this to still
// swallow its keys.
void OutlineEditorViewController::performCommand(const char* scriptCommand)
{
    if (m_outlineEditor)
        m_outlineEditor->performCommand(QString::fromLatin1(scriptCommand), QVariantMap());
}

// --- keys

bool OutlineEditorViewController::textViewDoCommand(TextView*, const QString& command)
{
    // This is a linear scan of six rows, run on every command the text view forwards.
    for (const Command& key : keyCommands()) {
        if (command == QLatin1String(key.selector)) {
            // Swallowed also without an editor: Tab never types a tab into the outline.
            performCommand(key.scriptCommand);
            return true;
        }
    }
    // The default is read only when Backspace reaches this point. When it is off, returning false
    // lets the text view delete a character as usual.
    if (command == QLatin1String("deleteBackward")
        && userDefaults().boolForKey(DefaultsKeys::AllowDeleteBackwardToUnindentItems)) {
        performCommand("outline-editor:backspace");
        return true;
    }
    // The text view's caret keeps its own goal for up and down moves, so no reset is needed.
    return false;
}

// --- actions

#define OUTLINE_EDITOR_COMMAND(method, command) \
    void OutlineEditorViewController::method(QObject*) { performCommand(command); }

// Each expansion defines a method that ignores its sender. The command string must match the row
// in actionCommands; for example, selectParagraph sends select-item.
OUTLINE_EDITOR_COMMAND(hoist, "outline-editor:hoist")
OUTLINE_EDITOR_COMMAND(unhoist, "outline-editor:unhoist")
OUTLINE_EDITOR_COMMAND(focusIn, "outline-editor:focus-in")
OUTLINE_EDITOR_COMMAND(focusOut, "outline-editor:focus-out")
OUTLINE_EDITOR_COMMAND(fold, "outline-editor:fold")
OUTLINE_EDITOR_COMMAND(foldCompletely, "outline-editor:fold-completely")
OUTLINE_EDITOR_COMMAND(expand, "outline-editor:expand")
OUTLINE_EDITOR_COMMAND(expandCompletely, "outline-editor:expand-completely")
OUTLINE_EDITOR_COMMAND(expandAll, "outline-editor:expand-all")
OUTLINE_EDITOR_COMMAND(collapse, "outline-editor:collapse")
OUTLINE_EDITOR_COMMAND(collapseCompletely, "outline-editor:collapse-completely")
OUTLINE_EDITOR_COMMAND(collapseAll, "outline-editor:collapse-all")
OUTLINE_EDITOR_COMMAND(decreaseExpansionLevel, "outline-editor:decrease-expansion-level")
OUTLINE_EDITOR_COMMAND(increaseExpansionLevel, "outline-editor:increase-expansion-level")
OUTLINE_EDITOR_COMMAND(toggleBold, "outline-editor:toggle-bold")
OUTLINE_EDITOR_COMMAND(toggleItalic, "outline-editor:toggle-italic")
OUTLINE_EDITOR_COMMAND(clearFormatting, "outline-editor:clear-formatting")
OUTLINE_EDITOR_COMMAND(moveLineRight, "outline-editor:move-lines-right")
OUTLINE_EDITOR_COMMAND(moveLineLeft, "outline-editor:move-lines-left")
OUTLINE_EDITOR_COMMAND(moveLineUp, "outline-editor:move-lines-up")
OUTLINE_EDITOR_COMMAND(moveLineDown, "outline-editor:move-lines-down")
OUTLINE_EDITOR_COMMAND(groupLines, "outline-editor:group-lines")
OUTLINE_EDITOR_COMMAND(duplicateLines, "outline-editor:duplicate-lines")
OUTLINE_EDITOR_COMMAND(deleteLines, "outline-editor:delete-lines")
OUTLINE_EDITOR_COMMAND(clearTags, "outline-editor:clear-tags")
OUTLINE_EDITOR_COMMAND(tagWith, "outline-editor:tag-with")
OUTLINE_EDITOR_COMMAND(selectSentance, "outline-editor:select-sentance")
OUTLINE_EDITOR_COMMAND(selectParagraph, "outline-editor:select-item")
OUTLINE_EDITOR_COMMAND(selectBranch, "outline-editor:select-branch")
OUTLINE_EDITOR_COMMAND(toggleDone, "outline-editor:toggle-done")
OUTLINE_EDITOR_COMMAND(toggleToday, "outline-editor:toggle-today")
OUTLINE_EDITOR_COMMAND(toggleStart, "outline-editor:toggle-start")
OUTLINE_EDITOR_COMMAND(toggleDue, "outline-editor:toggle-due")
OUTLINE_EDITOR_COMMAND(exportToReminders, "outline-editor:export-to-reminders")
OUTLINE_EDITOR_COMMAND(exportCopyToReminders, "outline-editor:export-copy-to-reminders")

#undef OUTLINE_EDITOR_COMMAND

void OutlineEditorViewController::focusProject(QObject*) { }

void OutlineEditorViewController::goHome(QObject*)
{
    // Hoisting the root shows the whole outline. validateMenuItem disables this when nothing is
    // hoisted or the root already is.
    if (m_outlineEditor)
        m_outlineEditor->setHoistedItem(m_outlineEditor->outline().root());
}

void OutlineEditorViewController::setItemType(QObject* sender)
{
    if (!sender)
        return;
    // A dynamic "tag" property wins, and a QAction's data is used only when that property is
    // absent. An invalid or non-numeric value gives toInt() 0, so an action with data "x" formats
    // a note.
    QVariant tag = sender->property("tag");
    if (auto* action = qobject_cast<QAction*>(sender); action && !tag.isValid())
        tag = action->data();
    switch (tag.toInt()) {
    case 1: return performCommand("outline-editor:format-project");
    case 2: return performCommand("outline-editor:format-task");
    default: return performCommand("outline-editor:format-note");
    }
}

void OutlineEditorViewController::moveToProject(QObject*)
{
    // Without a sidebar there is no project list to offer; validateMenuItem uses the same test.
    OutlineSidebarType* sidebar = m_outlineEditor ? m_outlineEditor->outlineSidebar() : nullptr;
    if (!sidebar)
        return;
    // The palette lists clones of the home item and the projects group, together with their
    // descendants.
    const ChoicePaletteItemList items = ChoicePaletteItem::itemsWithDescendents(
        {sidebar->homeItem()->cloneBranch(), sidebar->projectsGroup()->cloneBranch()});
    // A new project goes into the editor and outline of the moment the palette opened; a chosen
    // one is found in the editor shown when the palette completes.
    const std::shared_ptr<OutlineEditor> openedEditor = m_outlineEditor;
    const Outline openedOutline = openedEditor->outline();
    // The QPointer becomes null if the controller is destroyed before the palette completes. The
    // callback checks it before touching m_outlineEditor.
    const QPointer<OutlineEditorViewController> self(this);
    ChoicePaletteWindowController::showChoicePalette(
        m_view ? m_view->window() : nullptr, QCoreApplication::translate("ChoicePalette", "Move to Project"), true, false,
        items, nullptr,
        [self, openedEditor, openedOutline](const std::optional<QString>& query, const std::optional<ChoicePaletteItemList>& chosen) {
            // Unless both a query and a choice list arrive, nothing is changed.
            if (!query || !chosen)
                return;
            // Only the first chosen entry is used.
            if (!chosen->isEmpty()) {
                const std::shared_ptr<OutlineEditor> editor = self ? self->m_outlineEditor : nullptr;
                if (!editor)
                    return;
                // The entry's represented object is taken as an item ID and looked up in the
                // current editor's outline. If that outline has no such item, the callback ends
                // without moving anything.
                const std::optional<ItemType> project =
                    editor->outline().itemForID(chosen->first()->representedObject().toString());
                if (!project)
                    return;
                // The destination is before the project's first child, that is, the top of its
                // children, with moveSelectionWithItems passed as false.
                editor->moveBranches(std::nullopt, *project, project->firstChild(),
                                     {{QStringLiteral("moveSelectionWithItems"), false}});
                return;
            }
            // With nothing hoisted, the new project goes under the root of the outline captured
            // when the palette opened.
            const ItemType hoisted = openedEditor->hoistedItem().value_or(openedOutline.root());
            const ItemType project = openedOutline.createItem(*query);
            project.setAttribute(QStringLiteral("data-type"), QStringLiteral("project"));
            // Insertion and move form one undo step. If the controller is gone by now, only the
            // empty project is inserted.
            openedOutline.groupUndo([&] {
                hoisted.insertChildren({project}, hoisted.firstChild());
                if (const std::shared_ptr<OutlineEditor> editor = self ? self->m_outlineEditor : nullptr)
                    editor->moveBranches(std::nullopt, project, project.firstChild());
            });
        });
}

void OutlineEditorViewController::copyDisplayed(QObject*)
{
    // Clearing comes first, so a copy with no selection, view or editor leaves the clipboard empty
    // rather than holding the previous copy.
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    if (!m_view || m_view->selectedRange().isEmpty() || !m_outlineEditor)
        return;
    // Every writable pasteboard type goes into one QMimeData, which the clipboard owns after
    // setMimeData.
    auto data = std::make_unique<QMimeData>();
    for (const QString& type : ItemPasteboardUtilities::writablePasteboardTypes())
        m_view->writeSelectionToPasteboard(data.get(), type, true);
    clipboard->setMimeData(data.release());
}

// --- growing and shrinking the selection

void OutlineEditorViewController::expandSelection(QObject* sender)
{
    // editorView() creates the view on first use, so view is never null here.
    OutlineEditorView* view = editorView();
    const TextRange before = view->selectedRange();
    // Saved because each step's selection change runs textViewDidChangeSelection, which empties
    // m_selectionStack.
    const QList<TextRange> stack = m_selectionStack;
    // Steps run from smallest to largest unit; the first one that grows the selection is kept.
    const std::function<void()> steps[] = {
        [&] { view->selectWord(); },
        [&] { selectSentance(sender); },
        [&] { selectParagraph(sender); },
        [&] { selectBranch(sender); },
        [&] { view->selectAll(); },
    };
    // A step counts when it grows the selection. One that moves it elsewhere or shrinks it
    // (the item step leaves out the text's final line break) is undone and the next is tried.
    const auto grew = [&] {
        const TextRange now = view->selectedRange();
        // Example: before is location 10, length 5. A word step giving 8..16 counts. A sentence
        // step giving 12..20 does not, since it starts after 10.
        return now != before && now.location <= before.location && now.end() >= before.end();
    };
    // If no step grows the selection, even select-all is undone, so the original range stays
    // selected; this happens, for example, when all text is already selected.
    for (const std::function<void()>& step : steps) {
        step();
        if (grew())
            break;
        // The range is restored only when it changed, to avoid an extra selection-change round
        // trip to the editor.
        if (view->selectedRange() != before)
            view->setSelectedRange(before);
    }
    // The steps' selection changes emptied the stack; the range grown from goes on top.
    m_selectionStack = stack;
    // This is true after the loop only if a step broke out of it. Pushing before lets
    // contractSelection return to it.
    if (grew())
        m_selectionStack.append(before);
}

void OutlineEditorViewController::contractSelection(QObject*)
{
    // An empty stack means nothing was grown since the last selection change.
    if (m_selectionStack.isEmpty() || !m_view)
        return;
    // The top is popped on a copy because setSelectedRange empties m_selectionStack through the
    // delegate. The copy is then written back; for example, [A, B] selects B and leaves [A].
    QList<TextRange> stack = m_selectionStack;
    const TextRange previous = stack.takeLast();
    m_view->setSelectedRange(previous);
    m_selectionStack = stack;
}

// --- validation

bool OutlineEditorViewController::validateMenuItem(QAction* item)
{
    const QString selector = platform::actionSelector(item);
    if (selector == QLatin1String("moveToProject:"))
        return m_outlineEditor && m_outlineEditor->outlineSidebar();
    if (selector == QLatin1String("focusProject:"))
        return false; // does nothing
    if (selector == QLatin1String("copyDisplayed:"))
        return m_view && !m_view->selectedRange().isEmpty() && m_outlineEditor;
    if (selector == QLatin1String("contractSelection:"))
        return !m_selectionStack.isEmpty();
    // Enabled while less than all text is selected. With 40 characters, a 40-character selection
    // disables it. No editor is needed.
    if (selector == QLatin1String("expandSelection:"))
        return m_view && m_view->textStorage() && m_view->selectedRange().length < m_view->textStorage()->length();
    // The checks above do not need an editor. Every remaining selector, including each plain
    // script command, is disabled without one.
    if (!m_outlineEditor)
        return false;
    if (selector == QLatin1String("unhoist:") || selector == QLatin1String("goHome:")) {
        const std::optional<ItemType> hoisted = m_outlineEditor->hoistedItem();
        // Disabled both when nothing is hoisted and when the root is hoisted.
        return hoisted && *hoisted != m_outlineEditor->outline().root();
    }
    if (selector == QLatin1String("focusOut:"))
        return m_outlineEditor->focusedItem().has_value();
    return true;
}
