/*
 * Maps a folder tree of iCalendar files to reminder lists and reminders, and back. readLists,
 * readList and makeList treat each subfolder as a list, with its title and tint taken from small
 * side files. readReminders reads every ".ics" file of each list and passes the bytes to
 * parseReminder. parseReminder checks the nesting depth before libical parses, finds the main
 * VTODO, rejects files that hold other reminders, and maps the properties onto a Reminder that
 * keeps the original text. writeReminder parses that kept text again, replaces only the properties
 * it maps and serializes the result, so properties it does not map stay in the file.
 */
#include "reminders/vdirstore.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QTimeZone>
#include <libical/ical.h>

#include <algorithm>
#include <memory>

// Category of the warnings readReminders writes when it skips a file.
Q_LOGGING_CATEGORY(lcReminders, "quillet.reminders")

namespace {

// Lets a unique_ptr own a parsed calendar, so parseReminder and writeReminder free it on every
// return path.
struct ComponentDeleter {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

// Maps a missing libical value to a null QString, so callers can test isEmpty() instead of
// checking for null.
QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// Deeper than any calendar of reminders nests (VCALENDAR, VTODO, VALARM; VTIMEZONE, STANDARD).
constexpr int MaxComponentDepth = 16;

// Whether the text nests its components deeper than MaxComponentDepth. libical parses and frees
// nested components recursively: a file of a few megabytes of BEGIN lines would overflow the
// stack of the thread that reads it.
bool nestsTooDeeply(const QByteArray& bytes)
{
    // Count of BEGIN lines not yet closed by an END line.
    int depth = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype end = bytes.indexOf('\n', at);
        // The line runs from `at` to the next newline, or to the end of the text. A CRLF line
        // keeps its '\r', which does not matter because only the first six bytes are looked at.
        const QByteArrayView line = QByteArrayView(bytes).sliced(at, (end < 0 ? bytes.size() : end) - at);
        // Only up to six bytes are uppercased, enough for "BEGIN:". For example, "begin:vtodo"
        // gives "BEGIN:". Folded continuation lines start with a space, so they never match.
        const QByteArray head = line.first(std::min<qsizetype>(line.size(), 6)).toByteArray().toUpper(); // names ignore case
        if (head.startsWith("BEGIN:")) {
            // The 17th nested BEGIN returns true before libical sees any of the text.
            if (++depth > MaxComponentDepth)
                return true;
        } else if (head.startsWith("END:")) {
            // Clamped at zero, so extra END lines early in the file cannot bank room for deeper
            // nesting later.
            depth = std::max(0, depth - 1);
        }
        if (end < 0)
            break;
        at = end + 1;
    }
    return false;
}

// The text as libical's components; none when it is no iCalendar, or nests too deeply to parse.
icalcomponent* parseCalendar(const QByteArray& bytes)
{
    // Null when either the depth check or libical rejects the text. Callers own the returned tree.
    return nestsTooDeeply(bytes) ? nullptr : icalparser_parse_string(bytes.constData());
}

QString tr(const char* source) { return QCoreApplication::translate("Reminders", source); }

icaltimezone* utcZone() { return icaltimezone_get_utc_timezone(); }

// Converts to a QDateTime. A null value gives an invalid QDateTime, and a date-only value becomes
// midnight.
QDateTime toQDateTime(icaltimetype t)
{
    if (icaltime_is_null_time(t))
        return {};
    // A value with a resolved zone becomes UTC. For example, 09:00 at UTC+1 becomes 08:00 UTC. A
    // floating value keeps its fields and is read in the system zone.
    if (t.zone && !icaltime_is_utc(t))
        t = icaltime_convert_to_zone(t, utcZone());
    const QDate date(t.year, t.month, t.day);
    const QTime time = t.is_date ? QTime(0, 0) : QTime(t.hour, t.minute, t.second);
    return QDateTime(date, time, icaltime_is_utc(t) ? QTimeZone::utc() : QTimeZone::systemTimeZone());
}

// Seconds precision only: milliseconds are dropped. The fields come from the moment converted to
// UTC, so the result always carries libical's UTC zone.
icaltimetype toUtcTime(const QDateTime& moment)
{
    const QDateTime u = moment.toUTC();
    icaltimetype t = icaltime_null_time();
    t.year = u.date().year();
    t.month = u.date().month();
    t.day = u.date().day();
    t.hour = u.time().hour();
    t.minute = u.time().minute();
    t.second = u.time().second();
    return icaltime_set_timezone(&t, utcZone());
}

// A TZID as an IANA zone: the id itself, else its tail after a vendor prefix
// ("/vendor.example/20050126_1/Europe/Berlin").
QTimeZone ianaZone(const QByteArray& id)
{
    // Tries the whole id first, then the tail after each slash in turn. For the example above, the
    // tail is "vendor.example/…", then "20050126_1/…", then "Europe/Berlin", which is valid. The
    // result is an invalid zone when no tail matches.
    QTimeZone zone(id);
    for (qsizetype slash = id.indexOf('/'); !zone.isValid() && slash >= 0; slash = id.indexOf('/', slash + 1))
        zone = QTimeZone(id.mid(slash + 1));
    return zone;
}

// A DTSTART or DUE as the reminder's date: the value's fields, with its zone.
std::optional<ReminderDate> readDate(icalcomponent* todo, icalproperty_kind kind)
{
    icalproperty* p = icalcomponent_get_first_property(todo, kind);
    if (!p)
        return std::nullopt;
    // Called only with DTSTART or DUE: any other kind is read as DUE.
    icaltimetype t = kind == ICAL_DTSTART_PROPERTY ? icalproperty_get_dtstart(p) : icalproperty_get_due(p);
    if (icaltime_is_null_time(t))
        return std::nullopt;
    ReminderDate d;
    d.date = QDate(t.year, t.month, t.day);
    // A DATE value gives a ReminderDate with no time and no zone.
    if (t.is_date)
        return d;
    d.time = QTime(t.hour, t.minute, t.second);
    // A UTC value (trailing 'Z'). A value with neither 'Z' nor a TZID is floating and leaves
    // timeZone unset.
    if (icaltime_is_utc(t)) {
        d.timeZone = QTimeZone::utc();
    } else if (icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER)) {
        const QTimeZone zone = ianaZone(QByteArray(icalparameter_get_tzid(tzid)));
        if (zone.isValid()) {
            d.timeZone = zone;
        } else {
            // A zone only the file's own VTIMEZONE defines: the moment, in UTC.
            const icaltimetype zoned = kind == ICAL_DTSTART_PROPERTY ? icalcomponent_get_dtstart(todo) : icalcomponent_get_due(todo);
            // When libical cannot resolve the zone either, the wall-clock fields stay and the date
            // is read as floating.
            if (zoned.zone) {
                const QDateTime u = toQDateTime(zoned);
                d.date = u.date();
                d.time = u.time();
                d.timeZone = QTimeZone::utc();
            }
        }
    }
    return d;
}

// The due date that a DTSTART and a DURATION name when the VTODO has no DUE: the start moved by
// the duration, in the start's zone (days as calendar days, so a time of day stays across a
// change of daylight saving time).
std::optional<ReminderDate> dueFromDuration(icalcomponent* todo, const ReminderDate& start)
{
    icalproperty* p = icalcomponent_get_first_property(todo, ICAL_DURATION_PROPERTY);
    if (!p)
        return std::nullopt;
    const icaldurationtype d = icalproperty_get_duration(p);
    if (icaldurationtype_is_bad_duration(d) || icaldurationtype_is_null_duration(d))
        return std::nullopt;
    // One sign covers both the day part and the time part. For example, "-P1DT2H" gives -1 day and
    // -7200 seconds.
    const int sign = d.is_neg ? -1 : 1;
    // Weeks become 7 days each, so "P1W2D" gives 9 days.
    const qint64 days = sign * (qint64(d.weeks) * 7 + d.days);
    // For example, "PT1H30M" gives 5400 seconds.
    const qint64 seconds = sign * (qint64(d.hours) * 3600 + qint64(d.minutes) * 60 + d.seconds);
    ReminderDate due = start;
    // A date-only start with a whole-day duration stays date-only. For example, 2024-05-01 with
    // P2D gives 2024-05-03.
    if (!start.hasTime() && seconds == 0) {
        due.date = start.date.addDays(days);
        return due;
    }
    // A floating value is moved as a wall-clock time, which UTC carries without gaps.
    const QTimeZone zone = start.hasTime() && start.timeZone ? *start.timeZone : QTimeZone::utc();
    // Days go before seconds, so the day part follows the calendar. For example, 09:00 on
    // 2024-03-30 in Europe/Berlin with P1D gives 09:00 on 2024-03-31, although only 23 hours pass.
    const QDateTime moved = QDateTime(start.date, start.time.value_or(QTime(0, 0)), zone).addDays(days).addSecs(seconds);
    // A moment out of QDateTime's range gives no due date at all.
    if (!moved.isValid())
        return std::nullopt;
    // A date-only start with a time in its duration gives a due date with a time. That date keeps
    // the start's unset zone, so it reads as floating.
    due.date = moved.date();
    due.time = moved.time();
    return due;
}

// A calendar holds one reminder: VTODOs besides the main one are overrides of its recurrences
// (same UID, with a RECURRENCE-ID). Another reminder, event or journal entry in the file would go
// wherever the file goes.
bool holdsOtherReminders(icalcomponent* root, icalcomponent* todo)
{
    // Any top-level event or journal entry rules the file out, whatever its UID.
    if (icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT) || icalcomponent_get_first_component(root, ICAL_VJOURNAL_COMPONENT))
        return true;
    const QByteArray uid(icalcomponent_get_uid(todo));
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VTODO_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VTODO_COMPONENT)) {
        if (c == todo)
            continue;
        // Another VTODO is allowed only when it both has a RECURRENCE-ID and shares the main
        // VTODO's UID.
        if (!icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) || QByteArray(icalcomponent_get_uid(c)) != uid)
            return true;
    }
    return false;
}

bool isLocationProperty(icalproperty* p)
{
    // The name is uppercased, so the check ignores case. Any name containing PROXIMITY matches,
    // including extension names.
    const QByteArray name = QByteArray(icalproperty_get_property_name(p)).toUpper();
    if (name.startsWith("X-APPLE-STRUCTURED-LOCATION") || name.contains("PROXIMITY"))
        return true;
    // libical does not know the standard PROXIMITY property: it keeps it as a parse error.
    return icalproperty_isa(p) == ICAL_XLICERROR_PROPERTY && text(icalproperty_get_xlicerror(p)).contains(QLatin1String("PROXIMITY"), Qt::CaseInsensitive);
}

ReminderAlarm readAlarm(icalcomponent* alarm)
{
    ReminderAlarm a;
    if (icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY)) {
        const icaltriggertype t = icalproperty_get_trigger(trigger);
        // An absolute trigger has a non-null time. A relative trigger has only a duration.
        if (!icaltime_is_null_time(t.time)) {
            a.absoluteDate = toQDateTime(t.time);
        } else {
            // The offset is in seconds and negative before the related moment. For example,
            // "-PT15M" gives -900.
            a.offsetSeconds = icaldurationtype_as_int(t.duration);
            icalparameter* related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
            // A missing RELATED parameter counts as the start.
            a.relatedToStart = !related || icalparameter_get_related(related) != ICAL_RELATED_END;
        }
    }
    // Only EMAIL alarms get an address. Display and audio alarms keep emailAddress empty.
    if (icalproperty* action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
        action && icalproperty_get_action(action) == ICAL_ACTION_EMAIL) {
        icalproperty* attendee = icalcomponent_get_first_property(alarm, ICAL_ATTENDEE_PROPERTY);
        a.emailAddress = attendee ? text(icalproperty_get_attendee(attendee)) : QString();
        // Strips the seven-character "mailto:" prefix in any case. For example, "MAILTO:a@b" gives
        // "a@b".
        if (a.emailAddress.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
            a.emailAddress = a.emailAddress.mid(7);
        if (a.emailAddress.isEmpty())
            a.emailAddress = QStringLiteral("(no address)"); // still an e-mail alarm
    }
    // Scans every property of the alarm. One location property is enough to set the flag.
    for (icalproperty* p = icalcomponent_get_first_property(alarm, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(alarm, ICAL_ANY_PROPERTY))
        a.hasStructuredLocation = a.hasStructuredLocation || isLocationProperty(p);
    return a;
}

QList<ReminderAlarm> readAlarms(icalcomponent* todo)
{
    QList<ReminderAlarm> alarms;
    for (icalcomponent* alarm = icalcomponent_get_first_component(todo, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(todo, ICAL_VALARM_COMPONENT))
        alarms.append(readAlarm(alarm));
    return alarms;
}

// The file's main VTODO (not an override of one recurrence), and whether the calendar holds
// overrides, which only a recurring reminder has.
icalcomponent* mainTodo(icalcomponent* root, bool* hasOverrides)
{
    // A bare VTODO root is its own main VTODO, and *hasOverrides is left as it was.
    if (icalcomponent_isa(root) == ICAL_VTODO_COMPONENT)
        return root;
    icalcomponent* found = nullptr;
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VTODO_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VTODO_COMPONENT)) {
        // The first VTODO without a RECURRENCE-ID wins. Any VTODO with one sets the flag, so
        // callers must start it at false. The result is null when every VTODO is an override, or
        // when there is none.
        if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
            *hasOverrides = true;
        else if (!found)
            found = c;
    }
    return found;
}

void removeAll(icalcomponent* c, icalproperty_kind kind)
{
    // Restarts from the first matching property on each pass instead of iterating, so no removal
    // happens during a running iteration. Each removed property is freed.
    while (icalproperty* p = icalcomponent_get_first_property(c, kind)) {
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
}

void removeAllComponents(icalcomponent* c, icalcomponent_kind kind)
{
    while (icalcomponent* sub = icalcomponent_get_first_component(c, kind)) {
        icalcomponent_remove_component(c, sub);
        icalcomponent_free(sub);
    }
}

// A VTIMEZONE for the IANA zone, named by that id, from the first moment the file uses on.
void addTimeZone(icalcomponent* calendar, const QByteArray& id, const QDateTime& from)
{
    // A VTIMEZONE with the same TZID already in the file is kept, and none is added.
    for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT)) {
        icalproperty* tzid = icalcomponent_get_first_property(c, ICAL_TZID_PROPERTY);
        if (tzid && QByteArray(icalproperty_get_tzid(tzid)) == id)
            return;
    }
    // Taken from libical's built-in zones. An unknown id leaves the file without a definition.
    icaltimezone* zone = icaltimezone_get_builtin_timezone(id.constData());
    icalcomponent* definition = zone ? icaltimezone_get_component(zone) : nullptr;
    if (!definition)
        return; // readers know IANA ids without it
    icalcomponent* vtimezone = icalcomponent_new_clone(definition);
    // Cut to start a year before the first moment used, which keeps the file short. The null end
    // keeps every later rule.
    icaltimezone_truncate_vtimezone(vtimezone, toUtcTime(from.addYears(-1)), icaltime_null_time(), 0);
    // Renamed so that its TZID equals the TZID parameter that dateProperty writes from the same
    // id.
    if (icalproperty* tzid = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY))
        icalproperty_set_tzid(tzid, id.constData());
    // Put the zone before the VTODO that uses it.
    icalcomponent* todo = icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT);
    // add_component appends, so the first VTODO is taken out and appended again after the new
    // zone. The components are reordered, which is why writeReminder looks up the main VTODO again
    // after this call.
    icalcomponent_remove_component(calendar, todo);
    icalcomponent_add_component(calendar, vtimezone);
    icalcomponent_add_component(calendar, todo);
}

icalproperty* dateProperty(icalproperty_kind kind, const ReminderDate& d)
{
    icaltimetype t = icaltime_null_time();
    t.year = d.date.year();
    t.month = d.date.month();
    t.day = d.date.day();
    // A date without a time is written as a DATE value.
    t.is_date = d.hasTime() ? 0 : 1;
    if (d.time) {
        t.hour = d.time->hour();
        t.minute = d.time->minute();
        t.second = d.time->second();
        // A UTC time gets the 'Z' form. A time without a zone stays floating.
        if (d.timeZone && *d.timeZone == QTimeZone::utc())
            t = icaltime_set_timezone(&t, utcZone());
    }
    icalproperty* p = kind == ICAL_DTSTART_PROPERTY ? icalproperty_new_dtstart(t) : icalproperty_new_due(t);
    // Any other zone becomes a TZID parameter holding the zone's IANA id. For example, 09:00
    // Europe/Berlin gives "DTSTART;TZID=Europe/Berlin:…T090000".
    if (d.time && d.timeZone && *d.timeZone != QTimeZone::utc())
        icalproperty_add_parameter(p, icalparameter_new_tzid(d.timeZone->id().constData()));
    return p;
}

icalcomponent* displayAlarm(const ReminderAlarm& a, const QString& description)
{
    // Every alarm written here is a DISPLAY alarm whose description is the given text. An e-mail
    // alarm that changed comes back as a display alarm.
    icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(alarm, icalproperty_new_description(description.toUtf8().constData()));
    // Both fields start null. A non-null time marks the trigger as absolute.
    icaltriggertype trigger;
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_null_duration();
    if (a.absoluteDate)
        trigger.time = toUtcTime(*a.absoluteDate);
    else
        trigger.duration = icaldurationtype_from_int(int(a.offsetSeconds.value_or(0)));
    icalproperty* p = icalproperty_new_trigger(trigger);
    // Only an end-related trigger gets a RELATED parameter. A start-related one carries no
    // parameter, which reads back as the start.
    if (!a.absoluteDate && !a.relatedToStart)
        icalproperty_add_parameter(p, icalparameter_new_related(ICAL_RELATED_END));
    icalcomponent_add_property(alarm, p);
    return alarm;
}

// A list's "color": "#RRGGBB", or "#RRGGBBAA" as sync tools write it (where QColor would
// read "#AARRGGBB").
QColor listColor(const QString& text)
{
    // Handles the nine-character "#RRGGBBAA" form. For example, "#FF000080" gives red 255, green
    // 0, blue 0 and alpha 128.
    if (text.size() == 9 && text.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint rgba = text.mid(1).toUInt(&ok, 16);
        if (ok)
            return QColor(int(rgba >> 24), int((rgba >> 16) & 0xff), int((rgba >> 8) & 0xff), int(rgba & 0xff));
    }
    // Other forms, such as "#RRGGBB" or color names, go to QColor. Text it cannot read gives an
    // invalid color.
    return QColor(text);
}

} // namespace

namespace Vdir {

ReminderList readList(const QString& path)
{
    ReminderList list;
    const QFileInfo info(path);
    list.path = info.absoluteFilePath();
    // The folder name is the list's identifier and the title used when there is no other.
    list.identifier = info.fileName();
    QFile name(list.path + QLatin1Char('/') + DisplayNameFile);
    if (name.open(QIODevice::ReadOnly))
        list.title = QString::fromUtf8(name.readAll()).trimmed();
    // A missing, unreadable or blank display name falls back to the folder name.
    if (list.title.isEmpty())
        list.title = list.identifier;
    QFile color(list.path + QLatin1Char('/') + ColorFile);
    if (color.open(QIODevice::ReadOnly))
        list.color = listColor(QString::fromUtf8(color.readAll()).trimmed());
    return list;
}

RemindersResult<QList<ReminderList>> readLists(const QString& root)
{
    const QFileInfo info(root);
    // A root that does not exist yet is not an error: it just has no lists.
    if (!info.exists())
        return QList<ReminderList>();
    if (!info.isDir() || !info.isReadable())
        return RemindersError{tr("The reminders folder cannot be read."), root};
    QList<ReminderList> lists;
    const QDir dir(root);
    // QDir leaves out hidden entries unless it is asked for them, so dot folders such as the trash
    // are never read as lists.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        lists.append(readList(dir.filePath(name)));
    // The sort is locale-aware and ignores case. stable_sort keeps the folder-name order of the
    // listing for equal titles.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(lists.begin(), lists.end(), [&](const ReminderList& a, const ReminderList& b) {
        return collator.compare(a.title, b.title) < 0;
    });
    return lists;
}

RemindersResult<ReminderList> makeList(const QString& root, const QString& title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return RemindersError{tr("A reminder list needs a title."), {}};
    QString base = trimmed;
    // A slash in the title would name a nested path, and a leading dot would hide the folder from
    // readLists. For example, ".My/List" becomes "My-List".
    base.replace(QLatin1Char('/'), QLatin1Char('-'));
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    // A title made only of dots leaves nothing, so the folder gets a fixed name.
    if (base.isEmpty())
        base = QStringLiteral("list");
    QDir dir(root);
    // Makes the root when it is missing.
    if (!dir.mkpath(QStringLiteral(".")))
        return RemindersError{tr("The reminders folder cannot be made."), root};
    QString name = base;
    // Adds a number for a name already taken: "Work", then "Work 2", then "Work 3".
    for (int n = 2; dir.exists(name); ++n)
        name = QStringLiteral("%1 %2").arg(base).arg(n);
    if (!dir.mkdir(name))
        return RemindersError{tr("The reminder list's folder cannot be made."), dir.filePath(name)};
    QFile file(dir.filePath(name) + QLatin1Char('/') + DisplayNameFile);
    // The file holds the trimmed title, not the folder name, so the title "a/b" still shows as
    // "a/b".
    if (!file.open(QIODevice::WriteOnly) || file.write(trimmed.toUtf8()) < 0 || !file.flush())
        return RemindersError{tr("The reminder list's name cannot be written."), file.fileName()};
    // Read back, so the result matches what readLists gives for the same folder.
    return readList(dir.filePath(name));
}

std::optional<Reminder> parseReminder(const QByteArray& bytes, const ReminderList& list, const QString& fileName, QString* why)
{
    // Checked here as well, so that the reason reads as nesting rather than "not iCalendar".
    if (nestsTooDeeply(bytes)) {
        if (why)
            *why = QStringLiteral("components nested too deeply");
        return std::nullopt;
    }
    ComponentPtr root(parseCalendar(bytes));
    bool hasOverrides = false;
    icalcomponent* todo = root ? mainTodo(root.get(), &hasOverrides) : nullptr;
    if (!todo) {
        if (why)
            *why = root ? QStringLiteral("no VTODO") : QStringLiteral("not iCalendar");
        return std::nullopt;
    }
    if (holdsOtherReminders(root.get(), todo)) {
        if (why)
            *why = QStringLiteral("several reminders in one file");
        return std::nullopt;
    }
    Reminder r;
    r.list = list;
    r.fileName = fileName;
    // The raw text is kept, so writeReminder can carry over what is not mapped here.
    r.icalendar = bytes;
    r.uid = text(icalcomponent_get_uid(todo));
    r.title = text(icalcomponent_get_summary(todo));
    if (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_DESCRIPTION_PROPERTY))
        r.notes = text(icalproperty_get_description(p));
    if (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_URL_PROPERTY)) {
        const QUrl url(text(icalproperty_get_url(p)));
        // Empty or malformed URLs leave the URL unset.
        if (url.isValid() && !url.isEmpty())
            r.url = url;
    }
    r.start = readDate(todo, ICAL_DTSTART_PROPERTY);
    r.due = readDate(todo, ICAL_DUE_PROPERTY);
    // An explicit DUE wins. DURATION only fills in the due date when DUE is missing.
    if (!r.due && r.start)
        r.due = dueFromDuration(todo, *r.start);
    if (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_PRIORITY_PROPERTY))
        r.priority = std::clamp(icalproperty_get_priority(p), 0, 9);
    icalproperty* completed = icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY);
    icalproperty* status = icalcomponent_get_first_property(todo, ICAL_STATUS_PROPERTY);
    // Either a COMPLETED property or STATUS:COMPLETED marks the reminder as done. A COMPLETED date
    // alone is enough.
    r.completed = completed || (status && icalproperty_get_status(status) == ICAL_STATUS_COMPLETED);
    if (completed) {
        const QDateTime date = toQDateTime(icalproperty_get_completed(completed));
        if (date.isValid())
            r.completionDate = date;
    }
    if (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_CREATED_PROPERTY)) {
        const QDateTime date = toQDateTime(icalproperty_get_created(p));
        if (date.isValid())
            r.creationDate = date;
    }
    r.alarms = readAlarms(todo);
    r.hasAttendees = icalcomponent_get_first_property(todo, ICAL_ATTENDEE_PROPERTY) != nullptr;
    // Overrides count as recurrence even when the main VTODO has no RRULE or RDATE.
    r.hasRecurrenceRules = hasOverrides || icalcomponent_get_first_property(todo, ICAL_RRULE_PROPERTY)
                           || icalcomponent_get_first_property(todo, ICAL_RDATE_PROPERTY);
    if (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_LOCATION_PROPERTY)) {
        const QString location = text(icalproperty_get_location(p));
        // An empty LOCATION leaves the location unset.
        if (!location.isEmpty())
            r.location = location;
    }
    return r;
}

QByteArray writeReminder(const Reminder& r, const QDateTime& now)
{
    ComponentPtr calendar;
    icalcomponent* todo = nullptr;
    bool hasOverrides = false;
    if (!r.icalendar.isEmpty()) {
        calendar.reset(parseCalendar(r.icalendar));
        // A bare VTODO is wrapped in a VCALENDAR, so VERSION, PRODID and any added VTIMEZONE have
        // a parent.
        if (calendar && icalcomponent_isa(calendar.get()) != ICAL_VCALENDAR_COMPONENT) {
            icalcomponent* wrapper = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
            icalcomponent_add_component(wrapper, calendar.release());
            calendar.reset(wrapper);
        }
        todo = calendar ? mainTodo(calendar.get(), &hasOverrides) : nullptr;
    }
    // With no kept text, unparseable text or no main VTODO, a fresh calendar is built and the old
    // text is dropped.
    if (!todo) {
        calendar.reset(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
        todo = icalcomponent_new(ICAL_VTODO_COMPONENT);
        icalcomponent_add_component(calendar.get(), todo);
    }
    // A VERSION or PRODID the file already has is kept as it is.
    if (!icalcomponent_get_first_property(calendar.get(), ICAL_VERSION_PROPERTY))
        icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    if (!icalcomponent_get_first_property(calendar.get(), ICAL_PRODID_PROPERTY))
        icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Quillet//Reminders//EN"));

    // While the reminder stays incomplete, another tool's status (in process, cancelled) and
    // completion percentage stay; completing or reopening it writes them anew.
    const bool wasCompleted = icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY)
                              || icalcomponent_get_status(todo) == ICAL_STATUS_COMPLETED;
    // Stays incomplete: kept. Becomes complete, stays complete or is reopened: removed, and
    // rewritten further down.
    if (wasCompleted != r.completed || r.completed) {
        removeAll(todo, ICAL_PERCENTCOMPLETE_PROPERTY);
        removeAll(todo, ICAL_STATUS_PROPERTY);
    }
    // Every mapped property is removed before it is written again. DURATION goes because a due
    // date read from it is written back as DUE.
    for (icalproperty_kind kind : {ICAL_UID_PROPERTY, ICAL_DTSTAMP_PROPERTY, ICAL_LASTMODIFIED_PROPERTY,
                                   ICAL_SUMMARY_PROPERTY, ICAL_DESCRIPTION_PROPERTY, ICAL_URL_PROPERTY,
                                   ICAL_DTSTART_PROPERTY, ICAL_DUE_PROPERTY, ICAL_DURATION_PROPERTY,
                                   ICAL_PRIORITY_PROPERTY, ICAL_COMPLETED_PROPERTY})
        removeAll(todo, kind);
    icalcomponent_add_property(todo, icalproperty_new_uid(r.uid.toUtf8().constData()));
    icalcomponent_add_property(todo, icalproperty_new_dtstamp(toUtcTime(now)));
    icalcomponent_add_property(todo, icalproperty_new_lastmodified(toUtcTime(now)));
    // An existing CREATED stays. Otherwise it is the reminder's creation date, or `now` when that
    // is unset.
    if (!icalcomponent_get_first_property(todo, ICAL_CREATED_PROPERTY))
        icalcomponent_add_property(todo, icalproperty_new_created(toUtcTime(r.creationDate.value_or(now))));
    icalcomponent_add_property(todo, icalproperty_new_summary(r.title.toUtf8().constData()));
    if (r.notes)
        icalcomponent_add_property(todo, icalproperty_new_description(r.notes->toUtf8().constData()));
    if (r.url)
        icalcomponent_add_property(todo, icalproperty_new_url(r.url->toString(QUrl::FullyEncoded).toUtf8().constData()));
    for (const auto& [kind, date] : {std::pair{ICAL_DTSTART_PROPERTY, r.start}, std::pair{ICAL_DUE_PROPERTY, r.due}}) {
        if (!date)
            continue;
        icalcomponent_add_property(todo, dateProperty(kind, *date));
        // Only named non-UTC zones get a VTIMEZONE. The date resolved in its zone is the earliest
        // moment the definition covers.
        if (date->time && date->timeZone && *date->timeZone != QTimeZone::utc())
            addTimeZone(calendar.get(), date->timeZone->id(), date->resolve(*date->timeZone));
        // addTimeZone has moved components around, so the main VTODO is looked up again before
        // more properties are added.
        todo = mainTodo(calendar.get(), &hasOverrides);
    }
    // Priority 0 writes no PRIORITY property at all.
    if (r.priority != 0)
        icalcomponent_add_property(todo, icalproperty_new_priority(std::clamp(r.priority, 0, 9)));
    // A status kept from another tool stays. Otherwise the status is NEEDS-ACTION or COMPLETED.
    if (!icalcomponent_get_first_property(todo, ICAL_STATUS_PROPERTY))
        icalcomponent_add_property(todo, icalproperty_new_status(r.completed ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION));
    // A completed reminder without a completion date gets STATUS:COMPLETED but no COMPLETED
    // property.
    if (r.completed && r.completionDate)
        icalcomponent_add_property(todo, icalproperty_new_completed(toUtcTime(*r.completionDate)));

    // Alarms the reminder still holds as read are kept as they are (with what this store does
    // not map); changed ones are written anew as display alarms.
    const bool alarmsChanged = readAlarms(todo) != r.alarms;
    // Compared with the alarms as read from the kept text. Any difference replaces all VALARMs,
    // including the ones that did not change.
    if (alarmsChanged) {
        removeAllComponents(todo, ICAL_VALARM_COMPONENT);
        for (const ReminderAlarm& alarm : r.alarms)
            icalcomponent_add_component(todo, displayAlarm(alarm, r.title));
    }

    // libical's caller-owned string, released with free().
    char* out = icalcomponent_as_ical_string_r(calendar.get());
    QByteArray bytes(out);
    free(out);
    return bytes;
}

RemindersResult<QList<Reminder>> readReminders(const QList<ReminderList>& lists, bool includeCompleted)
{
    QList<Reminder> reminders;
    for (const ReminderList& list : lists) {
        const QDir dir(list.path);
        // One missing list folder fails the whole read, and no reminders are returned.
        if (!dir.exists())
            return RemindersError{tr("The reminder list “%1” no longer exists.").arg(list.title), list.path};
        // Only ".ics" files, in name order.
        for (const QString& name : dir.entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) {
                qCWarning(lcReminders) << "Cannot read the reminder" << file.fileName();
                continue;
            }
            QString why;
            // The reminder stores the bare file name, not the full path.
            std::optional<Reminder> r = parseReminder(file.readAll(), list, name, &why);
            if (!r) {
                qCWarning(lcReminders) << "Skipped the reminder file" << file.fileName() << "(" << why << ")";
                continue;
            }
            // Completed reminders are filtered out only after they are parsed.
            if (includeCompleted || !r->completed)
                reminders.append(std::move(*r));
        }
    }
    return reminders;
}

} // namespace Vdir
