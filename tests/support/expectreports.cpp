/*
 * Routes every script error, and every warning or critical message of a "quillet." logging
 * category, to the innermost live guard whose pattern matches, and fails the running test when no
 * guard takes it. Guards join a list kept per report type when constructed and leave it when
 * destroyed, and at that point they check that they took at least one report. A report that comes
 * while no test runs is printed to stderr and remembered for reportedOutsideTests. install must
 * run before any report arrives, and it keeps Qt's earlier handler so that other messages still
 * reach it.
 */
#include "expectreports.h"

#include "vetch/vetchscriptcontext.h"

#include <QMutex>
#include <QMutexLocker>
#include <gtest/gtest.h>
#include <cstdio>

namespace {

// Warnings may come from other threads (file watching), so the guard lists are locked; script
// errors come on the main thread only.
QMutex guardsLock;
// Qt's handler from before install; messages that are not ours are passed on to it, or dropped
// when it is null.
QtMessageHandler previousHandler = nullptr;
bool unexpectedOutsideTests = false;

template <class Report>
QList<ExpectReports<Report>*>& liveGuards()
{
    // A function-local static, so there is one list for each Report type; guards are appended as
    // they are built, so walking it backwards in takenByAGuard offers a report to the innermost
    // guard first.
    static QList<ExpectReports<Report>*> guards; // innermost last
    return guards;
}

QString textOf(const ScriptError& error) { return error.toString(); }
QString textOf(const QString& warning) { return warning; }
const char* kindOf(const ScriptError*) { return "a script error"; }
const char* kindOf(const QString*) { return "a warning"; }

template <class Report>
bool takenByAGuard(const Report& report)
{
    QMutexLocker locked(&guardsLock);
    const QList<ExpectReports<Report>*>& guards = liveGuards<Report>();
    for (auto it = guards.rbegin(); it != guards.rend(); ++it) {
        if ((*it)->offer(report))
            return true;
    }
    return false;
}

void fail(const QString& report)
{
    // current_test_info is null between tests, where ADD_FAILURE has no test to fail, so the
    // report is printed and flagged instead.
    if (::testing::UnitTest::GetInstance()->current_test_info()) {
        ADD_FAILURE() << report.toStdString();
        return;
    }
    unexpectedOutsideTests = true;
    std::fprintf(stderr, "%s (outside any test)\n", qPrintable(report));
    std::fflush(stderr);
}

void onScriptError(const ScriptError& error)
{
    if (takenByAGuard(error))
        return;
    QString report = QStringLiteral("unexpected script error: ") + error.toString();
    if (!error.stack.isEmpty())
        report += QLatin1Char('\n') + error.stack;
    fail(report);
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Compares 8 characters, the length of "quillet."; a null category counts as not ours.
    const bool ours = context.category && qstrncmp(context.category, "quillet.", 8) == 0;
    if (!ours || (type != QtWarningMsg && type != QtCriticalMsg)) {
        if (previousHandler)
            previousHandler(type, context, text);
        return;
    }
    const QString warning = QString::fromLatin1(context.category) + QStringLiteral(": ") + text;
    if (!takenByAGuard(warning))
        fail(QStringLiteral("unexpected warning: ") + warning);
}

} // namespace

void ReportPolicy::install()
{
    previousHandler = qInstallMessageHandler(onMessage);
    VetchScriptContext::setProcessErrorHandler(onScriptError);
}

bool ReportPolicy::reportedOutsideTests()
{
    return unexpectedOutsideTests;
}

template <class Report>
ExpectReports<Report>::ExpectReports(QRegularExpression pattern)
    : m_pattern(std::move(pattern))
{
    QMutexLocker locked(&guardsLock);
    liveGuards<Report>().append(this);
}

template <class Report>
ExpectReports<Report>::~ExpectReports()
{
    {
        // The guard leaves the list under the lock before it checks its reports, so a report from
        // another thread cannot be offered to a guard that is being destroyed.
        QMutexLocker locked(&guardsLock);
        liveGuards<Report>().removeOne(this);
    }
    if (m_reports.isEmpty())
        ADD_FAILURE() << "expected " << kindOf(static_cast<Report*>(nullptr)) << " matching \""
                      << m_pattern.pattern().toStdString() << "\"; none came";
}

template <class Report>
bool ExpectReports<Report>::offer(const Report& report)
{
    if (!m_pattern.match(textOf(report)).hasMatch())
        return false;
    m_reports.append(report);
    return true;
}

// Explicit instantiations, needed because the member definitions live in this source; only these
// two report types link.
template class ExpectReports<ScriptError>;
template class ExpectReports<QString>;
