// The test mains' report policy: a script error, or a warning of a "quillet." logging category,
// that the running test did not expect fails that test. A test that provokes one says so with a
// guard, alive around the provoking code:
//
//     ExpectScriptError failure(QRegularExpression("TypeError: .*not a function"));
//     ExpectWarning clamped(QRegularExpression("clamped to a text of"));
//
// A report is offered to the guards alive, innermost first; the first whose pattern matches
// (searched in the error's toString(), or in "category: text" of a warning) takes it. A guard
// that took no report by its end fails the test. Other Qt messages ("This plugin does not
// support raise()") are not ours and pass through.
#pragma once

#include "vetch/scripterror.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace ReportPolicy {
// Installs the Qt message handler and the process's script-error handler; the test main calls
// it once, before the tests run.
void install();
// Whether an unexpected report came while no test ran (the main then fails).
bool reportedOutsideTests();
} // namespace ReportPolicy

// Report is ScriptError or QString (a warning); see the aliases below.
template <class Report>
class ExpectReports {
public:
    explicit ExpectReports(QRegularExpression pattern);
    ~ExpectReports();
    ExpectReports(const ExpectReports&) = delete;
    ExpectReports& operator=(const ExpectReports&) = delete;

    const QList<Report>& reports() const { return m_reports; } // taken so far, in order
    // Takes the report when it matches; used by the policy.
    bool offer(const Report& report);

private:
    QRegularExpression m_pattern;
    QList<Report> m_reports;
};

using ExpectScriptError = ExpectReports<ScriptError>;
using ExpectWarning = ExpectReports<QString>;
