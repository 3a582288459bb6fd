// The values the reminders store hands out and takes back: reminder lists, reminders, their
// dates and alarms, and the store's errors. Plain Qt values: the iCalendar reading and writing
// behind them stays in the store's files (vdirstore.cpp), so nothing here knows libical.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QTimeZone>
#include <QUrl>
#include <optional>
#include <utility>

// Why a store operation failed: a text for the user and, when one file was at fault, its path.
struct RemindersError {
    QString message;
    QString path; // empty when no single file was at fault

    QString toString() const; // "message (path)", or the message alone
    bool operator==(const RemindersError&) const = default;
};

// A value or the store's error.
template <typename T>
class RemindersResult {
public:
    RemindersResult(T value) : m_value(std::move(value)) {}
    RemindersResult(RemindersError error) : m_error(std::move(error)) {}

    bool ok() const { return m_value.has_value(); }
    const T& value() const { return *m_value; } // only when ok()
    const RemindersError& error() const { return *m_error; } // only when !ok()

private:
    std::optional<T> m_value;
    std::optional<RemindersError> m_error;
};

// A reminder list: one folder of the store. Lists are equal when they are the same folder.
struct ReminderList {
    QString identifier; // the folder's name inside the store's folder
    QString path;       // the folder's absolute path
    QString title;      // its "displayname" file, else the folder's name
    QColor color;       // its "color" file; invalid when it has none

    bool operator==(const ReminderList& other) const { return path == other.path; }
};

// A start or due date as the reminder holds it: a day, with or without a time of day, in a time
// zone or floating (read in the reader's zone). Compared field by field.
struct ReminderDate {
    QDate date;
    std::optional<QTime> time;         // none: a date without a time (an iCalendar DATE value)
    std::optional<QTimeZone> timeZone; // none: floating; UTC is QTimeZone::utc()

    bool hasTime() const { return time.has_value(); }
    // The moment it names: a date without a time is the start of its day. Floating values (and a
    // date without a time) are read in `currentZone`. Invalid when the date is invalid.
    QDateTime resolve(const QTimeZone& currentZone) const;
    bool operator==(const ReminderDate&) const = default;
};

// One alarm of a reminder, with what the lossy test and the export need of it.
struct ReminderAlarm {
    std::optional<QDateTime> absoluteDate; // a trigger at a fixed moment
    // A trigger relative to the reminder's due date (or start, when relatedToStart): seconds,
    // negative before it.
    std::optional<qint64> offsetSeconds;
    bool relatedToStart = false;
    bool hasStructuredLocation = false; // a proximity or structured-location alarm
    QString emailAddress;               // an e-mail alarm's address; empty for other actions

    bool operator==(const ReminderAlarm&) const = default;
};

// A reminder: one VTODO, in one file of a list's folder.
struct Reminder {
    QString uid;      // the VTODO's UID
    QString fileName; // its file inside the list's folder ("<uid>.ics" for new reminders)
    ReminderList list;

    QString title;
    std::optional<QString> notes;
    std::optional<QUrl> url;
    std::optional<ReminderDate> start;
    std::optional<ReminderDate> due;
    int priority = 0; // 0 none, 1 most urgent ... 9 least
    bool completed = false;
    std::optional<QDateTime> completionDate;
    QList<ReminderAlarm> alarms;
    std::optional<QDateTime> creationDate;
    bool hasAttendees = false;
    bool hasRecurrenceRules = false;
    std::optional<QString> location;

    // The file's text as read, so that saving a fetched reminder keeps what it does not map
    // (time zones, recurrence, other properties). Empty for a new reminder.
    QByteArray icalendar;

    // True when an item made from the reminder would lose what the reminder holds: more than
    // one alarm; one alarm with a location or an e-mail address; attendees; recurrence rules;
    // a location.
    bool isLossyOnImport() const;

    QString filePath() const; // the list's path and the file name
};

Q_DECLARE_METATYPE(ReminderList)
Q_DECLARE_METATYPE(Reminder)
