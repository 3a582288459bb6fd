// What happened to an outline's change count, as the outline and a document exchange it. The
// document counts its own changes in DocumentChangeType; only four of those have a kind, and
// the script names each kind by a short string ("done", "undone", "redone", "cleared").
#pragma once

#include "vetch/scriptvalue.h"

#include <QString>
#include <optional>

class VetchScriptContext;

// The change types a document's change count knows.
enum class DocumentChangeType {
    Done,              // an edit
    Undone,
    Redone,
    Cleared,           // saved or reverted: the document is clean
    ReadOtherContents, // contents read from elsewhere
    Autosaved,
    Discardable,       // an edit that need not be saved
};

class ChangeKind {
public:
    enum Kind { Done, Undone, Redone, Cleared };

    constexpr ChangeKind(Kind kind) : m_kind(kind) {}

    // The kind of a document change type; none for a type the outline does not mirror.
    static std::optional<ChangeKind> fromDocumentChangeType(DocumentChangeType type);
    DocumentChangeType toDocumentChangeType() const;

    // The script's string for the kind ("done", ...) and back; an unknown value has no kind.
    static std::optional<ChangeKind> fromScriptName(const QString& name);
    static std::optional<ChangeKind> fromScriptValue(const ScriptValue& value);
    QString scriptName() const;
    ScriptValue toScriptValue(VetchScriptContext& context) const;

    constexpr Kind kind() const { return m_kind; }
    constexpr bool operator==(const ChangeKind& other) const { return m_kind == other.m_kind; }
    constexpr bool operator!=(const ChangeKind& other) const { return m_kind != other.m_kind; }

private:
    Kind m_kind;
};
