// The editor script's outline framework as the host reaches it: the members of its "Vetch"
// export and the clean-up after a document closes (new outlines: Vetch::makeOutline in
// outline.h). The engine (vetch/) knows none of them.
#pragma once

#include "vetch/scriptvalue.h"

#include <QString>

class VetchScriptContext;

namespace Vetch {

// The name of the export and of the members the host calls on it; the contract tests check
// each on the live exports.
struct ScriptMember {
    static inline const QString Vetch = QStringLiteral("Vetch");
    static inline const QString makeOutline = QStringLiteral("makeOutline");
    static inline const QString cleanUp = QStringLiteral("cleanUp");
};

// A member of the "Vetch" export that callers cannot do without: when it is missing the
// program stops with a message naming it.
ScriptValue member(const VetchScriptContext& context, const QString& name);

// After a document closes: the script forgets what belonged to closed editors and outlines,
// then the engine collects them.
void cleanUp(VetchScriptContext& context);

} // namespace Vetch
