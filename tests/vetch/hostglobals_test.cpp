// The globals the host gives scripts: timers on the Qt event loop and the console.
#include "scripttest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

namespace {

// Runs the event loop until the condition holds; the deadline only stops a hung test.
bool processEventsUntil(const std::function<bool()>& condition)
{
    // Ten seconds, after which the wait gives up.
    QDeadlineTimer deadline(10000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // The final check decides, so a condition met just as the deadline passes still counts.
    return condition();
}

} // namespace

TEST_F(ScriptTest, SetTimeoutFiresFromTheEventLoopInDelayOrder)
{
    eval(QStringLiteral(R"(
        globalThis.log = [];
        setTimeout((a, b) => log.push('late ' + a + b), 40, 'x', 'y');
        setTimeout(() => log.push('soon'));
        log.push('now');
    )"));
    const auto log = [&] { return context->globalObject().property(QStringLiteral("log")).toStringList(); };
    EXPECT_EQ(log(), QStringList{QStringLiteral("now")}); // never called synchronously
    EXPECT_EQ(context->pendingTimerCount(), 2);
    // The failure message lists what had fired by then.
    ASSERT_TRUE(processEventsUntil([&] { return log().size() == 3; })) << log().join(QLatin1Char(','));
    // The timer with no delay fires before the 40 ms one, and the extra arguments x and y reach
    // the late callback.
    EXPECT_EQ(log(), (QStringList{QStringLiteral("now"), QStringLiteral("soon"), QStringLiteral("late xy")}));
    EXPECT_EQ(context->pendingTimerCount(), 0); // the functions are no longer held
}

TEST_F(ScriptTest, ClearTimeoutCancels)
{
    eval(QStringLiteral(R"(
        globalThis.fired = [];
        const cancelled = setTimeout(() => fired.push('cancelled'), 0);
        clearTimeout(cancelled);
        clearTimeout(cancelled);
        clearTimeout(987654);
        clearTimeout(undefined);
        setTimeout(() => fired.push('kept'), 20);
    )"));
    // Clearing twice, clearing an unknown id and clearing undefined each leave no error, and only
    // the kept timer is pending.
    EXPECT_EQ(context->pendingTimerCount(), 1);
    const auto fired = [&] { return context->globalObject().property(QStringLiteral("fired")).toStringList(); };
    ASSERT_TRUE(processEventsUntil([&] { return !fired().isEmpty(); }));
    EXPECT_EQ(fired(), QStringList{QStringLiteral("kept")});
}

TEST_F(ScriptTest, TimerExceptionsReachTheErrorHandler)
{
    {
        ExpectScriptError reported(QRegularExpression(QStringLiteral("late failure")));
        // The throw sits on the script's second line, which the report must carry.
        eval(QStringLiteral("setTimeout(() => {\n  throw new Error('late failure');\n}, 0);"));
        ASSERT_TRUE(processEventsUntil([&] { return !reported.reports().isEmpty(); }));
        ASSERT_EQ(reported.reports().size(), 1);
        EXPECT_EQ(reported.reports()[0].message, QStringLiteral("Error: late failure"));
        EXPECT_EQ(reported.reports()[0].line, 2);
    }

    // A string in place of a function is refused with a TypeError and leaves no timer pending.
    const ScriptValue refused = eval(QStringLiteral("(() => { try { setTimeout('code', 1); } catch (e) { return e instanceof TypeError; } })()"));
    EXPECT_TRUE(refused.toBool());
    EXPECT_EQ(context->pendingTimerCount(), 0);
}

TEST_F(ScriptTest, PendingTimersDieWithTheirContext)
{
    // Had the timer run, its report would fail the test.
    eval(QStringLiteral("setTimeout(() => console.error('must not run'), 0);"));
    // Destroying the context before the event loop runs removes the pending timer; the two rounds
    // of events give it the chance to fire had it survived.
    context.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST_F(ScriptTest, ConsoleWritesOneLinePerCall)
{
    // gtest's internal capture collects what console.log writes to standard output.
    testing::internal::CaptureStdout();
    eval(QStringLiteral("console.log('text', 1.5, {list: [1, 'a']}, [null], null, undefined, true, new Error('oops'), "
                        "(() => { const o = {}; o.o = o; return o; })())"));
    // Arguments are joined by spaces: objects and arrays as JSON, the Error as its string, and the
    // self-referencing object as [object Object].
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "text 1.5 {\"list\":[1,\"a\"]} [null] null undefined true Error: oops [object Object]\n");
}

TEST_F(ScriptTest, ConsoleErrorsAreErrorReportsWithTheScriptsStack)
{
    ExpectScriptError reported(QRegularExpression(QStringLiteral("failed|warned|oops|report:")));
    const auto last = [&] { return reported.reports().last(); };
    context->evaluate(QStringLiteral("function inner() {\n  console.error('failed:', 'é');\n}\nfunction outer() { inner(); }\nouter();"),
                      QStringLiteral("calls.js"));
    // The message, where console.error was called, and the callers.
    EXPECT_EQ(last().toString(), QStringLiteral("failed: é (calls.js:2:16)"));
    EXPECT_TRUE(last().stack.contains(QStringLiteral("inner@calls.js:2"))) << last().stack;
    EXPECT_TRUE(last().stack.contains(QStringLiteral("outer@calls.js:4"))) << last().stack;

    eval(QStringLiteral("console.warn('warned')"));
    // console.warn is reported in the same way.
    EXPECT_EQ(last().message, QStringLiteral("warned"));

    // The editor script's reportError hands over one text: the message line, then the error's
    // stack, which is the report's stack (no second one).
    context->evaluate(QStringLiteral("function thrower() {\n  throw new Error('oops');\n}\n"
                                     "try { thrower(); } catch (e) { console.error('report: ' + e + '\\n' + e.stack); }"),
                      QStringLiteral("report.js"));
    // Only the first line of the text becomes the message; the rest becomes the stack, so the
    // line, 2, comes from thrower's frame.
    EXPECT_EQ(last().message, QStringLiteral("report: Error: oops"));
    EXPECT_TRUE(last().stack.startsWith(QStringLiteral("thrower@report.js:2"))) << last().stack;
    EXPECT_EQ(last().line, 2);
    // An Error given alone keeps its own stack.
    context->evaluate(QStringLiteral("function made() { return new Error('oops alone'); }\nconsole.error(made());"),
                      QStringLiteral("alone.js"));
    // An Error passed alone gives its own text and its own stack, from where it was made.
    EXPECT_EQ(last().message, QStringLiteral("Error: oops alone"));
    EXPECT_TRUE(last().stack.startsWith(QStringLiteral("made@alone.js:1"))) << last().stack;
    // Four reports in all: failed, warned, the report line and oops alone.
    EXPECT_EQ(reported.reports().size(), 4);
}
