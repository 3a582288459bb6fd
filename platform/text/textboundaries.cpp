/*
 * Finds caret, word, sentence and paragraph boundaries in an attributed string's characters, with
 * no layout. Caret steps run QTextBoundaryFinder over a single paragraph's content, so a separator
 * is stepped over whole rather than grapheme by grapheme. Sentences run the finder over the
 * paragraphs that cover a range. Words use a local character class, walked directly over the
 * string. paragraphContentRange is the shared helper: it trims the separator from the paragraph
 * holding an index, and most other methods position themselves against it.
 */
#include "platform/text/textboundaries.h"

#include "platform/text/attributedstring.h"

#include <QTextBoundaryFinder>

TextRange TextBoundaries::paragraphContentRange(qsizetype index) const
{
    // Clamping keeps an out-of-range index at the text's end. std::min keeps the length from going
    // negative when the paragraph is shorter than the separator length reported before its end.
    const TextRange p = m_text.paragraphRange(TextRange(std::clamp<qsizetype>(index, 0, m_text.length()), 0));
    // The empty paragraph after a final separator has no separator of its own.
    return TextRange(p.location, p.length - std::min(p.length, m_text.separatorLengthBefore(p.end())));
}

qsizetype TextBoundaries::nextCaretPosition(qsizetype index) const
{
    const qsizetype n = m_text.length();
    if (index >= n)
        return n;
    const TextRange p = paragraphContentRange(index);
    if (index >= p.end()) // in or at the separator: step over it whole
        return m_text.paragraphRange(TextRange(index, 0)).end();
    const QString text = m_text.substring(p);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Positions are relative to the paragraph substring. toNextBoundary answers -1 when no
    // boundary follows, and then the content end is used.
    finder.setPosition(index - p.location);
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? p.end() : p.location + next;
}

qsizetype TextBoundaries::previousCaretPosition(qsizetype index) const
{
    if (index <= 0)
        return 0;
    index = std::min(index, m_text.length());
    const TextRange p = paragraphContentRange(index);
    if (index == p.location) // at a paragraph's start: step back over the previous separator
        return index - std::max<qsizetype>(1, m_text.separatorLengthBefore(index));
    // An index inside the separator snaps back to the content end.
    if (index > p.end())
        return p.end();
    const QString text = m_text.substring(p);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(index - p.location);
    const qsizetype prev = finder.toPreviousBoundary();
    return prev < 0 ? p.location : p.location + prev;
}

namespace {
bool isWordChar(QChar c)
{
    // Surrogates count as word characters, so both halves of a pair stay inside one word. The
    // apostrophe keeps contractions such as don't whole.
    return c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'\'' || c.isSurrogate();
}
} // namespace

qsizetype TextBoundaries::nextWordEnd(qsizetype index) const
{
    const qsizetype n = m_text.length();
    qsizetype i = std::clamp<qsizetype>(index, 0, n);
    // Non-word characters are skipped first, then the word itself, so from inside a word this
    // stops at that word's end. For example, in "ab  cd" starting at 2, the spaces are skipped to
    // 4 and 6 is returned.
    while (i < n && !isWordChar(m_text.characterAt(i)))
        ++i;
    while (i < n && isWordChar(m_text.characterAt(i)))
        ++i;
    return i;
}

qsizetype TextBoundaries::previousWordStart(qsizetype index) const
{
    qsizetype i = std::clamp<qsizetype>(index, 0, m_text.length());
    // This mirrors nextWordEnd: from inside a word it stops at that word's start, otherwise at the
    // start of the word before.
    while (i > 0 && !isWordChar(m_text.characterAt(i - 1)))
        --i;
    while (i > 0 && isWordChar(m_text.characterAt(i - 1)))
        --i;
    return i;
}

TextRange TextBoundaries::wordRange(qsizetype index) const
{
    const AttributedString& s = m_text;
    const TextRange p = paragraphContentRange(index);
    if (p.isEmpty())
        return TextRange(p.location, 0);
    // i is always a real character of the content, so an index at or past the content end falls on
    // the last character and selects the word before it.
    qsizetype i = std::clamp<qsizetype>(index, p.location, p.end() - 1);
    if (index >= p.end() && index > p.location)
        i = p.end() - 1;
    const bool word = isWordChar(s.characterAt(i));
    const bool space = s.characterAt(i).isSpace();
    // Word characters group with word characters. Other characters group with non-word characters
    // of the same whitespace kind, so spaces and punctuation form separate runs. For example, in
    // "a, b" index 1 gives [1,2).
    auto same = [&](qsizetype k) {
        const QChar c = s.characterAt(k);
        return word ? isWordChar(c) : (!isWordChar(c) && c.isSpace() == space);
    };
    qsizetype a = i, b = i + 1;
    while (a > p.location && same(a - 1))
        --a;
    while (b < p.end() && same(b))
        ++b;
    return TextRange::fromBounds(a, b);
}

TextRange TextBoundaries::sentenceRange(TextRange range) const
{
    const TextRange p = m_text.paragraphRange(range);
    const QString text = m_text.substring(p);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    TextRange result = range;
    qsizetype start = 0;
    // Boundaries are offsets into the paragraph text. The loop stops when the finder answers -1,
    // meaning no further boundary.
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        TextRange sentence(p.location + start, end - start);
        start = end;
        const bool overlaps = !sentence.intersection(range).isEmpty();
        // holds covers an empty range: an empty range intersects nothing, yet a caret inside a
        // sentence must still select it.
        const bool holds = sentence.location <= range.location && range.location < sentence.end();
        if (!overlaps && !holds)
            continue;
        // A sentence never takes its paragraph's line break.
        if (sentence.length > 0 && m_text.isParagraphSeparator(m_text.characterAt(sentence.end() - 1)))
            sentence.length -= m_text.separatorLengthBefore(sentence.end());
        // united grows the result over each qualifying sentence, and the original range stays
        // inside it.
        result = result.united(sentence);
    }
    return result;
}
