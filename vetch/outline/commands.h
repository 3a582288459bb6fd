// The script's registry of named commands as the host reads it: the command palette lists every
// command with findCommands("*").
#pragma once

#include <QList>
#include <QString>

class VetchScriptContext;

namespace Commands {

struct Entry {
    QString command;     // the name the editor performs
    QString displayName; // "Group: Title"
};

// Every command registered for `target` ("*": every target), in the registry's order. An answer
// that is not an array, or an entry without both texts, breaks the script's contract and stops
// the program.
QList<Entry> findCommands(VetchScriptContext& context, const QString& target);

} // namespace Commands
