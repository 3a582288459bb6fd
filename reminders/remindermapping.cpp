// Items to reminders and back (RemindersStore::createReminder, RemindersStore::createItem).
#include "reminders/remindersstore.h"

#include "vetch/outline/datetime.h"
#include "vetch/vetchscriptcontext.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

// The attribute names both directions share. createReminder removes each one it carries over from
// the clone, so its tag leaves the plain-text title; createItem sets them on the new task.
const QString TypeAttribute = QStringLiteral("data-type");
const QString StartAttribute = QStringLiteral("data-start");
const QString DueAttribute = QStringLiteral("data-due");
const QString PriorityAttribute = QStringLiteral("data-priority");
const QString DoneAttribute = QStringLiteral("data-done");

// A due date without a time of day keeps its alarm off midnight: at this hour of the due day.
constexpr qint64 DateOnlyAlarmSeconds = 9 * 3600;

// The item's date as the reminder's: a date at midnight is a day without a time (the outline
// writes such dates without one); any other is a time in the current zone.
ReminderDate reminderDate(const QDateTime& local, const QTimeZone& zone)
{
    // Midnight is tested after conversion to `zone`, not in the date's own zone. The time is
    // rebuilt from hour, minute and second, dropping milliseconds, and only a timed date carries
    // the zone.
    const QDateTime inZone = local.toTimeZone(zone);
    ReminderDate d;
    d.date = inZone.date();
    if (inZone.time() != QTime(0, 0)) {
        d.time = QTime(inZone.time().hour(), inZone.time().minute(), inZone.time().second());
        d.timeZone = zone;
    }
    return d;
}

QString dateText(const QDateTime& date, DateTime::Granularity granularity, VetchScriptContext& context)
{
    // Converted to local time first, so a UTC completion date is written as the local wall-clock
    // time.
    return DateTime::format(date.toLocalTime(), granularity, DateTime::Style::Absolute, context);
}

} // namespace

Reminder RemindersStore::createReminder(const ItemType& item, const OutlineType& outline, const ReminderList& list)
{
    // Attributes are removed from the shallow clone only; the later hasAttribute tests read the
    // original item, which keeps them all.
    const ItemType clone = outline.cloneItem(item, Outline::CloneDepth::Shallow);
    const QTimeZone zone = QTimeZone::systemTimeZone();

    Reminder reminder;
    reminder.uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    reminder.fileName = reminder.uid + QStringLiteral(".ics");
    reminder.list = list;

    clone.setAttribute(TypeAttribute, QStringLiteral("note"));

    const std::optional<QDateTime> start = clone.getDateAttribute(StartAttribute);
    const std::optional<QDateTime> due = clone.getDateAttribute(DueAttribute);
    if (due) {
        reminder.due = reminderDate(*due, zone);
        ReminderAlarm alarm;
        // A timed due date gets an absolute UTC alarm; a day-only one gets an offset of 9 × 3600 =
        // 32400 seconds.
        if (reminder.due->hasTime())
            alarm.absoluteDate = due->toUTC();
        else
            alarm.offsetSeconds = DateOnlyAlarmSeconds;
        reminder.alarms = {alarm};
        clone.removeAttribute(DueAttribute);
    }
    // A start after the due date would make a VTODO readers refuse: it is not exported, and its
    // tag stays in the title so nothing is lost.
    if (start) {
        const ReminderDate date = reminderDate(*start, zone);
        // Both dates are resolved in the same zone, so a start equal to the due date is exported;
        // only a later one stays in the title.
        if (!reminder.due || date.resolve(zone) <= reminder.due->resolve(zone)) {
            reminder.start = date;
            clone.removeAttribute(StartAttribute);
        }
    }
    if (item.hasAttribute(PriorityAttribute)) {
        const std::optional<double> number = clone.getNumberAttribute(PriorityAttribute);
        // Example: 3 gives 3, 12 gives 9, -2 gives 0, 2.5 (not whole) gives 1, and an unreadable
        // value also gives 1.
        if (number && std::trunc(*number) == *number)
            reminder.priority = int(std::clamp(*number, 0.0, 9.0));
        else
            reminder.priority = 1;
        clone.removeAttribute(PriorityAttribute);
    }
    if (item.hasAttribute(DoneAttribute)) {
        reminder.completed = true;
        // A done value that is not a date still marks the reminder completed, just without a
        // completion date.
        if (const std::optional<QDateTime> done = clone.getDateAttribute(DoneAttribute))
            reminder.completionDate = done->toUTC();
        clone.removeAttribute(DoneAttribute);
    }
    // Only the item's children become the notes; a childless item leaves notes unset.
    if (item.firstChild())
        reminder.notes = outline.serializeItems(item.children());
    reminder.title = clone.plainText();
    return reminder;
}

ItemType RemindersStore::createItem(const Reminder& reminder, const OutlineType& outline)
{
    QString title = reminder.title;
    // "\r\n" is replaced first, so a Windows line end becomes one blank, not two.
    title.replace(QLatin1String("\r\n"), QLatin1String(" "));
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    title.replace(QLatin1Char('\r'), QLatin1Char(' '));
    const ItemType item = outline.createItem(title);
    item.setAttribute(TypeAttribute, QStringLiteral("task"));

    VetchScriptContext* context = outline.jsOutline().context();
    // qFatal ends the process; every date written below needs the context to be formatted.
    if (!context)
        qFatal("RemindersStore::createItem: the outline has no script context");
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // Timed dates are written to the minute, so seconds are lost; day-only dates are written as a
    // day.
    const auto granularity = [](const ReminderDate& d) {
        return d.hasTime() ? DateTime::Granularity::Minute : DateTime::Granularity::Day;
    };
    // A start equal to the due date is not written, so the item gets only its due. A date that
    // does not resolve is skipped.
    if (reminder.start && (!reminder.due || *reminder.start != *reminder.due)) {
        const QDateTime start = reminder.start->resolve(zone);
        if (start.isValid())
            item.setAttribute(StartAttribute, dateText(start, granularity(*reminder.start), *context));
    }
    if (reminder.due) {
        const QDateTime due = reminder.due->resolve(zone);
        if (due.isValid())
            item.setAttribute(DueAttribute, dateText(due, granularity(*reminder.due), *context));
    }
    // Priority 0 means none and writes no attribute.
    if (reminder.priority != 0)
        item.setAttribute(PriorityAttribute, qint64(reminder.priority));
    if (reminder.completed)
        item.setAttribute(DoneAttribute, reminder.completionDate
                                             ? dateText(*reminder.completionDate, DateTime::Granularity::Minute, *context)
                                             : QString());
    // Spaces are encoded, so the URL stays one link after the blank.
    if (reminder.url)
        item.setBody(item.body() + QLatin1Char(' ') + reminder.url->toString(QUrl::EncodeSpaces)); // one link in the text
    if (reminder.notes && !reminder.notes->isEmpty()) {
        // Notes that do not deserialize, or yield no items, are dropped.
        if (const std::optional<QList<ItemType>> children = outline.deserializeItems(*reminder.notes); children && !children->isEmpty())
            item.appendChildren(*children);
    }
    return item;
}
