#include <QApplication>
#include <gtest/gtest.h>

// Every test binary runs inside a QApplication so timers, sockets and widgets work.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillet"));
    return RUN_ALL_TESTS();
}
