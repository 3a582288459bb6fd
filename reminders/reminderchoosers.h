// The two choosers of the reminders exchange, both on the choice palette: the list chooser picks
// the list exported items go into, the reminders chooser the reminders to import. Each asks the
// store for access and fetches afresh on every call; each calls its completion once, on the main
// thread. A completion without lists or reminders means nothing was chosen: access refused, the
// store failed (the error comes with it, for the caller to show) or the palette was cancelled.
#pragma once

#include "palettes/choicepaletteitem.h"
#include "reminders/reminder.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class ChoicePaletteTableCellView;
class QWidget;

class ReminderChoosers {
public:
    ReminderChoosers() = delete;

    static inline const QString calendarType = QStringLiteral("calendar");
    static inline const QString reminderType = QStringLiteral("reminder");

    // The two settings of the exchange, read from the user defaults.
    static bool alwaysUseDefaultList();
    static bool allowsImportOfCompletedItems();

    // The palette's filter text, the chosen lists (or reminders) in the palette's order, and the
    // store's error when the store failed.
    template <typename T>
    using Completion = std::function<void(const std::optional<QString>& text, const std::optional<QList<T>>& chosen,
                                          const std::optional<RemindersError>& error)>;
    using CalendarsCompletion = Completion<ReminderList>;
    using RemindersCompletion = Completion<Reminder>;

    // The palette opens over `owner`'s window (centred on the screen without one). With
    // alwaysUseDefaultList no palette opens: the default list is answered at once, or the store's
    // error when it has none (a default-list setting naming a list that is gone).
    static void chooseCalendar(QWidget* owner, const QString& placeholder, bool alwaysUseDefaultList,
                               bool allowsEmptySelection, bool allowsMultipleSelection, CalendarsCompletion completion);
    // With alwaysUseDefaultList only the default list's reminders are offered (the palette still
    // opens); with allowsImportOfCompletedItems completed ones as well.
    static void chooseReminders(QWidget* owner, const QString& placeholder, bool alwaysUseDefaultList,
                                bool allowsImportOfCompletedItems, bool allowsEmptySelection,
                                bool allowsMultipleSelection, RemindersCompletion completion);

    // --- the rows, built from what the store answered
    // One "calendar" row per list, the default list first with the default-list suffix, the
    // others in the store's order. Without a default list (none given, or not among the lists)
    // the lists keep their order and no row has the suffix.
    static ChoicePaletteItemList calendarRows(const QList<ReminderList>& lists,
                                              const std::optional<ReminderList>& defaultList);
    // One "group" row per list, holding its reminders' rows in the given (sorted) order; the
    // default list's group first, the others in the order of their first reminders. No reminders
    // at all: one empty group titled with the default list's bare title.
    static ChoicePaletteItemList reminderGroupRows(const QList<Reminder>& reminders,
                                                   const std::optional<ReminderList>& defaultList);
    // "!!!" for priorities 1 to 4, "!!" for 5, "!" for 6 to 9 (and any other non-zero value), ""
    // for 0.
    static QString priorityMarks(int priority);
    static QString reminderTitle(const Reminder& reminder); // the marks, a blank, the title on one line

    // Styles a reminder's row: the due date as detail (tinted with its list's colour when due
    // before `openedAt`), the marks tinted, a completed reminder struck through. Other rows are
    // left alone.
    static void configureReminderCell(const ChoicePaletteItemPtr& item, ChoicePaletteTableCellView* cell,
                                      const QDateTime& openedAt);
    // A due date as the detail shows it: "Today", "Tomorrow" or "Yesterday", else the short date,
    // then the short time when it has one.
    static QString dueText(const ReminderDate& due, const QDateTime& now);
};
