/*
 * Runs the import and export flows between the outline and the reminders store. Each flow opens a
 * chooser whose completion, built by chooserAnswer, shows any store error, runs completeImport or
 * completeExport on a non-empty choice, and answers the script callback with the resulting
 * Boolean. The editor is held weakly and the view and script context through QPointer: a
 * completion that arrives after the editor is gone answers false, and one that arrives after the
 * context is gone answers nothing. Alerts and errors go through remindersFlowDialogs(), which
 * returns the object set with setRemindersFlowDialogs, or else static message boxes.
 */
#include "outlineeditor/outlineeditorremindersflows.h"

#include "outlineeditor/outlineeditor.h"
#include "reminders/reminderchoosers.h"
#include "reminders/remindersstore.h"
#include "vetch/vetchscriptcontext.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <functional>

namespace {

QString tr(const char* text, const char* comment)
{
    // Strings are looked up in the "Reminders" translation context.
    return QCoreApplication::translate("Reminders", text, comment);
}

class MessageBoxFlowDialogs final : public RemindersFlowDialogs {
public:
    LossyAnswer askAboutLossyReminders(QWidget* window) override
    {
        // The alert is parented to the view's top-level window, or to nothing when there is no
        // view.
        QMessageBox alert(QMessageBox::Warning, QString(), tr("Some reminders were not fully imported", "message text"),
                          QMessageBox::NoButton, window ? window->window() : nullptr);
        alert.setWindowModality(Qt::ApplicationModal);
        alert.setInformativeText(tr("Reminders with location based alarms (or recurrence rules) cannot be fully "
                                    "imported. Would you like to keep or remove these reminders in the reminders store?",
                                    "informative text"));
        QPushButton* keep = alert.addButton(tr("Keep", "button"), QMessageBox::AcceptRole);
        alert.addButton(tr("Remove", "button"), QMessageBox::DestructiveRole);
        alert.setDefaultButton(keep);
        alert.exec();
        // Closing the alert without a button counts as Keep, as does pressing Keep; only Remove
        // removes the lossy reminders.
        return alert.clickedButton() == keep || !alert.clickedButton() ? LossyAnswer::Keep : LossyAnswer::Remove;
    }

    void presentError(QWidget* window, const QString& message) override
    {
        QMessageBox box(QMessageBox::Warning, QString(), message, QMessageBox::Ok, window ? window->window() : nullptr);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    }
};

// Not owned; set only through setRemindersFlowDialogs.
RemindersFlowDialogs* currentDialogs = nullptr;

// The script's answer, while its context lives.
void answer(ScriptCallback& callback, const QPointer<VetchScriptContext>& context, bool value)
{
    // Once the context is destroyed the callback is never called.
    if (context)
        callback({context->boolean(value)});
}

// Inserts the reminders' items as one run of siblings, before the first displayed selected item
// (under its parent), else at the top of the hoisted item; creation and insertion are one undo
// step. Answers the items in the reminders' order.
QList<ItemType> insertItems(OutlineEditor& editor, const QList<Reminder>& reminders)
{
    const Outline& outline = editor.outline();
    // With no hoisted item, the outline's root is used.
    const ItemType hoisted = editor.hoistedItem().value_or(outline.root());
    ItemType parent = hoisted;
    std::optional<ItemType> before = hoisted.firstChild();
    const QList<ItemType> selected = editor.displayedSelectedItems();
    if (!selected.isEmpty()) {
        // A selected item without a parent leaves the default position at the top of the hoisted
        // item.
        if (const std::optional<ItemType> selectedParent = selected.first().parent()) {
            parent = *selectedParent;
            before = selected.first();
        }
    }
    QList<ItemType> items;
    // Change grouping sits inside the undo group, so creating and inserting all the items forms
    // one undo step.
    outline.groupUndo([&] {
        outline.groupChanges([&] {
            for (const Reminder& reminder : reminders)
                items.append(RemindersStore::createItem(reminder, outline));
            parent.insertChildren(items, before);
        });
    });
    return items;
}

bool completeImport(const std::weak_ptr<OutlineEditor>& weakEditor, const QPointer<QWidget>& view,
                    const QList<Reminder>& reminders)
{
    const std::shared_ptr<OutlineEditor> editor = weakEditor.lock();
    // The empty check also protects the first() and last() calls below.
    if (!editor || reminders.isEmpty())
        return false;
    const QList<ItemType> items = insertItems(*editor, reminders);
    editor->moveSelectionToItems(items.first(), 0, items.last(), -1);

    // Removed reminders go to the store's trash: an undone import, or a document closed without
    // saving, loses nothing.
    QList<Reminder> removed = reminders;
    // Every chosen reminder is removed unless the user keeps the lossy ones: with 3 chosen and 1
    // lossy, Keep removes 2 and Remove removes 3.
    const auto isLossy = [](const Reminder& reminder) { return reminder.isLossyOnImport(); };
    if (std::ranges::any_of(reminders, isLossy)
        && remindersFlowDialogs().askAboutLossyReminders(view.data()) == RemindersFlowDialogs::LossyAnswer::Keep)
        removed.removeIf(isLossy);
    // A failed removal is shown to the user, but the import still answers true.
    if (const std::optional<RemindersError> error = RemindersStore::removeReminders(removed))
        remindersFlowDialogs().presentError(view.data(), error->toString());
    return true;
}

bool completeExport(const std::weak_ptr<OutlineEditor>& weakEditor, const QPointer<QWidget>& view,
                    RemindersFlows::Export kind, const ReminderList& list)
{
    const std::shared_ptr<OutlineEditor> editor = weakEditor.lock();
    if (!editor)
        return false;
    const Outline& outline = editor->outline();
    // Only the common ancestors of the displayed selection become reminders.
    const QList<ItemType> items = ItemType::getCommonAncestors(editor->displayedSelectedItems());
    QList<Reminder> reminders;
    for (const ItemType& item : items)
        reminders.append(RemindersStore::createReminder(item, outline, list));
    // A failed save leaves the outline as it was and tells the script nothing was exported.
    if (const std::optional<RemindersError> error = RemindersStore::saveReminders(reminders)) {
        remindersFlowDialogs().presentError(view.data(), error->toString());
        return false;
    }
    // A move removes the exported items from the outline in one undo step; a copy leaves the
    // outline unchanged.
    if (kind == RemindersFlows::Export::Move && !items.isEmpty()) {
        outline.groupUndo([&] {
            outline.groupChanges([&] {
                for (const ItemType& item : items)
                    item.removeFromParent();
            });
        });
    }
    return true;
}

} // namespace

RemindersFlowDialogs& remindersFlowDialogs()
{
    // Created on the first call and used whenever no test dialogs are set.
    static MessageBoxFlowDialogs messageBoxes;
    return currentDialogs ? *currentDialogs : messageBoxes;
}

void setRemindersFlowDialogs(RemindersFlowDialogs* dialogs)
{
    currentDialogs = dialogs;
}

namespace RemindersFlows {

// The chooser's completion for a flow: shows the store's error, then answers the script with
// `complete` run on what was chosen (false when nothing was).
template <typename T>
auto chooserAnswer(ScriptCallback callback, VetchScriptContext& context, QWidget* view,
                   std::function<bool(const QPointer<QWidget>& owner, const QList<T>& chosen)> complete)
{
    // The QPointers are taken now so that the completion can tell whether the context or the view
    // has since been destroyed.
    const QPointer<VetchScriptContext> scriptContext(&context);
    const QPointer<QWidget> owner(view);
    return [=](const std::optional<QString>&, const std::optional<QList<T>>& chosen,
               const std::optional<RemindersError>& error) mutable {
        if (error)
            remindersFlowDialogs().presentError(owner.data(), error->toString());
        // The error is shown first, even when something was chosen; complete runs only for a
        // non-empty choice.
        answer(callback, scriptContext, chosen && !chosen->isEmpty() && complete(owner, *chosen));
    };
}

void importReminders(const std::weak_ptr<OutlineEditor>& editor, QWidget* view, ScriptCallback callback,
                     VetchScriptContext& context)
{
    // An editor that is already gone answers false at once, without opening the chooser.
    if (editor.expired()) {
        answer(callback, &context, false);
        return;
    }
    ReminderChoosers::chooseReminders(
        view, tr("Import Reminders", "placeholder text"), ReminderChoosers::alwaysUseDefaultList(),
        ReminderChoosers::allowsImportOfCompletedItems(), false, true,
        chooserAnswer<Reminder>(std::move(callback), context, view,
                                [editor](const QPointer<QWidget>& owner, const QList<Reminder>& reminders) {
                                    return completeImport(editor, owner, reminders);
                                }));
}

void exportReminders(const std::weak_ptr<OutlineEditor>& editor, QWidget* view, Export kind, ScriptCallback callback,
                     VetchScriptContext& context)
{
    if (editor.expired()) {
        answer(callback, &context, false);
        return;
    }
    const QString placeholder = kind == Export::Move ? tr("Export to Reminders", "placeholder text")
                                                     : tr("Export Copy to Reminders", "placeholder text");
    ReminderChoosers::chooseCalendar(
        view, placeholder, ReminderChoosers::alwaysUseDefaultList(), false, false,
        chooserAnswer<ReminderList>(std::move(callback), context, view,
                                    [editor, kind](const QPointer<QWidget>& owner, const QList<ReminderList>& lists) {
                                        // lists is non-empty here because chooserAnswer calls
                                        // complete only for a non-empty choice.
                                        return completeExport(editor, owner, kind, lists.first());
                                    }));
}

} // namespace RemindersFlows
