// Script contexts for benchmarks: the editor script loaded, and every script error printed
// to stderr so a broken run is visible instead of silently fast.
#pragma once

#include "vetch/vetchscriptcontext.h"

#include <QString>
#include <memory>

// A new context over the given bundle (default: the built editor script).
std::unique_ptr<VetchScriptContext> newBenchContext(const QString& bundlePath = {});

// One context for the whole benchmark run, made on first use.
VetchScriptContext& benchContext();
