// The UTF-16 code units of a script string, read where the engine keeps them instead of copied
// (a string the engine holds in pieces, or a byte a character, is made flat at two bytes a
// character first, once). The view is valid while this lives. A long text crossing to the
// native side is read so: a copy of megabytes faults fresh memory in page by page.
#pragma once

#include <QStringView>
#include <cstddef>

class ScriptCodeUnits {
public:
    ScriptCodeUnits() = default;
    ScriptCodeUnits(const ScriptCodeUnits&) = delete;
    ScriptCodeUnits& operator=(const ScriptCodeUnits&) = delete;
    ScriptCodeUnits(ScriptCodeUnits&& other) noexcept;
    ScriptCodeUnits& operator=(ScriptCodeUnits&& other) noexcept;
    ~ScriptCodeUnits();

    // Made by the script context (VetchScriptContext::codeUnitsOf): `handle` is the engine's
    // string handle, which this releases (none for the units of a script's array).
    ScriptCodeUnits(void* handle, const char16_t* units, std::size_t length);

    QStringView view() const { return QStringView(m_units, qsizetype(m_length)); }

private:
    void* m_handle = nullptr; // the engine's string handle, released with this
    const char16_t* m_units = nullptr;
    std::size_t m_length = 0;
};
