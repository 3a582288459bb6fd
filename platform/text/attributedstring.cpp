/*
 * Stores characters in a TextBuffer and attributes in AttributeRuns, which every edit keeps at the
 * same length. Out-of-range arguments pass through checkedRange() or checkedIndex() first.
 * Attribute reads and enumerations are built on attributesAt(), and attribute changes on
 * setAttributes(). Paragraph questions walk the characters with nextSeparator(), paragraphStart()
 * and separatorEnd(), which follow the chosen separator set.
 */
#include "platform/text/attributedstring.h"

Q_LOGGING_CATEGORY(lcText, "quillet.text")

AttributedString::AttributedString(const QString& text, const TextAttributes& attributes)
    : m_characters(text)
{
    // One run covering the whole text, made by replacing the empty start of the still-empty runs.
    m_runs.replace(TextRange(0, 0), text.size(), attributes);
}

TextRange AttributedString::checkedRange(TextRange range, const char* operation) const
{
    const TextRange c = range.clamped(length());
    // A warning is logged only when clamping changed the range; the clamped range is used either
    // way.
    if (!(c == range))
        qCWarning(lcText, "%s: range {%lld, %lld} outside text of length %lld", operation,
                  qlonglong(range.location), qlonglong(range.length), qlonglong(length()));
    return c;
}

qsizetype AttributedString::checkedIndex(qsizetype index, const char* operation) const
{
    if (index >= 0 && index < length())
        return index;
    qCWarning(lcText, "%s: index %lld outside text of length %lld", operation, qlonglong(index),
              qlonglong(length()));
    // Out-of-range indices go to the nearest character: with length 5, index 9 gives 4 and -3
    // gives 0.
    return std::clamp<qsizetype>(index, 0, std::max<qsizetype>(length() - 1, 0));
}

void AttributedString::endEditing()
{
    if (m_editingDepth == 0) {
        // An unmatched end is ignored, so the depth never goes below zero.
        qCWarning(lcText, "endEditing without beginEditing");
        return;
    }
    --m_editingDepth;
}

TextAttributes AttributedString::attributesAt(qsizetype index, TextRange* effectiveRange) const
{
    // An empty text has no run to read, so the answer is an empty dictionary over an empty range.
    if (length() == 0) {
        if (effectiveRange)
            *effectiveRange = TextRange(0, 0);
        return {};
    }
    return m_runs.at(checkedIndex(index, "attributesAt"), effectiveRange);
}

void AttributedString::replaceCharacters(TextRange range, const QString& text)
{
    range = checkedRange(range, "replaceCharacters");
    TextAttributes inherited;
    if (!text.isEmpty() && m_characters.size() > 0) {
        // Examples: replacing {3, 2} inherits from 3, an insertion at 4 inherits from 3, and an
        // insertion at 0 inherits from 0, the character after.
        const qsizetype from = range.length > 0 ? range.location
                                                : (range.location > 0 ? range.location - 1 : 0);
        inherited = m_runs.at(from);
    }
    // The inherited attributes are read before this replace, which can remove the character they
    // come from. The runs are then resized by the same range and count, so they match the
    // characters again.
    m_characters.replace(range.location, range.length, text);
    m_runs.replace(range, text.size(), inherited);
}

void AttributedString::setAttributes(const TextAttributes& attributes, TextRange range)
{
    range = checkedRange(range, "setAttributes");
    m_runs.set(range, attributes);
}

QChar AttributedString::characterAt(qsizetype index) const
{
    const TextBuffer& s = characters();
    if (index < 0 || index >= s.size()) {
        qCWarning(lcText, "characterAt: index %lld outside text of length %lld", qlonglong(index),
                  qlonglong(s.size()));
        return QChar();
    }
    return s.at(index);
}

QString AttributedString::substring(TextRange range) const
{
    range = checkedRange(range, "substring");
    return characters().mid(range.location, range.length);
}

qsizetype AttributedString::nextSeparator(const TextBuffer& s, qsizetype from, qsizetype to) const
{
    if (m_paragraphSeparators == ParagraphSeparators::LineFeed) {
        const qsizetype at = s.indexOf(u'\n', from, to);
        // When no \n lies in [from, to), the answer is `to`.
        return at < 0 ? to : at;
    }
    qsizetype found = to;
    // The buffer is scanned piece by piece; the lambda returns false at the first separator to end
    // the walk.
    s.forEachPiece(from, to, [&](QStringView piece, qsizetype offset) {
        for (qsizetype i = 0; i < piece.size(); ++i) {
            if (isParagraphSeparator(piece[i])) {
                found = offset + i;
                return false;
            }
        }
        return true;
    });
    return found;
}

qsizetype AttributedString::paragraphStart(const TextBuffer& s, qsizetype index) const
{
    // When no \n comes before `index`, the -1 becomes 0, the start of the text.
    if (m_paragraphSeparators == ParagraphSeparators::LineFeed)
        return s.lastIndexOf(u'\n', 0, index) + 1;
    while (index > 0 && !isParagraphSeparator(s.at(index - 1)))
        --index;
    return index;
}

qsizetype AttributedString::separatorEnd(const TextBuffer& s, qsizetype at) const
{
    // Only the Unicode set pairs \r with a following \n; under LineFeed, \r is an ordinary
    // character.
    const bool crlf = m_paragraphSeparators == ParagraphSeparators::Unicode && s.at(at) == u'\r'
        && at + 1 < s.size() && s.at(at + 1) == u'\n';
    return at + (crlf ? 2 : 1);
}

qsizetype AttributedString::separatorLengthBefore(qsizetype end) const
{
    const TextBuffer& s = characters();
    // Gives 0 at the start of the text, past its end, or when the character before `end` is not a
    // separator.
    if (end <= 0 || end > s.size() || !isParagraphSeparator(s.at(end - 1)))
        return 0;
    const bool crlf = m_paragraphSeparators == ParagraphSeparators::Unicode && s.at(end - 1) == u'\n' && end >= 2
        && s.at(end - 2) == u'\r';
    return crlf ? 2 : 1;
}

TextRange AttributedString::paragraphRange(TextRange range) const
{
    range = checkedRange(range, "paragraphRange");
    const TextBuffer& s = characters();
    const qsizetype n = s.size();
    qsizetype start = range.location;
    // A \n right after \r belongs to the \r's paragraph; stepping back keeps the pair whole.
    if (start > 0 && start < n && separatorLengthBefore(start + 1) == 2)
        --start;
    start = paragraphStart(s, start);
    // The search starts at the range's last character, or at its location when it is empty.
    // Example "ab\ncd" with {0, 2}: the search from 1 finds 2, separatorEnd gives 3, and the
    // result is {0, 3}.
    qsizetype end = nextSeparator(s, range.length > 0 ? range.end() - 1 : range.location, n);
    if (end < n)
        end = separatorEnd(s, end);
    // max keeps the bounds ordered, so the result is never a negative length.
    return TextRange::fromBounds(start, std::max(start, end));
}

void AttributedString::enumerateParagraphRanges(TextRange range,
                                                const std::function<void(TextRange, bool&)>& block) const
{
    const TextRange all = paragraphRange(range);
    const TextBuffer& s = characters();
    qsizetype i = all.location;
    bool stop = false;
    while (i < all.end() && !stop) {
        // Each paragraph runs to just past its separator; a last paragraph without one ends at
        // all.end().
        qsizetype e = nextSeparator(s, i, all.end());
        if (e < all.end())
            e = separatorEnd(s, e);
        block(TextRange::fromBounds(i, e), stop);
        i = e;
    }
}

QVariant AttributedString::attributeAt(const QString& name, qsizetype index, TextRange* effectiveRange) const
{
    return attributesAt(index, effectiveRange).value(name);
}

TextAttributes AttributedString::longestAttributesAt(qsizetype index, TextRange* longestRange,
                                                     TextRange rangeLimit) const
{
    rangeLimit = checkedRange(rangeLimit, "longestAttributesAt");
    TextRange r;
    const TextAttributes attrs = attributesAt(index, &r);
    if (longestRange) {
        TextRange next;
        // Grows the effective range over neighbouring runs with equal dictionaries, first backward
        // and then forward, without passing the limit. The final intersection trims the starting
        // run when it reaches outside the limit.
        while (r.location > rangeLimit.location && attributesAt(r.location - 1, &next) == attrs)
            r = r.united(next);
        while (r.end() < rangeLimit.end() && attributesAt(r.end(), &next) == attrs)
            r = r.united(next);
        *longestRange = r.intersection(rangeLimit);
    }
    return attrs;
}

QVariant AttributedString::longestAttributeAt(const QString& name, qsizetype index,
                                              TextRange* longestRange, TextRange rangeLimit) const
{
    rangeLimit = checkedRange(rangeLimit, "longestAttributeAt");
    TextRange r;
    const QVariant value = attributesAt(index, &r).value(name);
    if (longestRange) {
        TextRange next;
        // As in longestAttributesAt(), but only this attribute's value is compared, so runs that
        // differ in other attributes still join.
        while (r.location > rangeLimit.location
               && attributesAt(r.location - 1, &next).value(name) == value)
            r = r.united(next);
        while (r.end() < rangeLimit.end() && attributesAt(r.end(), &next).value(name) == value)
            r = r.united(next);
        *longestRange = r.intersection(rangeLimit);
    }
    return value;
}

void AttributedString::enumerateAttributes(
    TextRange range, const std::function<void(const TextAttributes&, TextRange, bool&)>& block) const
{
    range = checkedRange(range, "enumerateAttributes");
    bool stop = false;
    qsizetype i = range.location;
    while (i < range.end() && !stop) {
        TextRange r;
        const TextAttributes attrs = attributesAt(i, &r);
        const TextRange part = r.intersection(range);
        block(attrs, part, stop);
        // The i + 1 keeps the loop moving even if an effective range comes back empty.
        i = std::max(part.end(), i + 1);
    }
}

void AttributedString::enumerateAttribute(
    const QString& name, TextRange range,
    const std::function<void(const QVariant&, TextRange, bool&)>& block) const
{
    range = checkedRange(range, "enumerateAttribute");
    bool stop = false;
    qsizetype i = range.location;
    while (i < range.end() && !stop) {
        TextRange r;
        // Longest ranges join neighbouring runs with the same value, so each stretch of one value
        // reaches the block once.
        const QVariant value = longestAttributeAt(name, i, &r, range);
        block(value, r, stop);
        i = std::max(r.end(), i + 1);
    }
}

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range)
{
    range = checkedRange(range, "addAttributes");
    // Nothing to add ends the call early, before any editing group is opened.
    if (attributes.isEmpty() || range.isEmpty())
        return;
    beginEditing();
    qsizetype i = range.location;
    while (i < range.end()) {
        TextRange r;
        // Each run in the range keeps its own attributes; the new ones are added, and they replace
        // values under the same keys.
        TextAttributes merged = attributesAt(i, &r);
        for (auto it = attributes.begin(); it != attributes.end(); ++it)
            merged.insert(it.key(), it.value());
        const TextRange part = r.intersection(range);
        setAttributes(merged, part);
        i = std::max(part.end(), i + 1);
    }
    endEditing();
}

void AttributedString::addAttribute(const QString& name, const QVariant& value, TextRange range)
{
    addAttributes(TextAttributes{{name, value}}, range);
}

void AttributedString::removeAttribute(const QString& name, TextRange range)
{
    range = checkedRange(range, "removeAttribute");
    beginEditing();
    qsizetype i = range.location;
    while (i < range.end()) {
        TextRange r;
        TextAttributes attrs = attributesAt(i, &r);
        const TextRange part = r.intersection(range);
        // Only runs that held the attribute are rewritten.
        if (attrs.remove(name))
            setAttributes(attrs, part);
        i = std::max(part.end(), i + 1);
    }
    endEditing();
}

void AttributedString::replaceWithAttributedString(TextRange range, const AttributedString& text)
{
    range = checkedRange(range, "replaceWithAttributedString");
    beginEditing();
    // The characters go in first, taking inherited attributes. Each of the other text's runs is
    // then laid over them, shifted by range.location.
    replaceCharacters(range, text.substring(TextRange(0, text.length())));
    text.enumerateAttributes(TextRange(0, text.length()),
                             [&](const TextAttributes& attrs, TextRange r, bool&) {
                                 setAttributes(attrs, TextRange(range.location + r.location, r.length));
                             });
    endEditing();
}

AttributedString AttributedString::attributedSubstring(TextRange range) const
{
    range = checkedRange(range, "attributedSubstring");
    AttributedString result(substring(range));
    // The separator set is copied so paragraph questions on the result give the same answers. Runs
    // are shifted back by range.location: with range {5, 4}, a run {6, 2} lands at {1, 2}.
    result.m_paragraphSeparators = m_paragraphSeparators;
    enumerateAttributes(range, [&](const TextAttributes& attrs, TextRange r, bool&) {
        result.setAttributes(attrs, TextRange(r.location - range.location, r.length));
    });
    return result;
}
