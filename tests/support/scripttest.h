// A fixture over a real script context running the real editor script bundle. A script error
// the test does not expect (expectreports.h) fails it.
#pragma once

#include "expectreports.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include <gtest/gtest.h>
#include <QList>
#include <memory>

class ScriptTest : public ::testing::Test {
public:
    // The application's one context (what palettes and other shared objects run in), over the
    // editor script bundle, set once for the test binary.
    static void ensureSharedContext()
    {
        if (!VetchOutline::hasSharedContext())
            VetchOutline::setSharedContext(new VetchScriptContext(resourcePath(QStringLiteral("vetcheditor"), QStringLiteral("js"))));
    }

protected:
    void SetUp() override
    {
        const QString bundle = resourcePath(QStringLiteral("vetcheditor"), QStringLiteral("js"));
        ASSERT_FALSE(bundle.isEmpty()) << "the editor script bundle was not built";
        context = std::make_unique<VetchScriptContext>(bundle);
        ASSERT_FALSE(context->loadError()) << context->loadError()->toString().toStdString();
    }

    ScriptValue eval(const QString& code) { return context->evaluate(code, QStringLiteral("test.js")); }

    std::unique_ptr<VetchScriptContext> context;
};
