/*
 * Enumerates the units of a range of an attributed string, paragraph by paragraph, and reports
 * each unit's text, its own range and its enclosing range to a block that can stop the walk. Lines
 * and paragraphs come from the string's paragraph ranges, with the separator cut off the unit.
 * Graphemes and words come from a Qt boundary finder run over one paragraph at a time, with
 * positions taken relative to the paragraph's start and turned back into text positions. A single
 * stop flag ends both the units of a paragraph and the walk over later paragraphs.
 */
#include "outlineeditor/textstorageperformance.h"

#include <QTextBoundaryFinder>

namespace Performance {

namespace {

void enumerateParagraphs(const AttributedString& text, TextRange range, bool wantText,
                         const std::function<void(const QString&, TextRange, TextRange, bool&)>& block)
{
    text.enumerateParagraphRanges(range, [&](TextRange enclosing, bool& stop) {
        // The unit ends before the paragraph separator, and the enclosing range keeps it, so a
        // paragraph "ab\n" at 0 gives the unit 0..2 and the enclosing range 0..3.
        const TextRange unit(enclosing.location, enclosing.length - text.separatorLengthBefore(enclosing.end()));
        block(wantText ? text.substring(unit) : QString(), unit, enclosing, stop);
    });
}

void enumerateBoundaries(const AttributedString& text, TextRange range, QTextBoundaryFinder::BoundaryType type,
                         bool wantText, const std::function<void(const QString&, TextRange, TextRange, bool&)>& block)
{
    // Graphemes and words never run over a paragraph's end, so each paragraph gets a finder of
    // its own: the units of a range cost its paragraphs, not the whole text.
    bool stop = false;
    text.enumerateParagraphRanges(range, [&](TextRange paragraph, bool& done) {
        const QString string = text.substring(paragraph);
        const qsizetype base = paragraph.location;
        const qsizetype limit = range.end() - base;
        QTextBoundaryFinder finder(type, string);
        // In the first paragraph the range may start mid-unit. The finder is moved back to the
        // previous boundary so the cut unit is still reported whole; for a word "hello" at 0..5
        // and a range starting at 3, the walk starts at 0.
        finder.setPosition(std::max<qsizetype>(range.location - base, 0));
        if (!finder.isAtBoundary())
            finder.toPreviousBoundary();
        qsizetype start = std::max<qsizetype>(finder.position(), 0);
        // Only units that start before the range's end are reported, so a unit that runs past the
        // end is still given whole.
        while (start < limit && start < string.size() && !stop) {
            qsizetype end = finder.toNextBoundary();
            // toNextBoundary answers -1 once no boundary is left, so the unit then runs to the
            // paragraph's end.
            if (end < 0)
                end = string.size();
            const TextRange unit = TextRange::fromBounds(base + start, base + end);
            if (type == QTextBoundaryFinder::Word) {
                // The finder also yields the gaps between words. Only a segment that ends an item
                // and has non-blank text counts as a word, and snapping back to a boundary can
                // yield one before the range, which the intersects check drops.
                const bool isWord = (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem)
                    && !QStringView(string).sliced(start, end - start).trimmed().isEmpty();
                if (isWord && unit.intersects(range)) {
                    // A word's enclosing range runs on over the spaces after it.
                    qsizetype after = end;
                    while (after < string.size() && string.at(after).isSpace() && !text.isParagraphSeparator(string.at(after)))
                        ++after;
                    block(wantText ? string.mid(start, end - start) : QString(), unit, TextRange::fromBounds(base + start, base + after),
                          stop);
                }
            } else {
                block(wantText ? string.mid(start, end - start) : QString(), unit, unit, stop);
            }
            // A boundary that does not move forward would repeat the same unit forever, so the
            // paragraph's walk ends there.
            if (end <= start)
                break;
            start = end;
        }
        // Passing the block's stop on ends enumerateParagraphRanges as well, so no later paragraph
        // is searched.
        done = stop;
    });
}

} // namespace

void enumerateSubstrings(const AttributedString& text, TextRange range, int options,
                         const std::function<void(const QString&, TextRange, TextRange, bool&)>& block)
{
    // The range is clamped to the text, so a range past the end enumerates only the part that
    // exists.
    range = range.clamped(text.length());
    const bool wantText = !(options & SubstringNotRequired);
    // The low byte chooses the unit. SubstringNotRequired is bit 9, outside the mask, so options
    // 513 still mean ByParagraphs.
    switch (options & 0xff) {
    case ByComposedCharacterSequences:
        enumerateBoundaries(text, range, QTextBoundaryFinder::Grapheme, wantText, block);
        break;
    case ByWords:
        enumerateBoundaries(text, range, QTextBoundaryFinder::Word, wantText, block);
        break;
    default: // lines and paragraphs are the same units here: the text holds no other separators
        enumerateParagraphs(text, range, wantText, block);
        break;
    }
}

} // namespace Performance
