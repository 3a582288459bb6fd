// The test mains' report policy: unexpected script errors and "quillet." warnings fail the
// running test, expected ones pass, and an expectation that nothing met fails too.
#include "expectreports.h"

#include "vetch/vetchscriptcontext.h"

#include <QLoggingCategory>
#include <gtest/gtest-spi.h>

namespace {

Q_LOGGING_CATEGORY(lcPolicyTest, "quillet.policytest")
Q_LOGGING_CATEGORY(lcOther, "other.policytest")

TEST(ReportPolicy, UnexpectedReportsFailTheTest)
{
    VetchScriptContext context(std::nullopt);
    EXPECT_NONFATAL_FAILURE(context.evaluate(QStringLiteral("console.error('stray')")), "unexpected script error: stray");
    EXPECT_NONFATAL_FAILURE(qCWarning(lcPolicyTest, "stray warning"), "unexpected warning: quillet.policytest: stray warning");
    // An expectation takes only what matches it.
    EXPECT_NONFATAL_FAILURE(
        {
            ExpectScriptError expected(QRegularExpression(QStringLiteral("^Error: mine")));
            context.evaluate(QStringLiteral("throw new Error('mine')"));
            context.evaluate(QStringLiteral("throw new Error('theirs')"));
        },
        "unexpected script error: Error: theirs");
    // Messages of other categories and levels are not ours.
    qCWarning(lcOther, "not ours");
    qCInfo(lcPolicyTest, "information only");
}

TEST(ReportPolicy, ExpectedReportsPassAndMissingOnesFail)
{
    VetchScriptContext context(std::nullopt);
    {
        ExpectScriptError failure(QRegularExpression(QStringLiteral("TypeError")));
        ExpectWarning warning(QRegularExpression(QStringLiteral("clamped")));
        context.evaluate(QStringLiteral("null.x"));
        qCWarning(lcPolicyTest, "range clamped");
        EXPECT_EQ(failure.reports().size(), 1);
        EXPECT_EQ(warning.reports(), QStringList{QStringLiteral("quillet.policytest: range clamped")});
    }
    EXPECT_NONFATAL_FAILURE(ExpectScriptError(QRegularExpression(QStringLiteral("never"))),
                            "expected a script error matching \"never\"; none came");
    EXPECT_NONFATAL_FAILURE(ExpectWarning(QRegularExpression(QStringLiteral("never"))),
                            "expected a warning matching \"never\"; none came");
}

} // namespace
