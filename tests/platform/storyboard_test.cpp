/*
 * Tests a registry of factories keyed by storyboard name and identifier. instantiate runs the
 * factory anew on each call and returns nullptr when no factory can make an object.
 * instantiateOrDie makes an object of a given type or ends the process with a message.
 * Registrations are held in static functions and keep their state across tests.
 */
#include "platform/storyboard.h"
#include "expectreports.h"

#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using platform::Storyboard;

namespace {

TEST(Storyboard, MakesANewObjectPerCallFromTheFactoryOfThatNameAndIdentifier)
{
    Storyboard::registerFactory("Main", "label", [] { return new QLabel("main"); });
    Storyboard::registerFactory("Other", "label", [] { return new QLabel("other"); });
    std::unique_ptr<QObject> first(Storyboard::instantiate("Main", "label"));
    // Each call runs the factory again, so two calls give two distinct objects. The unique_ptrs
    // own and delete them.
    std::unique_ptr<QObject> second(Storyboard::instantiate("Main", "label"));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(qobject_cast<QLabel*>(first.get())->text(), "main");
    std::unique_ptr<QObject> other(Storyboard::instantiate("Other", "label"));
    EXPECT_EQ(qobject_cast<QLabel*>(other.get())->text(), "other");

    // A later registration replaces the earlier one.
    Storyboard::registerFactory("Main", "label", [] { return new QLabel("again"); });
    std::unique_ptr<QObject> again(Storyboard::instantiate("Main", "label"));
    EXPECT_EQ(qobject_cast<QLabel*>(again.get())->text(), "again");
}

TEST(Storyboard, AnswersNothingWhenNothingCanBeMade)
{
    Storyboard::registerFactory("Broken", "throws", []() -> QObject* { throw std::runtime_error("no"); });
    // An empty function counts as no factory: hasFactory answers false. A throwing factory is
    // still registered.
    Storyboard::registerFactory("Broken", "empty", {});
    EXPECT_EQ(Storyboard::instantiate("Main", "unknown"), nullptr);
    EXPECT_EQ(Storyboard::instantiate("Nowhere", "label"), nullptr);
    {
        // The exception is caught, and its message appears in the warning together with the quoted
        // identifier.
        ExpectWarning failed(QRegularExpression(QStringLiteral("making \"throws\" failed: no")));
        EXPECT_EQ(Storyboard::instantiate("Broken", "throws"), nullptr);
    }
    EXPECT_EQ(Storyboard::instantiate("Broken", "empty"), nullptr);
    EXPECT_FALSE(Storyboard::hasFactory("Broken", "empty"));
    EXPECT_TRUE(Storyboard::hasFactory("Broken", "throws"));
}

TEST(StoryboardDeathTest, InstantiateOrDieNamesTheIdentifier)
{
    Storyboard::registerFactory("Typed", "timer", [] { return new QTimer; });
    std::unique_ptr<QTimer> timer(Storyboard::instantiateOrDie<QTimer>("Typed", "timer"));
    EXPECT_NE(timer, nullptr);
    EXPECT_DEATH(Storyboard::instantiateOrDie<QLabel>("Typed", "missingIdentifier"), "missingIdentifier");
    // A QTimer cannot be cast to QLabel, so the death message names both the identifier and the
    // class that was actually made.
    EXPECT_DEATH(Storyboard::instantiateOrDie<QLabel>("Typed", "timer"), "\"timer\".*QTimer");
}

} // namespace
