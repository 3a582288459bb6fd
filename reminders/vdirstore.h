// The store's folder as files: lists are the folders inside it (a "displayname" and a "color"
// file name and tint them), reminders the ".ics" files inside a list, each one VTODO. Reading
// and writing the iCalendar text goes through libical, which stays inside vdirstore.cpp. Safe
// on any thread: nothing here keeps state.
#pragma once

#include "reminders/reminder.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace Vdir {

inline const QString TrashFolderName = QStringLiteral(".trash");
inline const QString DisplayNameFile = QStringLiteral("displayname");
inline const QString ColorFile = QStringLiteral("color");

// The lists inside `root`, by title (then folder name). Hidden folders are no lists. A missing
// root has no lists; one that is no folder, or cannot be read, is an error.
RemindersResult<QList<ReminderList>> readLists(const QString& root);
ReminderList readList(const QString& path);
// A new folder in `root` (made when missing) named after the title, with its "displayname".
RemindersResult<ReminderList> makeList(const QString& root, const QString& title);

// The reminders of the lists, completed ones only when asked. A file that holds no readable
// VTODO is skipped with a warning: one broken file does not hide the others.
RemindersResult<QList<Reminder>> readReminders(const QList<ReminderList>& lists, bool includeCompleted);

// The reminder of one file's text; none (with why) when it holds no VTODO, or holds an event or
// a second reminder besides the overrides of its own recurrences, or nests components too deeply.
// A DTSTART with a DURATION and no DUE gives the due date.
std::optional<Reminder> parseReminder(const QByteArray& text, const ReminderList& list, const QString& fileName,
                                      QString* why = nullptr);
// The file's text for the reminder: its own text with the mapped properties replaced, or a new
// calendar. `now` stamps it (DTSTAMP, LAST-MODIFIED, and CREATED when it has none).
QByteArray writeReminder(const Reminder& reminder, const QDateTime& now);

} // namespace Vdir
