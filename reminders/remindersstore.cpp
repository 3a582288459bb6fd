#include "reminders/remindersstore.h"

#include <QCoreApplication>

namespace {

[[noreturn]] void notBuiltYet(const char* what)
{
    qFatal("RemindersStore::%s is not built yet", what);
}

RemindersError notBuiltYetError(const char* what)
{
    return {QStringLiteral("RemindersStore::%1 is not built yet").arg(QLatin1String(what)), {}};
}

} // namespace

QString RemindersError::toString() const
{
    return path.isEmpty() ? message : QStringLiteral("%1 (%2)").arg(message, path);
}

QString RemindersStore::newListTitle() { return QCoreApplication::translate("Reminders", "Reminders", "title of a new reminder list"); }
QString RemindersStore::defaultListSuffix() { notBuiltYet("defaultListSuffix"); }
QString RemindersStore::folderPath() { notBuiltYet("folderPath"); }
QString RemindersStore::trashPath() { notBuiltYet("trashPath"); }
void RemindersStore::requestAccess(std::function<void(bool)>) { notBuiltYet("requestAccess"); }
RemindersResult<QList<ReminderList>> RemindersStore::lists() { return notBuiltYetError("lists"); }
RemindersResult<ReminderList> RemindersStore::defaultList(CreateList) { return notBuiltYetError("defaultList"); }
RemindersResult<ReminderList> RemindersStore::createList(const QString&) { return notBuiltYetError("createList"); }
void RemindersStore::fetchCalendars(bool, ListsCompletion) { notBuiltYet("fetchCalendars"); }
void RemindersStore::fetchReminders(bool, bool, bool, RemindersCompletion) { notBuiltYet("fetchReminders"); }
bool RemindersStore::reminderPrecedes(const Reminder&, const Reminder&, const QDateTime&, const QTimeZone&) { notBuiltYet("reminderPrecedes"); }
void RemindersStore::sortReminders(QList<Reminder>&, const QDateTime&, const QTimeZone&) { notBuiltYet("sortReminders"); }
std::optional<RemindersError> RemindersStore::saveReminders(const QList<Reminder>&) { return notBuiltYetError("saveReminders"); }
std::optional<RemindersError> RemindersStore::removeReminders(const QList<Reminder>&) { return notBuiltYetError("removeReminders"); }
std::optional<RemindersError> RemindersStore::restoreRemovedReminders(const QList<Reminder>&) { return notBuiltYetError("restoreRemovedReminders"); }
Reminder RemindersStore::createReminder(const ItemType&, const OutlineType&, const ReminderList&) { notBuiltYet("createReminder"); }
ItemType RemindersStore::createItem(const Reminder&, const OutlineType&) { notBuiltYet("createItem"); }
