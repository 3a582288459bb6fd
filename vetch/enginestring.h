// Internal to vetch/: a script string's UTF-16 code units read straight from the engine.
#pragma once

#include <jsc/jsc.h>

#include <QString>
#include <optional>

namespace enginestring {

// The string value's code units, copied once into a QString (lone surrogates and NULs kept);
// nullopt when the engine cannot answer them (a value that is no string).
std::optional<QString> codeUnits(JSCContext* context, JSCValue* string);

} // namespace enginestring
