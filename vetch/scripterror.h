// An error raised by a script (or by the host while running one): what went wrong and where.
#pragma once

#include <QMetaType>
#include <QString>

struct ScriptError {
    QString message;   // "TypeError: x is not a function"; a thrown non-Error reads as its text
    int line = 0;      // 1-based; 0 when the engine knows no location
    int column = 0;
    QString sourceUri; // the path or name the code was evaluated under
    QString stack;     // the engine's backtrace, one frame a line, when it has one

    // "message (uri:line:column)"; the location part shrinks to what is known.
    QString toString() const;

    // Takes the location from the stack's first frame ("name@uri:line:column"); false, and
    // nothing changed, when that frame names no location.
    bool locateAtFirstFrame();
};

Q_DECLARE_METATYPE(ScriptError)
