#include "vetch/disposable.h"

#include <utility>

Disposable::Disposable(ScriptValue disposable)
    : m_disposable(std::move(disposable))
{
}

void Disposable::dispose()
{
    // Let go first: dispose() may re-enter the host, which may dispose again.
    const ScriptValue disposable = std::exchange(m_disposable, ScriptValue());
    if (!disposable.isAbsent())
        disposable.invoke(ScriptMember::dispose);
}
