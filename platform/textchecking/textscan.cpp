#include "platform/textchecking/textscan.h"

#include <QRegularExpression>

namespace TextScan {

bool isSpace(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u' ' || u == u'\t')
        return true;
    if (u < 0xa0)
        return false;
    return u == 0xa0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200a) || u == 0x2028 || u == 0x2029
        || u == 0x202f || u == 0x205f || u == 0x3000 || u == 0xfeff;
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029;
}

qsizetype lineStart(QStringView text, qsizetype index)
{
    qsizetype i = std::min(index, text.size());
    while (i > 0 && !isLineBreak(text[i - 1]))
        --i;
    return i;
}

qsizetype lineEnd(QStringView text, qsizetype index)
{
    qsizetype i = std::max<qsizetype>(index, 0);
    while (i < text.size() && !isLineBreak(text[i]))
        ++i;
    return i;
}

namespace {

// Letters, digits, "_", "-", "." and any non-ASCII character that is not a space: the
// characters of a tag name, as the outline format reads them.
bool isTagNameChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x80)
        return !isSpace(c) && !isLineBreak(c);
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
        || u == u'-' || u == u'.';
}

// The tag starting with the "@" at `at`: its end, and whether its value is still open (a "("
// with no ")" after it on the line). `end` == at when no tag starts there.
struct TagEnd {
    qsizetype end;
    bool openValue;
};

TagEnd readTag(QStringView line, qsizetype at)
{
    qsizetype i = at + 1;
    while (i < line.size() && isTagNameChar(line[i]))
        ++i;
    qsizetype nameEnd = i;
    while (nameEnd > at + 1 && line[nameEnd - 1] == u'.')
        --nameEnd;
    if (nameEnd == at + 1)
        return {at, false};
    if (nameEnd != i || i >= line.size() || line[i] != u'(')
        return {nameEnd, false};
    for (qsizetype j = i + 1; j < line.size(); ++j) {
        if (line[j] == u')')
            return {j + 1, false};
        if (line[j] == u'\\' && j + 1 < line.size() && (line[j + 1] == u')' || line[j + 1] == u'\\'))
            ++j;
    }
    return {line.size(), true};
}

bool isLink(QStringView token)
{
    static const QRegularExpression link(QStringLiteral(
        R"(^(?:[A-Za-z][A-Za-z0-9+.\-]*://|www\.|mailto:|file:)|^[^@\s]+@[^@\s]+\.[^@\s]+$)"),
        QRegularExpression::CaseInsensitiveOption);
    return link.match(token).hasMatch();
}

// Opening brackets and quotes a link may stand in.
bool isLeadingPunctuation(QChar c)
{
    return QStringView(u"(<[{\"'\u201c\u2018").contains(c);
}

} // namespace

QList<TextCheckRange> tagsAndLinks(QStringView line)
{
    QList<TextCheckRange> found;
    qsizetype i = 0;
    while (i < line.size()) {
        if (isSpace(line[i])) {
            ++i;
            continue;
        }
        // A token: the characters up to the next space. A tag may hold spaces in its value.
        if (line[i] == u'@') {
            const TagEnd tag = readTag(line, i);
            if (tag.end > i) {
                found.append({i, tag.end - i});
                i = tag.end;
                continue;
            }
        }
        qsizetype end = i;
        while (end < line.size() && !isSpace(line[end]))
            ++end;
        qsizetype start = i;
        while (start < end && isLeadingPunctuation(line[start]))
            ++start;
        if (isLink(line.sliced(start, end - start)))
            found.append({start, end - start});
        i = end;
    }
    return found;
}

bool endsInsideTagOrLink(QStringView text)
{
    // A tag whose value is still open runs to the line's end, as does a tag name or a link
    // being typed.
    const QStringView line = text.sliced(lineStart(text, text.size()));
    const QList<TextCheckRange> found = tagsAndLinks(line);
    return !found.isEmpty() && found.back().end() == line.size();
}

} // namespace TextScan
