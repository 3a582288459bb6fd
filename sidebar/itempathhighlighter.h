// The colouring of an item-path query by its syntax. The query language belongs to the editor
// script: its "ItemPath.parse" reports the query's tokens and where the first syntax error
// starts, and this turns that report into text attributes. The search bar colours its field with
// it on every edit and whenever the field gains or loses the keyboard focus.
//
// Offsets are UTF-16 code units on both sides, so no conversion takes place.
#pragma once

#include <QColor>
#include <QString>

class AttributedString;
class VetchScriptContext;

class ItemPathHighlighter {
public:
    // The names called on the script (the contract test checks them on the real bundle).
    struct ScriptMember {
        static inline const QString ItemPath = QStringLiteral("ItemPath");
        static inline const QString parse = QStringLiteral("parse");
    };

    // Colours `text` in place, as one editing group: an empty text keeps its attributes; any
    // other gets the system font and `textColor` over its whole length (every earlier attribute
    // removed), `secondaryTextColor` over the structural keywords, and `errorColor` from the
    // first syntax error to its end.
    //
    // A reply that breaks the script contract (no "ItemPath", a reply that is not an object,
    // no "keywords", a record without an integer "offset" and string "label" and "text") stops
    // the program. A keyword or error offset outside the text is clamped to it and logged.
    static void highlightItemPathSyntax(AttributedString& text, const QColor& textColor,
                                        const QColor& secondaryTextColor, const QColor& errorColor,
                                        VetchScriptContext& context);

    // Runs the script's parser once over a query that takes its common paths, the first time it
    // is called for `context`: the engine compiles the parser on its first run, which costs
    // several milliseconds, so the search bar calls this when its field takes the focus rather
    // than paying it on the first keystroke. Patterns ("matches") are left out: their engine
    // loads on first use and costs more than a keystroke may.
    static void prepare(VetchScriptContext& context);

    // Whether a token label is one of the structural ones drawn in the secondary colour.
    static bool isSecondaryLabel(const QString& label);
};
