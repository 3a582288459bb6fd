// Internal to vetch/: a script string's UTF-16 code units read straight from the engine, and
// written into it.
#pragma once

#include "vetch/scriptcodeunits.h"

#include <jsc/jsc.h>

#include <QString>
#include <cstddef>
#include <optional>

namespace enginestring {

// The string value's code units, copied once into a QString (lone surrogates and NULs kept);
// nullopt when the engine cannot answer them (a value that is no string).
std::optional<QString> codeUnits(JSCContext* context, JSCValue* string);
// The same code units read in place, held by the engine while the answer lives.
std::optional<ScriptCodeUnits> codeUnitsInPlace(JSCContext* context, JSCValue* string);

// A new object whose property "text" is a script string over the code units
// [units, units + length), which the engine holds without copying them: the units must stay
// until no live value reads them. Either they stay for the rest of the process, or a script
// copies the string into the engine's own memory and drops the property (one copy, where the
// engine's string calls make two more), after which the units may go. A new reference.
JSCValue* holderOfCodeUnits(JSCContext* context, const char16_t* units, std::size_t length);

} // namespace enginestring
