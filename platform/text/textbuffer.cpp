/*
 * Implements TextBuffer's gap-buffer reads and its edit. Substrings and searches are assembled
 * from the at most two contiguous pieces on either side of the gap. An edit moves the gap, erases,
 * inserts, and drops the cached whole-text copy, which toString rebuilds lazily.
 */
#include "platform/text/textbuffer.h"

QString TextBuffer::mid(qsizetype position, qsizetype length) const
{
    // Left uninitialized because the pieces fill it completely, each copied at its offset relative
    // to position.
    QString result(length, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    forEachPiece(position, position + length, [&](QStringView piece, qsizetype offset) {
        std::copy(piece.utf16(), piece.utf16() + piece.size(), out + (offset - position));
        return true;
    });
    return result;
}

void TextBuffer::replace(qsizetype position, qsizetype length, QStringView text)
{
    // An empty edit leaves both the gap and the cached copy untouched.
    if (length == 0 && text.isEmpty())
        return;
    m_units.moveGap(position);
    m_units.eraseAtGap(length);
    m_units.insertAtGap(text.utf16(), text.utf16() + text.size());
    m_wholeIsCurrent = false;
    m_whole = QString(); // a copy of a long text is not kept across edits
}

qsizetype TextBuffer::indexOf(char16_t unit, qsizetype from, qsizetype to) const
{
    qsizetype found = -1;
    forEachPiece(from, to, [&](QStringView piece, qsizetype offset) {
        const qsizetype at = piece.indexOf(QChar(unit));
        if (at >= 0)
            found = offset + at;
        // Returning false stops the walk at the first match, so the back piece is not searched.
        return found < 0;
    });
    return found;
}

qsizetype TextBuffer::lastIndexOf(char16_t unit, qsizetype from, qsizetype to) const
{
    // The piece after the gap first: it holds the later characters.
    const qsizetype gap = m_units.gapPosition();
    if (to > gap && to > from) {
        const qsizetype start = std::max(from, gap);
        const qsizetype at = QStringView(m_units.backData() + (start - gap), to - start).lastIndexOf(QChar(unit));
        if (at >= 0)
            return start + at;
        // The back piece had no match, so the front search ends where the back one began.
        to = start;
    }
    if (from < to) {
        const qsizetype at = QStringView(m_units.frontData() + from, to - from).lastIndexOf(QChar(unit));
        if (at >= 0)
            return from + at;
    }
    return -1;
}

const QString& TextBuffer::toString() const
{
    if (!m_wholeIsCurrent) {
        m_whole = mid(0, size());
        m_wholeIsCurrent = true;
    }
    return m_whole;
}
