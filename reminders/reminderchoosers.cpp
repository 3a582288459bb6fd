/*
 * Shows choice palettes for picking reminder lists or reminders and hands the choice back through
 * a completion. Each chooser first requests store access, then fetches. A fetch error or an
 * unusable store goes straight to the completion. Otherwise rows are built with the default list
 * first and carrying the store's suffix, and the palette is shown over the owner window.
 * paletteAnswer turns the chosen rows back into values on a later event-loop turn. Reminder cells
 * get priority marks, a strike-out when completed, and a due text that is tinted when overdue.
 */
#include "reminders/reminderchoosers.h"

#include "palettes/choicepalettetablecellview.h"
#include "palettes/choicepalettewindowcontroller.h"
#include "reminders/remindersstore.h"
#include "services/defaultskeys.h"
#include "services/userdefaults.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QTextCharFormat>
#include <QTimeZone>
#include <QTimer>
#include <QWidget>

namespace {

// Taken by value, so the replacement acts on a copy; only '\n' is replaced.
QString oneLine(QString text)
{
    return text.replace(u'\n', u' ');
}

// The row payloads of the chosen rows that hold a T, in the palette's order.
template <typename T>
QList<T> representedObjects(const ChoicePaletteItemList& chosen)
{
    QList<T> values;
    for (const ChoicePaletteItemPtr& item : chosen) {
        const QVariant& value = item->representedObject();
        // Rows holding another type, or nothing (group rows), are skipped.
        if (value.metaType() == QMetaType::fromType<T>())
            values.append(value.value<T>());
    }
    return values;
}

// The palette's answer handed to a chooser's completion: the text and the chosen rows' payloads,
// or neither when the palette was cancelled. It is handed over once the palette has closed, so
// that an alert the caller shows (the import's) does not stand over a palette still open.
template <typename T, typename Completion>
ChoicePaletteWindowController::CompletionHandler paletteAnswer(Completion completion)
{
    return [completion](const std::optional<QString>& text, const std::optional<ChoicePaletteItemList>& chosen) {
        std::optional<QList<T>> values;
        // A cancelled palette gives no text or no rows, so `values` stays empty.
        if (text && chosen)
            values = representedObjects<T>(*chosen);
        // Text is dropped whenever values are, so the completion sees both or neither. A
        // zero-delay single shot on qApp defers the call to a later event-loop turn.
        QTimer::singleShot(0, qApp, [completion, text = values ? text : std::nullopt, values] {
            completion(text, values, std::nullopt);
        });
    };
}

RemindersError noListError()
{
    return {QCoreApplication::translate("Reminders", "There is no reminders list to choose from.", "error text"), {}};
}

} // namespace

bool ReminderChoosers::alwaysUseDefaultList()
{
    return userDefaults().boolForKey(DefaultsKeys::RemindersAlwaysUseDefaultList);
}

bool ReminderChoosers::allowsImportOfCompletedItems()
{
    return userDefaults().boolForKey(DefaultsKeys::RemindersAllowsImportOfCompletedItems);
}

// --- the list chooser

void ReminderChoosers::chooseCalendar(QWidget* owner, const QString& placeholder, bool alwaysUseDefaultList,
                                      bool allowsEmptySelection, bool allowsMultipleSelection, CalendarsCompletion completion)
{
    // The fetch answers later. A QPointer turns a window closed in the meantime into null instead
    // of a dangling pointer.
    const QPointer<QWidget> ownerWindow(owner);
    RemindersStore::requestAccess([=](bool granted) {
        RemindersStore::fetchCalendars(granted, [=](const std::optional<QList<ReminderList>>& lists,
                                                     const std::optional<RemindersError>& error) {
            // A failed fetch passes the store's error through unchanged.
            if (!lists) {
                completion(std::nullopt, std::nullopt, error);
                return;
            }
            if (lists->isEmpty()) {
                completion(std::nullopt, std::nullopt, noListError());
                return;
            }
            const RemindersResult<ReminderList> defaultList = RemindersStore::defaultList();
            // The palette is skipped entirely: an empty text and the default list alone, or the
            // default list's own error.
            if (alwaysUseDefaultList) {
                if (defaultList.ok())
                    completion(QString(), QList<ReminderList>{defaultList.value()}, std::nullopt);
                else
                    completion(std::nullopt, std::nullopt, defaultList.error());
                return;
            }
            const ChoicePaletteItemList rows =
                calendarRows(*lists, defaultList.ok() ? std::optional(defaultList.value()) : std::nullopt);
            ChoicePaletteWindowController::showChoicePalette(
                ownerWindow.data(), placeholder, allowsEmptySelection, allowsMultipleSelection,
                ChoicePaletteItem::itemsWithDescendents(rows), nullptr, paletteAnswer<ReminderList>(completion));
        });
    });
}

ChoicePaletteItemList ReminderChoosers::calendarRows(const QList<ReminderList>& lists,
                                                     const std::optional<ReminderList>& defaultList)
{
    QList<ReminderList> ordered = lists;
    // ReminderList equality compares folder paths, so this finds the default list by path.
    const qsizetype defaultIndex = defaultList ? ordered.indexOf(*defaultList) : -1;
    // An index of 0 is already first, and -1 means the default list is not among the fetched ones,
    // so the order stays.
    if (defaultIndex > 0)
        ordered.move(defaultIndex, 0);
    ChoicePaletteItemList rows;
    for (const ReminderList& list : ordered) {
        // defaultIndex >= 0 also proves defaultList holds a value before it is dereferenced.
        const bool isDefault = defaultIndex >= 0 && list == *defaultList;
        auto row = ChoicePaletteItem::make(calendarType,
                                           isDefault ? list.title + RemindersStore::defaultListSuffix() : list.title);
        row->setRepresentedObject(QVariant::fromValue(list));
        rows.append(row);
    }
    return rows;
}

// --- the reminders chooser

void ReminderChoosers::chooseReminders(QWidget* owner, const QString& placeholder, bool alwaysUseDefaultList,
                                       bool allowsImportOfCompletedItems, bool allowsEmptySelection,
                                       bool allowsMultipleSelection, RemindersCompletion completion)
{
    const QPointer<QWidget> ownerWindow(owner);
    RemindersStore::requestAccess([=](bool granted) {
        RemindersStore::fetchReminders(granted, alwaysUseDefaultList, allowsImportOfCompletedItems,
                                       [=](const std::optional<QList<Reminder>>& reminders,
                                           const std::optional<RemindersError>& error) {
            if (!reminders) {
                completion(std::nullopt, std::nullopt, error);
                return;
            }
            const RemindersResult<ReminderList> defaultList = RemindersStore::defaultList();
            // Nothing fetched and no list to name the empty palette's group: the store has no
            // list at all, or its default list is gone.
            if (reminders->isEmpty() && !defaultList.ok()) {
                completion(std::nullopt, std::nullopt, defaultList.error());
                return;
            }
            const ChoicePaletteItemList rows =
                reminderGroupRows(*reminders, defaultList.ok() ? std::optional(defaultList.value()) : std::nullopt);
            // One opening time for every cell: a reminder falling due while the palette is open
            // does not turn overdue.
            const QDateTime openedAt = QDateTime::currentDateTime();
            ChoicePaletteWindowController::showChoicePalette(
                ownerWindow.data(), placeholder, allowsEmptySelection, allowsMultipleSelection,
                ChoicePaletteItem::itemsWithDescendents(rows),
                [openedAt](const ChoicePaletteItemPtr& item, ChoicePaletteTableCellView* cell) {
                    // Every cell shares the single openedAt captured above.
                    configureReminderCell(item, cell, openedAt);
                },
                paletteAnswer<Reminder>(completion));
        });
    });
}

ChoicePaletteItemList ReminderChoosers::reminderGroupRows(const QList<Reminder>& reminders,
                                                          const std::optional<ReminderList>& defaultList)
{
    ChoicePaletteItemList groups;
    // Keyed by folder path, the same test ReminderList equality uses.
    QHash<QString, ChoicePaletteItemPtr> groupsByList; // by the list's folder
    for (const Reminder& reminder : reminders) {
        // operator[] inserts a null pointer for a new path, and the reference fills it in below.
        ChoicePaletteItemPtr& group = groupsByList[reminder.list.path];
        if (!group) {
            const bool isDefault = defaultList && reminder.list == *defaultList;
            group = ChoicePaletteItem::make(ChoicePaletteItem::groupType,
                                            isDefault ? oneLine(reminder.list.title) + RemindersStore::defaultListSuffix()
                                                      : oneLine(reminder.list.title));
            // Example: reminders from lists A, D (the default), A, B give the groups D, A, B.
            // Other groups keep the order in which their first reminder appears.
            if (isDefault)
                groups.prepend(group);
            else
                groups.append(group);
        }
        auto row = ChoicePaletteItem::make(reminderType, reminderTitle(reminder));
        row->setRepresentedObject(QVariant::fromValue(reminder));
        group->appendChild(row);
    }
    // An empty fetch with a default list still shows one empty group, titled with that list's
    // title.
    if (groups.isEmpty() && defaultList)
        groups.append(ChoicePaletteItem::make(ChoicePaletteItem::groupType, defaultList->title));
    return groups;
}

QString ReminderChoosers::priorityMarks(int priority)
{
    // Mapping: 0 gives no marks, 1–4 give "!!!", 5 gives "!!", and any other value gives "!".
    if (priority == 0)
        return {};
    if (priority >= 1 && priority <= 4)
        return QStringLiteral("!!!");
    if (priority == 5)
        return QStringLiteral("!!");
    return QStringLiteral("!");
}

QString ReminderChoosers::reminderTitle(const Reminder& reminder)
{
    const QString marks = priorityMarks(reminder.priority);
    // Example: priority 5 and title "Pay\nrent" give "!! Pay rent".
    return marks.isEmpty() ? oneLine(reminder.title) : marks + u' ' + oneLine(reminder.title);
}

// --- the reminders' cells

void ReminderChoosers::configureReminderCell(const ChoicePaletteItemPtr& item, ChoicePaletteTableCellView* cell,
                                             const QDateTime& openedAt)
{
    if (!item || !cell || item->representedObject().metaType() != QMetaType::fromType<Reminder>())
        return;
    const Reminder reminder = item->representedObject().value<Reminder>();
    // The list's colour, a quarter opaque; a list without a colour tints with the palette's
    // highlight.
    QColor tint = reminder.list.color.isValid() ? reminder.list.color : cell->highlightColor();
    tint.setAlphaF(0.25);

    // An invalid moment, from no due date or an invalid date, clears the detail below.
    const QDateTime due = reminder.due ? reminder.due->resolve(QTimeZone::systemTimeZone()) : QDateTime();
    if (due.isValid()) {
        cell->setDetail(u' ' + dueText(*reminder.due, openedAt));
        // A date-only due resolves to the start of its day. A reminder due today without a time is
        // therefore tinted when the palette opened after midnight: 00:00 < 09:00.
        cell->setDetailBackgroundColor(due < openedAt ? tint : QColor());
    } else {
        cell->setDetail(QString());
        cell->setDetailBackgroundColor(QColor());
    }

    if (const QString marks = priorityMarks(reminder.priority); !marks.isEmpty()) {
        QTextCharFormat marked;
        marked.setBackground(tint);
        // The marks lead the title, as reminderTitle builds it, so the first marks.size()
        // characters are exactly the marks.
        cell->addTitleFormat(0, int(marks.size()), marked);
    }
    if (reminder.completed) {
        QTextCharFormat struck;
        struck.setFontStrikeOut(true);
        cell->addTitleFormat(0, int(cell->title().size()), struck);
    }
}

QString ReminderChoosers::dueText(const ReminderDate& due, const QDateTime& now)
{
    const QDateTime moment = due.resolve(QTimeZone::systemTimeZone()).toLocalTime();
    const QLocale locale;
    // Counts calendar days in local time, not 24-hour spans. Example: now at 23:00 and due at
    // 01:00 the next day gives 1, "Tomorrow".
    const qint64 days = now.toLocalTime().date().daysTo(moment.date());
    QString day;
    if (days == 0)
        day = QCoreApplication::translate("Reminders", "Today", "relative date");
    else if (days == 1)
        day = QCoreApplication::translate("Reminders", "Tomorrow", "relative date");
    else if (days == -1)
        day = QCoreApplication::translate("Reminders", "Yesterday", "relative date");
    else
        day = locale.toString(moment.date(), QLocale::ShortFormat);
    if (!due.hasTime())
        return day;
    // A due time to the minute: some locales' short time format still carries seconds.
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    // Example: a format of "HH:mm:ss" becomes "HH:mm".
    timeFormat.remove(QStringLiteral(":ss")).remove(QStringLiteral(".ss"));
    return day + u' ' + locale.toString(moment.time(), timeFormat);
}
