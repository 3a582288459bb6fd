// A fixture over a real script context running the real editor script bundle. Every script
// error is caught by the error handler; a test that does not take them fails at its end, so
// nothing unexpected goes by unseen.
#pragma once

#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include <gtest/gtest.h>
#include <QList>
#include <memory>

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString bundle = resourcePath(QStringLiteral("vetcheditor"), QStringLiteral("js"));
        ASSERT_FALSE(bundle.isEmpty()) << "the editor script bundle was not built";
        context = std::make_unique<VetchScriptContext>(bundle);
        ASSERT_FALSE(context->loadError()) << context->loadError()->toString().toStdString();
        context->setErrorHandler([this](const ScriptError& error) { errors.append(error); });
    }

    void TearDown() override
    {
        for (const ScriptError& error : errors)
            ADD_FAILURE() << "unexpected script error: " << error.toString().toStdString();
    }

    // The errors reported so far, which the test then expects.
    QList<ScriptError> takeErrors() { return std::exchange(errors, {}); }

    ScriptValue eval(const QString& code) { return context->evaluate(code, QStringLiteral("test.js")); }

    std::unique_ptr<VetchScriptContext> context;
    QList<ScriptError> errors;
};

inline std::ostream& operator<<(std::ostream& out, const QString& text)
{
    return out << text.toStdString();
}
