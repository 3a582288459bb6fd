// The script "ChoicePalette" behind a palette: the native items go in, the query goes in, and
// the rows to show come out, each read from the script when asked (nothing is kept here but
// the items, which the script sees only through their wrappers).
//
// A script call that fails is reported through the context and reads as no rows, never as a
// crash: a palette whose script fails shows nothing and can still be cancelled.
#pragma once

#include "palettes/choicepaletteitem.h"
#include "vetch/scriptvalue.h"

#include <QString>

class VetchScriptContext;

class ScriptChoicePalette {
public:
    // Constructs the export "ChoicePalette" with the item member it matches, "title". A script
    // without the export stops the program (as every required export does).
    explicit ScriptChoicePalette(VetchScriptContext& context);

    // Runs the script palette over made-up titles once, so that the first keystroke of the
    // user's first palette finds its code compiled. Called once, when the application is idle.
    static void warmUp(VetchScriptContext& context);

    VetchScriptContext& context() const { return m_context; }
    const ScriptValue& scriptObject() const { return m_palette; }

    // A new script array of the items' wrappers, in order; the script filters these from now on.
    void setItems(const ChoicePaletteItemList& items);
    const ChoicePaletteItemList& items() const { return m_items; }

    QString filterQuery() const;
    void setFilterQuery(const QString& query);

    // The row of the best match; -1 when there is none.
    int topIndex() const;
    int count() const;
    // The item shown in the row; null (and reported) when the script answers anything but one
    // of the items it was given.
    ChoicePaletteItemPtr itemAt(int row) const;

private:
    VetchScriptContext& m_context;
    ScriptValue m_palette;
    ChoicePaletteItemList m_items; // the wrappers' native objects live as long as the palette
};
