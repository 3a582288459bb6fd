/*
 * Forwards date parsing and formatting to the script's DateTime object under the Vetch exports,
 * converting between QDateTime and script values on each call.
 */
#include "vetch/outline/datetime.h"

#include "vetch/outline/vetchexport.h"
#include "vetch/vetchscriptcontext.h"

std::optional<QDateTime> DateTime::parse(const QString& text, VetchScriptContext& context)
{
    // An invalid QDateTime means "now": the other overload sends it as undefined, so the script
    // counts from its own current time.
    return parse(text, QDateTime(), context);
}

std::optional<QDateTime> DateTime::parse(const QString& text, const QDateTime& now, VetchScriptContext& context)
{
    const ScriptValue answer = Vetch::member(context, ScriptMember::DateTime)
                                   .invoke(ScriptMember::parse,
                                           {context.string(text), now.isValid() ? context.date(now) : context.undefined()});
    const QDateTime date = answer.toDateTime(); // invalid for null, a non-date or an invalid Date
    if (!date.isValid())
        return std::nullopt;
    // Moved to local time, so every parsed date comes back in local time.
    return date.toLocalTime();
}

QString DateTime::format(const QDateTime& date, Granularity granularity, Style style, VetchScriptContext& context)
{
    const ScriptValue answer = Vetch::member(context, ScriptMember::DateTime)
                                   .invoke(ScriptMember::format,
                                           {context.date(date), context.number(double(granularity)),
                                            context.boolean(style == Style::Relative)});
    // A non-string answer yields an empty string.
    return answer.isString() ? answer.toString() : QString();
}
