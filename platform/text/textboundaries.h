// Boundaries in text: caret positions (grapheme clusters, so surrogate pairs and combining
// marks stay whole, and \r\n is one step), words, sentences and paragraphs. Works on the
// string alone, so it needs no layout.
#pragma once

#include "platform/text/textrange.h"

#include <QString>

class AttributedString;

class TextBoundaries {
public:
    explicit TextBoundaries(const AttributedString& text) : m_text(text) { }

    qsizetype nextCaretPosition(qsizetype index) const;
    qsizetype previousCaretPosition(qsizetype index) const;
    // The start of the next word's end after `index` / the previous word's start before it.
    qsizetype nextWordEnd(qsizetype index) const;
    qsizetype previousWordStart(qsizetype index) const;
    // The word (or run of spaces or punctuation) at `index`; at a paragraph's end, the word before.
    TextRange wordRange(qsizetype index) const;
    // The sentences of the paragraphs covering `range` that overlap or hold it, joined.
    TextRange sentenceRange(TextRange range) const;
    // The paragraph's content (without its separator) holding `index`.
    TextRange paragraphContentRange(qsizetype index) const;

private:
    const AttributedString& m_text;
};
