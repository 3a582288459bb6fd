#include "outlineeditor/textstorageperformance.h"

#include <QTextBoundaryFinder>

namespace Performance {

namespace {

void enumerateParagraphs(const AttributedString& text, TextRange range, bool wantText,
                         const std::function<void(const QString&, TextRange, TextRange, bool&)>& block)
{
    text.enumerateParagraphRanges(range, [&](TextRange enclosing, bool& stop) {
        const TextRange unit(enclosing.location, enclosing.length - text.separatorLengthBefore(enclosing.end()));
        block(wantText ? text.substring(unit) : QString(), unit, enclosing, stop);
    });
}

void enumerateBoundaries(const AttributedString& text, TextRange range, QTextBoundaryFinder::BoundaryType type,
                         bool wantText, const std::function<void(const QString&, TextRange, TextRange, bool&)>& block)
{
    const QString& string = text.string();
    QTextBoundaryFinder finder(type, string);
    finder.setPosition(range.location);
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    qsizetype start = std::max<qsizetype>(finder.position(), 0);
    bool stop = false;
    while (start < range.end() && !stop) {
        qsizetype end = finder.toNextBoundary();
        if (end < 0)
            end = string.size();
        if (type == QTextBoundaryFinder::Word) {
            const TextRange unit = TextRange::fromBounds(start, end);
            const bool isWord = (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem)
                && !string.mid(start, end - start).trimmed().isEmpty();
            if (isWord && unit.intersects(range)) {
                // A word's enclosing range runs on over the spaces after it.
                qsizetype after = end;
                while (after < string.size() && string.at(after).isSpace() && !text.isParagraphSeparator(string.at(after)))
                    ++after;
                block(wantText ? string.mid(start, end - start) : QString(), unit, TextRange::fromBounds(start, after), stop);
            }
        } else {
            const TextRange unit = TextRange::fromBounds(start, end);
            block(wantText ? string.mid(start, end - start) : QString(), unit, unit, stop);
        }
        if (end <= start)
            break;
        start = end;
    }
}

} // namespace

void enumerateSubstrings(const AttributedString& text, TextRange range, int options,
                         const std::function<void(const QString&, TextRange, TextRange, bool&)>& block)
{
    range = range.clamped(text.length());
    const bool wantText = !(options & SubstringNotRequired);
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
