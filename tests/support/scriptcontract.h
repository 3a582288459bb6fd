// Contract checks between the host and the editor script: the members one side calls on the
// other side's objects exist by name, with the kind the caller relies on. A misspelt member
// reads as undefined and fails nowhere else, so each check names every member that is wrong.
#pragma once

#include "vetch/disposable.h"
#include "vetch/vetchscriptcontext.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace ScriptContract {

enum Kind : unsigned {
    Function = 1, // callable
    Value = 2,    // reads as something other than undefined or null
    Readable = 4, // present on the object or its prototypes; may read as undefined or null
    Writable = 8, // has a setter, or is a writable data property (check before the host writes
                  // it: a write under any name makes a writable property)
};

struct Member {
    QString name;
    unsigned kinds;
};

// What is wrong with the members of `table` on `object`, one "name: problem" each; empty when
// every member is there with its kinds.
inline QStringList mismatches(const ScriptValue& object, const QList<Member>& table)
{
    VetchScriptContext* context = object.context();
    if (!context)
        return {QStringLiteral("the object has no script context")};
    const ScriptValue check = context->evaluate(QStringLiteral(R"((object, name, kinds) => {
        if (object === null || (typeof object !== 'object' && typeof object !== 'function'))
            return 'the object is ' + String(object);
        if (!(name in object)) return 'missing';
        const value = object[name];
        const problems = [];
        if (kinds & 1 && typeof value !== 'function') problems.push('not a function but ' + typeof value);
        if (kinds & 2 && value == null) problems.push('reads as ' + value);
        if (kinds & 8) {
            let found;
            for (let o = object; o && !found; o = Object.getPrototypeOf(o))
                found = Object.getOwnPropertyDescriptor(o, name);
            if (!found || !(found.set || found.writable)) problems.push('not writable');
        }
        return problems.join(', ');
    })"), QStringLiteral("scriptcontract.h"));
    QStringList found;
    for (const Member& member : table) {
        const QString problem =
            check.call({object, context->string(member.name), context->number(double(member.kinds))}).toString();
        if (!problem.isEmpty())
            found.append(member.name + QStringLiteral(": ") + problem);
    }
    return found;
}

// Succeeds when `object` has every member of `table` with its kinds; the failure names each
// member that is wrong and how.
inline ::testing::AssertionResult hasMembers(const ScriptValue& object, const QList<Member>& table)
{
    const QStringList problems = mismatches(object, table);
    if (problems.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problems.join(QStringLiteral("; ")).toStdString();
}

// Calls `subscription` on `object` with a function that does nothing, as the host subscribes,
// and succeeds when the answer is a disposable the host can end (then ends it).
inline ::testing::AssertionResult answersADisposable(const ScriptValue& object, const QString& subscription)
{
    VetchScriptContext* context = object.context();
    if (!context)
        return ::testing::AssertionFailure() << "the object has no script context";
    const ScriptValue disposable =
        object.invoke(subscription, {context->evaluate(QStringLiteral("() => {}"), QStringLiteral("scriptcontract.h"))});
    ::testing::AssertionResult result = hasMembers(disposable, {{Disposable::ScriptMember::dispose, Function}});
    if (result)
        disposable.invoke(Disposable::ScriptMember::dispose);
    return result << " (answered by " << subscription.toStdString() << ")";
}

} // namespace ScriptContract
