// Attributes a layout manager draws over its text without their being part of the text: the
// spelling marks of the text checker, cursors. Each name holds disjoint runs of one value; runs
// of equal values that touch are kept apart (each marks what its setter meant).
//
// They follow the text: an edit that changes characters removes every temporary attribute of
// the paragraphs it touches (whoever set them derives them again from the new text) and shifts
// the runs after it.
#pragma once

#include "platform/text/textrange.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <map>

namespace TemporaryAttribute {
// A misspelt word (the value 1), drawn as a dotted red underline.
inline const QString SpellingState = QStringLiteral("NSSpellingState");
enum : int { SpellingFlag = 1 };
} // namespace TemporaryAttribute

class TemporaryAttributes {
public:
    // Sets `name` to `value` over `range`, replacing what the name held there.
    void add(const QString& name, const QVariant& value, TextRange range);
    // Removes `name` over `range`, cutting runs that reach outside it.
    void remove(const QString& name, TextRange range);
    // The value of `name` at `index` (invalid when none) and the run that holds it.
    QVariant value(const QString& name, qsizetype index, TextRange* effectiveRange = nullptr) const;
    // The runs of `name` that intersect `range`, in order.
    QList<std::pair<TextRange, QVariant>> runs(const QString& name, TextRange range) const;
    // Of `range`, the stretches `name` does not cover, in order.
    QList<TextRange> gaps(const QString& name, TextRange range) const;
    bool isEmpty() const { return m_runs.isEmpty(); }
    void clear() { m_runs.clear(); }

    // A character edit: `cleared` (after the edit) loses every attribute, runs after it move by
    // `changeInLength`.
    void applyCharacterEdit(TextRange cleared, qsizetype changeInLength);

private:
    struct Run {
        qsizetype end;
        QVariant value;
    };
    using Runs = std::map<qsizetype, Run>; // start → run
    static void cut(Runs& runs, TextRange range);

    QHash<QString, Runs> m_runs;
};
