// Dates through DateTime's class methods, and change kinds between document and outline.
#include "scripttest.h"

#include "vetch/outline/changekind.h"
#include "vetch/outline/datetime.h"
#include "vetch/outline/vetchexport.h"

namespace {

// Builds a date with no time zone given, so it is in local time; hour and minute default to
// midnight, so local(2024, 5, 1) is the very start of that day.
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

} // namespace

// Every phrase is parsed against one fixed now, so relative phrases have fixed answers; a row with
// no date is a text that must give nothing rather than a guess.
TEST_F(ScriptTest, DateTimeParsesPhrasesAgainstNow)
{
    const QDateTime now = local(2024, 5, 1, 10, 30); // a Wednesday
    struct Row {
        const char* text;
        std::optional<QDateTime> date;
    };
    // Worked from the Wednesday now: "+3d" gives May 4 at midnight, dropping now's 10:30;
    // "tomorrow 5pm" gives May 2 at 17:00; "next friday" is two days on, not the week after;
    // "2024-02-30" names no real day and gives nothing rather than rolling into March.
    const Row rows[] = {
        {"today", local(2024, 5, 1)},
        {"tomorrow 5pm", local(2024, 5, 2, 17)},
        {"+3d", local(2024, 5, 4)},
        {"next friday", local(2024, 5, 3)},
        {"2024-12-24 18:05", local(2024, 12, 24, 18, 5)},
        {"", std::nullopt},
        {"no date here", std::nullopt},
        {"2024-02-30", std::nullopt},
    };
    for (const Row& row : rows) {
        const std::optional<QDateTime> parsed = DateTime::parse(QString::fromUtf8(row.text), now, *context);
        // A failing row prints what it got, in ISO form or as "none", next to the text it came
        // from.
        EXPECT_EQ(parsed, row.date) << row.text << " gave " << (parsed ? parsed->toString(Qt::ISODate) : QStringLiteral("none"));
        if (parsed) {
            // Parsed dates must come back in local time, or they would not compare equal to the
            // rows built by local.
            EXPECT_EQ(parsed->timeSpec(), Qt::LocalTime);
        }
    }
    // Without a now, relative phrases count from the current time.
    const std::optional<QDateTime> today = DateTime::parse(QStringLiteral("today"), *context);
    // Stops here, so the empty optional is never read.
    ASSERT_TRUE(today);
    EXPECT_EQ(today->date(), QDate::currentDate());
}

TEST_F(ScriptTest, DateTimeFormatsTextsThatParseBack)
{
    using G = DateTime::Granularity;
    using S = DateTime::Style;
    struct Row {
        QDateTime date;
        G granularity;
        const char* text;
    };
    // Automatic writes no time at midnight and minutes otherwise; Day drops 17:30, Minute still
    // writes "00:00", and an invalid date writes the empty text.
    const Row rows[] = {
        {local(2024, 5, 1), G::Automatic, "2024-05-01"},
        {local(2024, 5, 1, 17, 30), G::Automatic, "2024-05-01 17:30"},
        {local(2024, 5, 1, 17, 30), G::Day, "2024-05-01"},
        {local(2024, 5, 1), G::Minute, "2024-05-01 00:00"},
        {local(2099, 1, 9, 8, 5), G::Automatic, "2099-01-09 08:05"},
        {QDateTime(), G::Automatic, ""},
    };
    for (const Row& row : rows) {
        const QString text = DateTime::format(row.date, row.granularity, S::Absolute, *context);
        EXPECT_EQ(text, QString::fromUtf8(row.text));
        // Only automatic rows are parsed back, since a Day text has lost its 17:30 and could not
        // give the same date.
        if (row.date.isValid() && row.granularity == G::Automatic) {
            EXPECT_EQ(DateTime::parse(text, *context), row.date) << row.text;
        }
    }
    // A date in UTC is the same instant, written in local time.
    const QDateTime utc = local(2024, 5, 1, 17, 30).toUTC();
    EXPECT_EQ(DateTime::format(utc, G::Automatic, S::Absolute, *context), QStringLiteral("2024-05-01 17:30"));
    // In relative style at day granularity the current date is written as a word rather than
    // digits.
    EXPECT_EQ(DateTime::format(QDateTime::currentDateTime(), G::Day, S::Relative, *context), QStringLiteral("today"));
}

// Each document change type maps to a change kind or to none; those with a kind must map back to
// the same type and be the very constant the script's ChangeKind holds under that name.
TEST_F(ScriptTest, ChangeKindsMapDocumentChangeTypesBothWays)
{
    struct Row {
        DocumentChangeType type;
        std::optional<ChangeKind> kind;
        const char* scriptConstant;
    };
    const Row rows[] = {
        {DocumentChangeType::Done, ChangeKind::Done, "DONE"},
        {DocumentChangeType::Undone, ChangeKind::Undone, "UNDONE"},
        {DocumentChangeType::Redone, ChangeKind::Redone, "REDONE"},
        {DocumentChangeType::Cleared, ChangeKind::Cleared, "CLEARED"},
        {DocumentChangeType::ReadOtherContents, std::nullopt, nullptr},
        {DocumentChangeType::Autosaved, std::nullopt, nullptr},
        {DocumentChangeType::Discardable, std::nullopt, nullptr},
    };
    const ScriptValue scriptKinds = Vetch::member(*context, QStringLiteral("ChangeKind"));
    for (const Row& row : rows) {
        const std::optional<ChangeKind> kind = ChangeKind::fromDocumentChangeType(row.type);
        EXPECT_EQ(kind, row.kind) << int(row.type);
        // Reading other contents, autosaving and discarding have no kind, so there is no constant
        // to check.
        if (!kind)
            continue;
        EXPECT_EQ(kind->toDocumentChangeType(), row.type);
        // The host's names are the script's own constants.
        const ScriptValue constant = scriptKinds.property(QString::fromUtf8(row.scriptConstant));
        // Strict equality: the kind's script value must be that constant itself, not an equal
        // copy.
        EXPECT_TRUE(constant.strictEquals(kind->toScriptValue(*context))) << row.scriptConstant;
        EXPECT_EQ(ChangeKind::fromScriptValue(constant), kind);
    }
    // A string spelled like a constant's name, a number and undefined are none of the constants,
    // so none of them maps to a kind.
    for (const ScriptValue& unknown : {context->string(QStringLiteral("DONE")), context->number(0), context->undefined()})
        EXPECT_FALSE(ChangeKind::fromScriptValue(unknown));
}
