// The globals the host gives scripts: timers on the Qt event loop and the console.
#include "scripttest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

namespace {

// Runs the event loop until the condition holds; the deadline only stops a hung test.
bool processEventsUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(10000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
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
    ASSERT_TRUE(processEventsUntil([&] { return log().size() == 3; })) << log().join(QLatin1Char(','));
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
    EXPECT_EQ(context->pendingTimerCount(), 1);
    const auto fired = [&] { return context->globalObject().property(QStringLiteral("fired")).toStringList(); };
    ASSERT_TRUE(processEventsUntil([&] { return !fired().isEmpty(); }));
    EXPECT_EQ(fired(), QStringList{QStringLiteral("kept")});
}

TEST_F(ScriptTest, TimerExceptionsReachTheErrorHandler)
{
    eval(QStringLiteral("setTimeout(() => {\n  throw new Error('late failure');\n}, 0);"));
    ASSERT_TRUE(processEventsUntil([&] { return !errors.isEmpty(); }));
    const QList<ScriptError> reported = takeErrors();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].message, QStringLiteral("Error: late failure"));
    EXPECT_EQ(reported[0].line, 2);

    const ScriptValue refused = eval(QStringLiteral("(() => { try { setTimeout('code', 1); } catch (e) { return e instanceof TypeError; } })()"));
    EXPECT_TRUE(refused.toBool());
    EXPECT_EQ(context->pendingTimerCount(), 0);
}

TEST_F(ScriptTest, PendingTimersDieWithTheirContext)
{
    eval(QStringLiteral("setTimeout(() => console.error('must not run'), 0);"));
    context.reset();
    testing::internal::CaptureStderr();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ScriptTest, ConsoleWritesOneLinePerCall)
{
    testing::internal::CaptureStdout();
    eval(QStringLiteral("console.log('text', 1.5, {list: [1, 'a']}, [null], null, undefined, true, new Error('oops'), "
                        "(() => { const o = {}; o.o = o; return o; })())"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "text 1.5 {\"list\":[1,\"a\"]} [null] null undefined true Error: oops [object Object]\n");
    testing::internal::CaptureStderr();
    eval(QStringLiteral("console.error('failed:', 'é')"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "failed: é\n");
}
