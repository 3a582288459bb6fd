// The characters of an attributed string: UTF-16 code units in a gap buffer. A replacement
// moves the gap to its place and costs the distance moved plus what it inserts, so typing in
// one place never moves the whole text, and a batch of replacements in text order moves each
// character at most once.
//
// Reads are by index and by piece: a character, a substring, searches for a code unit. The text
// as one QString (toString) is made on request and kept until the next change; only readers that
// need the whole text in one piece (saving, a test) ask for it.
#pragma once

#include "platform/text/gapvector.h"

#include <QString>
#include <QStringView>

class TextBuffer {
public:
    TextBuffer() = default;
    explicit TextBuffer(QStringView text) { replace(0, 0, text); }

    qsizetype size() const { return m_units.size(); }
    QChar at(qsizetype index) const { return QChar(m_units[index]); }
    QString mid(qsizetype position, qsizetype length) const;

    void replace(qsizetype position, qsizetype length, QStringView text);
    // Makes room for `count` more characters, so that a text put in in parts grows the buffer
    // once rather than once a part.
    void reserve(qsizetype count) { m_units.reserve(count); }

    // The first `unit` in [from, to), or -1.
    qsizetype indexOf(char16_t unit, qsizetype from, qsizetype to) const;
    // The last `unit` in [from, to), or -1.
    qsizetype lastIndexOf(char16_t unit, qsizetype from, qsizetype to) const;
    // Calls block(piece, offset) with the contiguous pieces of [from, to) in order (at most two)
    // until it answers false.
    template <typename Block>
    void forEachPiece(qsizetype from, qsizetype to, Block block) const
    {
        const qsizetype gap = m_units.gapPosition();
        if (from < gap && from < to) {
            const qsizetype end = std::min(to, gap);
            if (!block(QStringView(m_units.frontData() + from, end - from), from))
                return;
            from = end;
        }
        if (from < to)
            block(QStringView(m_units.backData() + (from - gap), to - from), from);
    }

    // The whole text in one QString, made when the text changed since it was last asked for.
    const QString& toString() const;

private:
    GapVector<char16_t> m_units;
    mutable QString m_whole;
    mutable bool m_wholeIsCurrent = true;
};
