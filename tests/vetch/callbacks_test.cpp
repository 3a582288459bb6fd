// Script callbacks handed to native code, and disposables answered by script registrations.
#include "scripttest.h"

#include "vetch/disposable.h"
#include "vetch/scriptcallback.h"

TEST_F(ScriptTest, ScriptCallbackIsCalledOnceWithItsArguments)
{
    const ScriptValue fn = eval(QStringLiteral("globalThis.calls = []; (...args) => calls.push(args)"));
    ScriptCallback callback(fn);
    const ScriptCallback copy = callback; // copies share the once-only state
    EXPECT_FALSE(callback.wasCalled());
    // The first call runs the script function with both arguments; because copies share the
    // once-only state, every later call through any copy does nothing.
    callback({context->boolean(true), context->string(QStringLiteral("x"))});
    // Copied after the first call, again already counts as called.
    ScriptCallback again = copy;
    again({context->boolean(false)});
    callback();
    EXPECT_TRUE(copy.wasCalled());
    // Only the first call's arguments are in calls, converted back to a list of true and "x".
    EXPECT_EQ(context->globalObject().property(QStringLiteral("calls")).toVariant(),
              QVariant(QVariantList{QVariantList{true, QStringLiteral("x")}}));
}

TEST_F(ScriptTest, AbsentScriptCallbackIsSkipped)
{
    // Script undefined, script null and a default ScriptValue are each absent.
    for (const ScriptValue& absent : {context->undefined(), context->null(), ScriptValue()}) {
        ScriptCallback callback(absent);
        EXPECT_TRUE(callback.isAbsent());
        // Calling an absent callback runs nothing, yet still marks it as called.
        callback({context->number(1)});
        EXPECT_TRUE(callback.wasCalled());
    }
}

TEST_F(ScriptTest, ThrowingScriptCallbackIsReported)
{
    ScriptCallback callback(eval(QStringLiteral("() => { throw new Error('callback failed'); }")));
    // The expected report is collected instead of failing the test, and the throwing call returns
    // normally.
    ExpectScriptError reported(QRegularExpression(QStringLiteral("^Error: callback failed")));
    callback();
    EXPECT_EQ(reported.reports().size(), 1);
}

TEST_F(ScriptTest, DisposeEndsExactlyThatRegistrationOnce)
{
    const ScriptValue commands = context->jsExport(QStringLiteral("Vetch")).property(QStringLiteral("commands"));
    int runs = 0;
    // Each registration hands the script a native function that counts its runs, and wraps the
    // returned script disposable.
    const auto add = [&](const QString& name) {
        return Disposable(commands.invoke(QStringLiteral("add"),
                                          {context->string(QStringLiteral("outlineEditor")), context->string(name),
                                           context->function(name, [&](const QList<ScriptValue>&) {
                                               ++runs;
                                               return ScriptValue();
                                           })}));
    };
    const auto names = [&] {
        QStringList found;
        for (const ScriptValue& entry : commands.invoke(QStringLiteral("findCommands"), {context->string(QStringLiteral("*"))}).toArray()) {
            const QString name = entry.property(QStringLiteral("command")).toString();
            // Only names with this prefix are compared.
            if (name.startsWith(QLatin1String("User Script: ")))
                found.append(name); // the editor's own commands are registered too
        }
        return found;
    };
    Disposable first = add(QStringLiteral("User Script: one"));
    Disposable second = add(QStringLiteral("User Script: two"));
    // Registering a name again is a separate registration with its own disposable.
    Disposable duplicate = add(QStringLiteral("User Script: one"));
    EXPECT_FALSE(first.isDisposed());

    first.dispose();
    EXPECT_TRUE(first.isDisposed());
    // Disposing first removes that registration alone; the duplicate of one is still listed, after
    // two.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("User Script: two"), QStringLiteral("User Script: one")}));
    first.dispose(); // once only: the duplicate registration stays
    EXPECT_EQ(names().size(), 2);

    // Dispatching the name runs the remaining registration's function once.
    commands.invoke(QStringLiteral("dispatch"), {context->string(QStringLiteral("outlineEditor")),
                                                 context->string(QStringLiteral("User Script: one"))});
    EXPECT_EQ(runs, 1);
    second.dispose();
    duplicate.dispose();
    EXPECT_TRUE(names().isEmpty());
    // A default Disposable holds nothing: it reads as disposed, and disposing it is allowed.
    EXPECT_TRUE(Disposable().isDisposed());
    Disposable().dispose();
}

TEST_F(ScriptTest, DisposableCallsTheScriptDisposeOnlyOnce)
{
    // The script's dispose counts into a global, so a second native call would show as 2.
    const ScriptValue counted = eval(QStringLiteral("globalThis.disposals = 0; ({ dispose() { disposals += 1; } })"));
    Disposable disposable(counted);
    disposable.dispose();
    disposable.dispose();
    EXPECT_EQ(context->globalObject().property(QStringLiteral("disposals")).toInt(), 1);
}
