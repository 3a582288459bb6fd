#include "vetch/outline/commands.h"

#include "vetch/outline/vetchexport.h"
#include "vetch/vetchscriptcontext.h"

namespace Commands {

QList<Entry> findCommands(VetchScriptContext& context, const QString& target)
{
    const ScriptValue registry = Vetch::member(context, QStringLiteral("commands"));
    const ScriptValue found = registry.invoke(QStringLiteral("findCommands"), {context.string(target)});
    if (!found.isArray())
        qFatal("Vetch.commands.findCommands did not answer an array");
    QList<Entry> entries;
    const int count = found.length();
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const ScriptValue entry = found.at(i);
        const ScriptValue command = entry.property(QStringLiteral("command"));
        const ScriptValue displayName = entry.property(QStringLiteral("displayName"));
        if (!command.isString() || !displayName.isString())
            qFatal("Vetch.commands.findCommands answered an entry without a command and a display name");
        entries.append({command.toString(), displayName.toString()});
    }
    return entries;
}

} // namespace Commands
