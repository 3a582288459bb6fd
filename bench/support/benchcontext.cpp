/*
 * Builds script contexts for benchmarks that print load failures and later script errors to
 * stderr; benchContext lazily makes one default context for the whole run.
 */
#include "benchcontext.h"

#include "vetch/resources.h"

#include <cstdio>

std::unique_ptr<VetchScriptContext> newBenchContext(const QString& bundlePath)
{
    // An empty bundle path falls back to the built editor script.
    const QString path = bundlePath.isEmpty() ? resourcePath(QStringLiteral("vetcheditor"), QStringLiteral("js")) : bundlePath;
    auto context = std::make_unique<VetchScriptContext>(path);
    if (context->loadError())
        std::fprintf(stderr, "%s\n", qPrintable(context->loadError()->toString()));
    context->setErrorHandler([](const ScriptError& error) { std::fprintf(stderr, "%s\n", qPrintable(error.toString())); });
    return context;
}

VetchScriptContext& benchContext()
{
    static std::unique_ptr<VetchScriptContext> context = newBenchContext();
    return *context;
}
