/*
 * Implements the store on a folder of lists that Vdir reads and writes. User defaults pick the
 * folder and the default list, and FileBatch writes, trashes and restores reminders. The two
 * fetches read the settings on the calling thread and do the file work in a QtConcurrent task.
 * They post the completion back with postToMainThread, so callers always hear back on the main
 * thread, even when access is refused. Saving, removing and restoring run synchronously and return
 * the batch's error. Saving and restoring check every reminder before anything is committed.
 */
#include "reminders/remindersstore.h"

#include "reminders/filebatch.h"
#include "reminders/vdirstore.h"
#include "services/folders.h"
#include "services/mainthread.h"
#include "services/userdefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// A local tr, so this file's strings translate in the "Reminders" context without a QObject.
QString tr(const char* source, const char* comment = nullptr)
{
    return QCoreApplication::translate("Reminders", source, comment);
}

// Where a removed reminder's file goes: the trash keeps one folder per list.
QString trashedPath(const Reminder& reminder)
{
    return RemindersStore::trashPath() + QLatin1Char('/') + reminder.list.identifier + QLatin1Char('/') + reminder.fileName;
}

} // namespace

QString RemindersError::toString() const
{
    // Example: message "Cannot read" with path "/a/b" gives "Cannot read (/a/b)"; an empty path
    // gives the message alone.
    return path.isEmpty() ? message : QStringLiteral("%1 (%2)").arg(message, path);
}

QString RemindersStore::newListTitle()
{
    return tr("Reminders", "title of a new reminder list");
}

QString RemindersStore::defaultListSuffix()
{
    // The static local is translated on the first call and then reused, so a later change of
    // language is not picked up.
    static const QString suffix = tr(" (Default List)", "append to default calendar title text");
    return suffix;
}

QString RemindersStore::folderPath()
{
    // An unset or empty setting falls back to the application-support folder, which is not created
    // here. QDir::absolutePath resolves a relative setting against the current directory.
    const QString setting = userDefaults().stringForKey(FolderKey);
    if (!setting.isEmpty())
        return QDir(setting).absolutePath();
    return urlForApplicationsSupportDirectory(CreateFolder::No).path + QStringLiteral("/Reminders");
}

QString RemindersStore::trashPath()
{
    return folderPath() + QLatin1Char('/') + Vdir::TrashFolderName;
}

void RemindersStore::requestAccess(std::function<void(bool)> completion)
{
    // The result is posted rather than given at once, so the completion never runs inside the
    // caller's call, the same as with the fetches.
    postToMainThread([completion = std::move(completion)] { completion(true); });
}

RemindersResult<QList<ReminderList>> RemindersStore::lists()
{
    return Vdir::readLists(folderPath());
}

RemindersResult<ReminderList> RemindersStore::defaultList(CreateList create)
{
    const RemindersResult<QList<ReminderList>> all = lists();
    if (!all.ok())
        return all.error();
    // Traced cases. Setting "work" with lists [home, work] gives work. Setting "gone" with [home]
    // gives the missing-list error. Setting "gone", no lists and Yes falls through and creates a
    // list. Empty setting, no lists and No gives "There is no reminder list.".
    const QString chosen = userDefaults().stringForKey(DefaultListKey);
    if (!chosen.isEmpty()) {
        for (const ReminderList& list : all.value())
            if (list.identifier == chosen)
                return list;
        if (!all.value().isEmpty() || create == CreateList::No)
            return RemindersError{tr("The default reminder list “%1” no longer exists.").arg(chosen), folderPath() + QLatin1Char('/') + chosen};
    }
    if (!all.value().isEmpty())
        return all.value().first();
    if (create == CreateList::Yes)
        return createList(newListTitle());
    return RemindersError{tr("There is no reminder list."), folderPath()};
}

RemindersResult<ReminderList> RemindersStore::createList(const QString& title)
{
    return Vdir::makeList(folderPath(), title);
}

void RemindersStore::fetchCalendars(bool granted, ListsCompletion completion)
{
    if (!granted) {
        postToMainThread([completion = std::move(completion)] { completion(std::nullopt, std::nullopt); });
        return;
    }
    const QString root = folderPath();
    const QString title = newListTitle();
    (void)QtConcurrent::run([root, title, completion = std::move(completion)]() mutable {
        RemindersResult<QList<ReminderList>> found = Vdir::readLists(root);
        if (found.ok() && found.value().isEmpty()) {
            const RemindersResult<ReminderList> made = Vdir::makeList(root, title);
            found = made.ok() ? RemindersResult<QList<ReminderList>>(QList<ReminderList>{made.value()})
                              : RemindersResult<QList<ReminderList>>(made.error());
        }
        postToMainThread([found = std::move(found), completion = std::move(completion)] {
            if (found.ok())
                completion(found.value(), std::nullopt);
            else
                completion(std::nullopt, found.error());
        });
    });
}

void RemindersStore::fetchReminders(bool granted, bool defaultListOnly, bool includeCompleted, RemindersCompletion completion)
{
    if (!granted) {
        postToMainThread([completion = std::move(completion)] { completion(std::nullopt, std::nullopt); });
        return;
    }
    // The settings are read here, on the main thread; the files on a worker.
    std::optional<QList<ReminderList>> chosen;
    if (defaultListOnly) {
        // defaultList reads user defaults, so it is resolved here before any worker starts. Its
        // failure is answered at once, without reading files.
        const RemindersResult<ReminderList> list = defaultList();
        if (!list.ok()) {
            postToMainThread([error = list.error(), completion = std::move(completion)] { completion(std::nullopt, error); });
            return;
        }
        chosen = QList<ReminderList>{list.value()};
    }
    const QString root = folderPath();
    // now and zone are taken once, so every comparison in the sort uses the same instant and zone.
    const QDateTime now = QDateTime::currentDateTime();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    (void)QtConcurrent::run([=, completion = std::move(completion)]() mutable {
        // With a default list already chosen, the worker skips readLists and reads that one list's
        // reminders.
        RemindersResult<QList<ReminderList>> lists = chosen ? RemindersResult<QList<ReminderList>>(*chosen) : Vdir::readLists(root);
        std::optional<RemindersError> error = lists.ok() ? std::nullopt : std::optional(lists.error());
        QList<Reminder> reminders;
        if (!error) {
            RemindersResult<QList<Reminder>> read = Vdir::readReminders(lists.value(), includeCompleted);
            if (read.ok()) {
                reminders = read.value();
                sortReminders(reminders, now, zone);
            } else {
                error = read.error();
            }
        }
        // Exactly one of the two completion arguments is set: the reminders on success, the first
        // error otherwise.
        postToMainThread([error = std::move(error), reminders = std::move(reminders), completion = std::move(completion)] {
            if (error)
                completion(std::nullopt, error);
            else
                completion(reminders, std::nullopt);
        });
    });
}

bool RemindersStore::reminderPrecedes(const Reminder& a, const Reminder& b, const QDateTime& now, const QTimeZone& zone)
{
    // Example: a completed reminder always sorts after an incomplete one, whatever their dates. A
    // due date that does not resolve to a valid time counts as undated below.
    if (a.completed != b.completed)
        return !a.completed;
    const QDateTime dueA = a.due ? a.due->resolve(zone) : QDateTime();
    const QDateTime dueB = b.due ? b.due->resolve(zone) : QDateTime();
    if (dueA.isValid() && dueB.isValid())
        return dueA < dueB;
    if (dueA.isValid() != dueB.isValid())
        return dueA.isValid();
    // Undated: the most urgent first (1 ... 9), then those without a priority.
    const int urgencyA = a.priority == 0 ? 10 : a.priority;
    // Priority 0 maps to 10. Example: priority 5 against 0 compares 5 < 10, so the priority-5
    // reminder comes first.
    const int urgencyB = b.priority == 0 ? 10 : b.priority;
    if (urgencyA != urgencyB)
        return urgencyA < urgencyB;
    // Equal or both-missing creation dates give false both ways, keeping the order strict;
    // stable_sort then keeps those in the order they were read.
    return a.creationDate.value_or(now) < b.creationDate.value_or(now);
}

void RemindersStore::sortReminders(QList<Reminder>& reminders, const QDateTime& now, const QTimeZone& zone)
{
    std::stable_sort(reminders.begin(), reminders.end(),
                     [&](const Reminder& a, const Reminder& b) { return reminderPrecedes(a, b, now, zone); });
}

std::optional<RemindersError> RemindersStore::saveReminders(const QList<Reminder>& reminders)
{
    // One UTC instant is passed to every reminder written in this batch.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    FileBatch batch;
    for (const Reminder& reminder : reminders) {
        // These checks run before commit, so a reminder without a file name or list folder ends
        // the call with nothing written.
        if (reminder.fileName.isEmpty() || reminder.list.path.isEmpty())
            return RemindersError{tr("The reminder “%1” belongs to no list.").arg(reminder.title), {}};
        if (!QFileInfo(reminder.list.path).isDir())
            return RemindersError{tr("The reminder list “%1” no longer exists.").arg(reminder.list.title), reminder.list.path};
        batch.write(reminder.filePath(), Vdir::writeReminder(reminder, now));
    }
    return batch.commit();
}

std::optional<RemindersError> RemindersStore::removeReminders(const QList<Reminder>& reminders)
{
    FileBatch batch;
    // No checks of its own here; any failure comes from commit.
    for (const Reminder& reminder : reminders)
        batch.move(reminder.filePath(), trashedPath(reminder));
    return batch.commit();
}

std::optional<RemindersError> RemindersStore::restoreRemovedReminders(const QList<Reminder>& reminders)
{
    FileBatch batch;
    for (const Reminder& reminder : reminders) {
        // Only the list's folder is checked here; whether the trashed file exists is left to the
        // batch.
        if (!QFileInfo(reminder.list.path).isDir())
            return RemindersError{tr("The reminder list “%1” no longer exists.").arg(reminder.list.title), reminder.list.path};
        batch.move(trashedPath(reminder), reminder.filePath());
    }
    return batch.commit();
}
