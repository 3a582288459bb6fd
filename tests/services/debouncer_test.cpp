/*
 * Exercises a Debouncer that runs its callback once, a set delay after the last of a burst of
 * call()s, with the delay given in seconds and the timing driven by the Qt event loop. The tests
 * check that a burst runs once and a later burst runs again, and that cancel() drops a pending
 * run. They also check that fire() runs at once without dropping the pending run, and that a
 * destroyed debouncer never runs, even when its own callback destroys it.
 */
#include "services/debouncer.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kTimeoutMs = 5000;

TEST(Debouncer, BurstRunsTheCallbackOnceAfterTheLastCall)
{
    int runs = 0;
    Debouncer debouncer(0.05, [&] { ++runs; });
    EXPECT_DOUBLE_EQ(debouncer.delay(), 0.05);
    for (int i = 0; i < 3; ++i) {
        debouncer.call();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(debouncer.isPending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, kTimeoutMs));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(debouncer.isPending()); // nothing left that could run it again

    debouncer.call(); // a later burst runs again
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 2; }, kTimeoutMs));
}

TEST(Debouncer, CancelAfterCallRunsNothing)
{
    int runs = 0;
    Debouncer debouncer(0.02, [&] { ++runs; });
    debouncer.call();
    debouncer.cancel();
    EXPECT_FALSE(debouncer.isPending());
    // 100 ms is well past the 0.02 s delay, so a run that cancel() missed would have happened by
    // now.
    QTest::qWait(100);
    EXPECT_EQ(runs, 0);
}

TEST(Debouncer, FireRunsAtOnceAndKeepsThePendingRun)
{
    int runs = 0;
    Debouncer debouncer(0.02, [&] { ++runs; });
    debouncer.fire();
    EXPECT_EQ(runs, 1);

    debouncer.call();
    debouncer.fire();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(debouncer.isPending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 3; }, kTimeoutMs));
}

// Owners let go of debouncers with a run pending, or replace one from inside its own callback;
// neither may reach freed memory.
TEST(Debouncer, DestroyedDebouncerNeverRunsAndMayBeDestroyedByItsCallback)
{
    int runs = 0;
    auto dropped = std::make_unique<Debouncer>(0.02, [&] { ++runs; });
    dropped->call();
    dropped.reset();
    QTest::qWait(100);
    EXPECT_EQ(runs, 0);

    std::unique_ptr<Debouncer> replaced;
    replaced = std::make_unique<Debouncer>(0.01, [&] {
        ++runs;
        replaced.reset();
    });
    replaced->call();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !replaced; }, kTimeoutMs));
    EXPECT_EQ(runs, 1);
}

} // namespace
