/*
 * Reaches members of the script's "Vetch" export by name, ending the program through qFatal when
 * one is missing. The clean-up asks the script to forget closed editors before the engine collects
 * garbage.
 */
#include "vetch/outline/vetchexport.h"

#include "vetch/vetchscriptcontext.h"

namespace Vetch {

ScriptValue member(const VetchScriptContext& context, const QString& name)
{
    ScriptValue found = context.jsExport(ScriptMember::Vetch).property(name);
    if (found.isAbsent())
        qFatal("The editor script's \"Vetch\" export has no member \"%s\"", qPrintable(name));
    return found;
}

void cleanUp(VetchScriptContext& context)
{
    member(context, ScriptMember::cleanUp).call();
    context.collectGarbage();
}

} // namespace Vetch
