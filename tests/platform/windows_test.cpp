/*
 * Tests centerOnWindow and centerOnScreen: centring on another window keeps the size, the result
 * is clamped into the screen's available area, a null screen means the window's own screen, and
 * null arguments change nothing. The fixture works in coordinates relative to the primary screen's
 * available area and skips on small screens.
 */
#include "platform/windows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Windows are never shown here: an unshown window's frame is its geometry, so positions are exact.
class Centring : public ::testing::Test {
protected:
    // Each test starts with a 200 by 100 window at offset (5, 7) inside the available area, so any
    // move it makes shows.
    void SetUp() override
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        area = screen->availableGeometry();
        // The cases below put windows up to 700 by 500 and near both far edges; smaller screens
        // skip instead of failing.
        if (area.width() < 800 || area.height() < 600)
            GTEST_SKIP() << "needs a screen of at least 800 by 600";
        window.setGeometry(QRect(area.topLeft() + QPoint(5, 7), QSize(200, 100)));
    }
    // Turns a position relative to the available area into a global one.
    QPoint at(int x, int y) const { return area.topLeft() + QPoint(x, y); }

    QRect area;
    QWidget window;
    // The window others are centred on.
    QWidget other;
};

TEST_F(Centring, CentresOnAnotherWindowAndKeepsTheSize)
{
    other.setGeometry(QRect(at(100, 100), QSize(600, 400)));
    centerOnWindow(&window, &other);
    // other spans (100, 100) to (700, 500), centre (400, 300); the 200 by 100 window goes to (400
    // - 100, 300 - 50) = (300, 250).
    EXPECT_EQ(window.frameGeometry(), QRect(at(300, 250), QSize(200, 100)));
}

TEST_F(Centring, NeverPlacesAWindowOffScreen)
{
    const struct {
        QRect other;
        QSize size;
        QPoint expected;
    } cases[] = {
        // The plain formula would give (-50, -50) and 50 beyond the right and bottom edges.
        {QRect(at(-300, -250), QSize(700, 500)), QSize(200, 100), at(0, 0)},
        {QRect(at(area.width() - 400, area.height() - 300), QSize(700, 500)), QSize(200, 200),
            at(area.width() - 200, area.height() - 200)},
        // Larger than the screen: the top-left corner stays on it.
        {QRect(at(0, 0), QSize(600, 400)), QSize(area.width() + 100, area.height() + 100), at(0, 0)},
    };
    for (const auto& c : cases) {
        window.resize(c.size);
        other.setGeometry(c.other);
        centerOnWindow(&window, &other);
        // Streams other's position so a failing case can be told apart.
        EXPECT_EQ(window.frameGeometry(), QRect(c.expected, c.size)) << c.other.x() << "," << c.other.y();
    }
}

TEST_F(Centring, CentresOnTheWindowsOwnScreenWhenNoneIsGiven)
{
    // The window sits on the primary screen from SetUp, so a null screen centres it there: on a
    // 1920 by 1080 area that is (860, 490), with integer halving.
    centerOnScreen(&window, nullptr);
    EXPECT_EQ(window.pos(), at((area.width() - 200) / 2, (area.height() - 100) / 2));
    window.move(at(1, 1));
    // Moving it first shows the result does not depend on where the window was before.
    centerOnScreen(&window, QGuiApplication::primaryScreen());
    EXPECT_EQ(window.pos(), at((area.width() - 200) / 2, (area.height() - 100) / 2));
}

TEST_F(Centring, NullLeavesEverythingWhereItWas)
{
    const QRect before = window.frameGeometry();
    centerOnWindow(&window, nullptr);
    EXPECT_EQ(window.frameGeometry(), before);
    // A null window has nothing to move; passing these calls without crashing is the check.
    centerOnWindow(nullptr, &other);
    centerOnScreen(nullptr, QGuiApplication::primaryScreen());
}

} // namespace
