// String-level questions any text storage answers from its own string without reading
// attributes (so they never start a lazy fill), and an attribute addition that hands its
// dictionary over unchanged.
#pragma once

#include "platform/text/attributedstring.h"

#include <QString>
#include <functional>

namespace Performance {

// addAttributes with the dictionary as it is, without building another one first.
inline void noConversionAddAttributes(AttributedString& text, const TextAttributes& attributes, TextRange range)
{
    text.addAttributes(attributes, range);
}

inline QChar characterAtIndex(const AttributedString& text, qsizetype index) { return text.characterAt(index); }
inline QString substringWithRange(const AttributedString& text, TextRange range) { return text.substring(range); }
inline TextRange paragraphRangeForRange(const AttributedString& text, TextRange range)
{
    return text.paragraphRange(range);
}

// The units enumerateSubstrings walks; SubstringNotRequired passes an empty text to the block.
enum EnumerationOptions : int {
    ByLines = 0,
    ByParagraphs = 1,
    ByComposedCharacterSequences = 2,
    ByWords = 3,
    SubstringNotRequired = 1 << 9,
};

// Calls the block with each unit of `range` (its text, the unit's range and the range with its
// separator or trailing spaces), in text order, until it sets stop.
void enumerateSubstrings(const AttributedString& text, TextRange range, int options,
                         const std::function<void(const QString& substring, TextRange substringRange,
                                                  TextRange enclosingRange, bool& stop)>& block);

// Each paragraph of the paragraph range covering `range`, separator included, without building
// substrings (by paragraphs, substring not required: options 513).
inline void enumerateParagraphRanges(const AttributedString& text, TextRange range,
                                     const std::function<void(TextRange enclosingRange, bool& stop)>& block)
{
    text.enumerateParagraphRanges(range, block);
}

} // namespace Performance
