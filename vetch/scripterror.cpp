/*
 * Formats a script error with whatever location it has, and fills that location from the first
 * line of the engine's backtrace.
 */
#include "vetch/scripterror.h"

#include <QRegularExpression>

QString ScriptError::toString() const
{
    // Neither a source nor a line: the bare message, with no parentheses.
    if (sourceUri.isEmpty() && line <= 0)
        return message;
    QString where = sourceUri.isEmpty() ? QStringLiteral("<script>") : sourceUri;
    // Examples: "TypeError: x (a.js:12:5)"; with no line, "TypeError: x (a.js)"; with a line but
    // no source, "(<script>:12:5)".
    if (line > 0)
        where += QStringLiteral(":%1:%2").arg(line).arg(column);
    return QStringLiteral("%1 (%2)").arg(message, where);
}

bool ScriptError::locateAtFirstFrame()
{
    const QString frame = stack.section(QLatin1Char('\n'), 0, 0).trimmed();
    static const QRegularExpression location(QStringLiteral("^(.*):(\\d+):(\\d+)$"));
    const QRegularExpressionMatch match = location.match(frame.mid(frame.lastIndexOf(QLatin1Char('@')) + 1));
    if (!match.hasMatch())
        return false;
    sourceUri = match.captured(1);
    line = match.captured(2).toInt();
    column = match.captured(3).toInt();
    return true;
}
