// A full collection put off until the application is idle, once scripts have let go of enough
// text.
#include "vetch/idlecollection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Runs the event loop until the condition holds or the time is up; answers the condition.
bool processEventsUntil(const std::function<bool()>& condition, int milliseconds = 10000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return condition();
}

void processEventsFor(int milliseconds)
{
    processEventsUntil([] { return false; }, milliseconds);
}

TEST(IdleCollection, CollectsOnceAfterThePauseThatFollowsEnoughText)
{
    int collections = 0;
    IdleCollection idle([&] { ++collections; }, 100, 10ms);
    idle.noteReleasedText(60);
    idle.noteReleasedText(0);
    idle.noteReleasedText(-500); // nothing let go of
    EXPECT_FALSE(idle.isPending());
    processEventsFor(60);
    EXPECT_EQ(collections, 0);

    idle.noteReleasedText(40); // 100 in all
    EXPECT_TRUE(idle.isPending());
    EXPECT_TRUE(processEventsUntil([&] { return collections > 0; }));
    processEventsFor(60);
    EXPECT_EQ(collections, 1);
    EXPECT_FALSE(idle.isPending());

    // The count starts again from the collection.
    idle.noteReleasedText(99);
    EXPECT_FALSE(idle.isPending());
    idle.noteReleasedText(1);
    EXPECT_TRUE(idle.isPending());
}

TEST(IdleCollection, MoreTextPutsTheCollectionOffAgain)
{
    int collections = 0;
    IdleCollection idle([&] { ++collections; }, 100, 1000ms);
    idle.noteReleasedText(100);
    ASSERT_TRUE(idle.isPending());
    processEventsFor(600);
    idle.noteReleasedText(1); // a command goes on: the pause starts again
    processEventsFor(600); // past the first pause's end, not the second's
    EXPECT_EQ(collections, 0);
    EXPECT_TRUE(idle.isPending());
    EXPECT_TRUE(processEventsUntil([&] { return collections > 0; }));
    EXPECT_EQ(collections, 1);
}

} // namespace
