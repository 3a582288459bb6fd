#include "expectreports.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every test binary runs inside a QApplication so timers, sockets and widgets work, with its
// settings and data folders in a scratch folder so no test touches the user's own files. A
// script error or "quillet." warning that a test did not expect fails it (expectreports.h).
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    QTemporaryDir scratch;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString path = scratch.path() + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        qputenv(name, path.toUtf8());
    }
    qputenv("QUILLET_NO_DESKTOP_REFRESH", "1");
    ReportPolicy::install();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillet"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quillet"));
    const int failed = RUN_ALL_TESTS();
    return failed != 0 || ReportPolicy::reportedOutsideTests() ? 1 : 0;
}
