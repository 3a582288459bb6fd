// The outline's dates, read and written by the editor script's date parser (Vetch.DateTime):
// natural-language texts to dates ("tomorrow 5pm", "+3d", "2024-05-01") and dates to the
// outline's date text ("YYYY-MM-DD", with " HH:mm" when the date has a time of day).
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

class VetchScriptContext;

class DateTime {
public:
    // The names of the script's date object (a member of "Vetch") and of its two functions.
    // The contract tests check each on the live exports.
    struct ScriptMember {
        static inline const QString DateTime = QStringLiteral("DateTime");
        static inline const QString parse = QStringLiteral("parse");
        static inline const QString format = QStringLiteral("format");
    };

    enum class Granularity { Automatic = 0, Day = 1, Minute = 2 }; // Automatic: minutes when not at midnight
    enum class Style { Absolute, Relative }; // Relative says "today", "tomorrow" and "yesterday"

    // The date the text names, in local time, or none when it names no date. Relative phrases
    // count from now (an invalid now: the current time). The context runs the script's parser.
    static std::optional<QDateTime> parse(const QString& text, VetchScriptContext& context);
    static std::optional<QDateTime> parse(const QString& text, const QDateTime& now, VetchScriptContext& context);

    // The outline's text for the date; "" for an invalid date. The text parses back to the
    // same date, to the minute.
    static QString format(const QDateTime& date, Granularity granularity, Style style, VetchScriptContext& context);
};
