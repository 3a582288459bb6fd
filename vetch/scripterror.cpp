#include "vetch/scripterror.h"

QString ScriptError::toString() const
{
    if (sourceUri.isEmpty() && line <= 0)
        return message;
    QString where = sourceUri.isEmpty() ? QStringLiteral("<script>") : sourceUri;
    if (line > 0)
        where += QStringLiteral(":%1:%2").arg(line).arg(column);
    return QStringLiteral("%1 (%2)").arg(message, where);
}
