/*
 * Converts change kinds to and from the document's change types and the script names "done",
 * "undone", "redone" and "cleared". The three document types without a kind convert to nullopt,
 * and a name or script value is parsed by comparing it with each kind's scriptName in turn.
 */
#include "vetch/outline/changekind.h"

#include "vetch/vetchscriptcontext.h"

std::optional<ChangeKind> ChangeKind::fromDocumentChangeType(DocumentChangeType type)
{
    switch (type) {
    case DocumentChangeType::Done: return Done;
    case DocumentChangeType::Undone: return Undone;
    case DocumentChangeType::Redone: return Redone;
    case DocumentChangeType::Cleared: return Cleared;
    // These three have no kind, so they fall through to nullopt below.
    case DocumentChangeType::ReadOtherContents:
    case DocumentChangeType::Autosaved:
    case DocumentChangeType::Discardable:
        break;
    }
    return std::nullopt;
}

DocumentChangeType ChangeKind::toDocumentChangeType() const
{
    switch (m_kind) {
    case Done: return DocumentChangeType::Done;
    case Undone: return DocumentChangeType::Undone;
    case Redone: return DocumentChangeType::Redone;
    case Cleared: return DocumentChangeType::Cleared;
    }
    // Reached only when m_kind is none of the four enumerators, and then the answer is Done.
    return DocumentChangeType::Done;
}

std::optional<ChangeKind> ChangeKind::fromScriptName(const QString& name)
{
    // For example, "redone" matches on the third try; any other string, including "Done" with a
    // capital, gives nullopt.
    for (Kind kind : {Done, Undone, Redone, Cleared}) {
        if (ChangeKind(kind).scriptName() == name)
            return kind;
    }
    return std::nullopt;
}

std::optional<ChangeKind> ChangeKind::fromScriptValue(const ScriptValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return fromScriptName(value.toString());
}

QString ChangeKind::scriptName() const
{
    switch (m_kind) {
    case Done: return QStringLiteral("done");
    case Undone: return QStringLiteral("undone");
    case Redone: return QStringLiteral("redone");
    case Cleared: return QStringLiteral("cleared");
    }
    return {};
}

ScriptValue ChangeKind::toScriptValue(VetchScriptContext& context) const
{
    return context.string(scriptName());
}
