// A registration or subscription answered by a script: an object with dispose(). The holder
// ends it with dispose(), which calls the script's dispose() once; later calls do nothing.
#pragma once

#include "vetch/scriptvalue.h"

class Disposable {
public:
    // The name of the script disposable's one member.
    struct ScriptMember {
        static inline const QString dispose = QStringLiteral("dispose");
    };

    Disposable() = default;
    explicit Disposable(ScriptValue disposable);

    void dispose();
    // True once dispose() was called, and for a Disposable that holds nothing to end.
    bool isDisposed() const { return m_disposable.isAbsent(); }

private:
    ScriptValue m_disposable;
};

using DisposableType = Disposable;
