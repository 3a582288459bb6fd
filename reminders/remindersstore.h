// The application's one link to the user's reminders: a folder of reminder lists, each list a
// folder of iCalendar files holding one VTODO each (the layout calendar sync tools read and
// write). It reads the lists, fetches and sorts reminders on a worker thread, saves and
// removes reminders in batches that change the store wholly or not at all, and converts
// between outline items and reminders. Class-level members only; nothing is instantiated.
#pragma once

#include "reminders/reminder.h"
#include "vetch/outline/item.h"
#include "vetch/outline/outline.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>

class RemindersStore {
public:
    RemindersStore() = delete;

    // The user-defaults keys of the store (no registered defaults):
    // the store's folder (a path; default: "Reminders" in the application's data folder) and the
    // default list (a list's identifier, its folder's name; default: the first list).
    static inline const QString FolderKey = QStringLiteral("RemindersFolder");
    static inline const QString DefaultListKey = QStringLiteral("RemindersDefaultList");
    // The title of the list the first export makes when the store has none.
    static QString newListTitle(); // "Reminders", translated

    // " (Default List)" (with the leading blank), translated once on first use in the context
    // "Reminders"; the list chooser appends it to the default list's title.
    static QString defaultListSuffix();

    // The store's folder, from the setting; absolute, whether or not it exists.
    static QString folderPath();
    // The folder that removed reminders' files are moved into, inside the store's folder; it is
    // hidden, so it is never read as a list.
    static QString trashPath();

    // Access is always granted here. Answers true later, on the main thread.
    static void requestAccess(std::function<void(bool granted)> completion);

    // Every list, sorted by title. Empty (not an error) when the store has none; an error when
    // the store's folder cannot be read.
    static RemindersResult<QList<ReminderList>> lists();
    // The list named by the default-list setting, else the first list. An error when the setting
    // names a list that no longer exists, or when there is no list at all.
    enum class CreateList { No, Yes };
    // With CreateList::Yes a store without any list first gets one titled newListTitle() (what
    // an export needs); the default-list setting is then left as it is.
    static RemindersResult<ReminderList> defaultList(CreateList create = CreateList::No);
    // Makes a list (a folder with a "displayname" file) titled `title`.
    static RemindersResult<ReminderList> createList(const QString& title);

    // Not granted: completion(none, none). Granted: every list (a store without any list first
    // gets one titled newListTitle(), for the export that asks), or the store's error. The
    // lists are read on a worker thread; the completion always runs on the main thread.
    using ListsCompletion = std::function<void(std::optional<QList<ReminderList>> lists, std::optional<RemindersError> error)>;
    static void fetchCalendars(bool granted, ListsCompletion completion);

    // Not granted: completion(none, none). Granted: the reminders of the default list alone
    // (defaultListOnly) or of every list; completed ones too when includeCompleted, sorted with
    // reminderPrecedes and one "now" taken when the fetch starts. Read and sorted on a worker
    // thread; the completion always runs on the main thread. A failed read (no default list
    // among them) answers (none, error).
    using RemindersCompletion = std::function<void(std::optional<QList<Reminder>> reminders, std::optional<RemindersError> error)>;
    static void fetchReminders(bool granted, bool defaultListOnly, bool includeCompleted, RemindersCompletion completion);

    // The display order of fetched reminders, with `now` taken once per sort: incomplete before
    // completed; then dated (due date resolved in `zone`) before undated, earlier due first;
    // undated ones by urgency (priority 1 first ... 9, then 0 last), then earlier creation first
    // (no creation date counts as `now`). A strict weak order.
    static bool reminderPrecedes(const Reminder& a, const Reminder& b, const QDateTime& now, const QTimeZone& zone);
    // Sorts in place, stably, with reminderPrecedes.
    static void sortReminders(QList<Reminder>& reminders, const QDateTime& now, const QTimeZone& zone);

    // Writes the reminders as one batch on the main thread: every file is staged first, then all
    // are renamed into place. The first failure ends the batch and undoes what it did, so the
    // store is left exactly as it was, and is answered. An empty list writes nothing.
    [[nodiscard]] static std::optional<RemindersError> saveReminders(const QList<Reminder>& reminders);
    // Moves the reminders' files into trashPath() as one batch, with the same all-or-nothing
    // rule. A newer removal of the same file replaces the older one in the trash.
    [[nodiscard]] static std::optional<RemindersError> removeReminders(const QList<Reminder>& reminders);
    // Moves the reminders' files back from the trash into their lists (an undone removal), as
    // one batch. An error when one is not in the trash or its list is gone.
    [[nodiscard]] static std::optional<RemindersError> restoreRemovedReminders(const QList<Reminder>& reminders);

    // A new, unsaved reminder in `list` made from the item (its branch becomes the notes). The
    // item and its outline stay unchanged. Called on the main thread.
    //   "data-start", "data-due": a readable date becomes the start or due date (a date at
    //     midnight is a day without a time, else a time in the system's zone) and its tag leaves
    //     the title; the due date also gets one display alarm, at its moment or, for a day
    //     without a time, at 9:00 that day. A start after the due date is not written: its tag
    //     stays in the title.
    //   "data-priority": a whole number clamped to 0-9, else 1; "data-done": completed, with
    //     the value's date as completion date when it reads as one.
    static Reminder createReminder(const ItemType& item, const OutlineType& outline, const ReminderList& list);
    // A new task of the outline, inserted nowhere, made from the reminder: the title on one line
    // (and the URL after a blank), start, due, priority and done as attributes, the notes as
    // children. Alarms, list, creation date, attendees, recurrence and location are not carried.
    static ItemType createItem(const Reminder& reminder, const OutlineType& outline);
};
