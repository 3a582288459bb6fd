/*
 * Turns a stored reminder date into a moment, tests whether a reminder holds more than an imported
 * item keeps, and builds its file path.
 */
#include "reminders/reminder.h"

QDateTime ReminderDate::resolve(const QTimeZone& currentZone) const
{
    if (!date.isValid())
        return {};
    const QTime t = time.value_or(QTime(0, 0));
    // A zone only counts together with a time; a date-only value uses currentZone even when
    // timeZone is set.
    const QTimeZone zone = (time && timeZone) ? *timeZone : currentZone;
    return QDateTime(date, t, zone);
}

bool Reminder::isLossyOnImport() const
{
    if (alarms.size() > 1)
        return true;
    if (alarms.size() == 1 && (alarms.first().hasStructuredLocation || !alarms.first().emailAddress.isEmpty()))
        return true;
    return hasAttendees || hasRecurrenceRules || location.has_value();
}

QString Reminder::filePath() const
{
    return list.path + QLatin1Char('/') + fileName;
}
