// The native form of one computed style: the script sheet's answer for a key path, with the
// properties the text layer understands turned into text attributes and every other property
// kept under its own name, sorted into four dictionaries for four kinds of reader.
//
//   allValues                        every converted property, by attribute or property name
//   attributedStringValues           the entries of allValues named like text attributes
//   inheritedAttributedStringValues  foreground colour, font and paragraph style: the editor's
//                                    base text style
//   attributedStringSpanValues       attributedStringValues without the paragraph style: what a
//                                    run inside a line applies
//
// Value forms in allValues: colours QColor (sRGB); underline and strikethrough int masks
// (UnderlineStyle); the paragraph style ParagraphStyle; the cursor QCursor; the font QFont;
// "appearance" a QPalette (light or dark); every other property as the script converter made it
// (qint64 or double, QString, QVariantList, QVariantMap).
//
// A ComputedStyle is a value: copies are cheap (the dictionaries are shared) and nothing changes
// it after construction. Nothing in its conversion fails: a value of the wrong form is left out
// or has no effect.
#pragma once

#include "platform/text/paragraphstyle.h"
#include "platform/text/textattributes.h"
#include "vetch/scriptvalue.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QPalette>
#include <QVariantMap>
#include <optional>

class ComputedStyle {
public:
    ComputedStyle() = default; // the empty style: four empty dictionaries

    // Derives the three attribute dictionaries from converted values.
    explicit ComputedStyle(const TextAttributes& allValues);

    // The script sheet's answer for a key path. Nothing, undefined, null or a value that is not a
    // plain object gives the empty style; an object is converted by fromProperties.
    static ComputedStyle fromScriptValue(const std::optional<ScriptValue>& value);
    // The conversion of a computed-style object's properties. Always writes a paragraph style
    // and a font, so even an empty object gives the user font and the default paragraph style.
    static ComputedStyle fromProperties(const QVariantMap& properties);

    const TextAttributes& allValues() const { return m_allValues; }
    const TextAttributes& attributedStringValues() const { return m_attributedStringValues; }
    const TextAttributes& inheritedAttributedStringValues() const { return m_inheritedAttributedStringValues; }
    const TextAttributes& attributedStringSpanValues() const { return m_attributedStringSpanValues; }
    bool isEmpty() const { return m_allValues.isEmpty(); }

    // Entries of allValues read by their form: nothing when missing or of another form.
    std::optional<QColor> color(const QString& name) const;   // "caret-color", TextAttribute::ForegroundColor, ...
    std::optional<double> number(const QString& name) const;  // "caret-width", "handle-size", ...
    std::optional<int> integer(const QString& name) const;    // "item-indent": the fraction dropped
    std::optional<QFont> font() const;
    std::optional<ParagraphStyle> paragraphStyle() const;
    std::optional<QCursor> cursor() const;
    std::optional<QPalette> appearance() const;

    // The mask of a space-separated list of underline tokens ("NSUnderlineStyleDouble
    // NSUnderlinePatternDot NSUnderlineByWord"): style, pattern and by-word or-ed together, a
    // later token of a group replacing an earlier one; unknown tokens are ignored.
    static int underlineStyle(const QString& tokens);

private:
    TextAttributes m_allValues;
    TextAttributes m_attributedStringValues;
    TextAttributes m_inheritedAttributedStringValues;
    TextAttributes m_attributedStringSpanValues;
};
