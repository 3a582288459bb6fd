// Thrown by native code that scripts call (exported methods and native functions) to fail the
// script's call. The trampoline that called the native code catches it and throws the matching
// JavaScript error into the script, where it can be caught; it never crosses into the engine as
// a C++ exception.
#pragma once

#include <QString>

struct ScriptException {
    enum Kind { Error, TypeError, RangeError, ReferenceError } kind = Error;
    QString message;
};
