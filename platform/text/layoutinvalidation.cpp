// The layout manager's invalidation: what a processed edit of the storage, a changed container
// or a request drops from the paragraph map and the layout cache. An edit redoes the paragraphs
// of its stretches only, so a batch that changed lines all over a long text costs those lines.
#include "platform/text/layoutmanager.h"

#include "platform/text/textcontainer.h"
#include "platform/text/textstorage.h"

#include <algorithm>

namespace {

// How many scattered parts of one edit are redone one by one (see applyEdit).
constexpr size_t ManyParts = 2048;
// Past this many parts, an edit whose parts together redo most of the text makes a fresh map.
constexpr size_t FewParts = 16;

} // namespace

void LayoutManager::invalidateAll()
{
    m_map.markAllUnmeasured([](quint64) { });
    m_cache.clear();
    emit layoutChanged();
    emit displayInvalidated(QRectF());
}

void LayoutManager::textContainerChangedGeometry(TextContainer*)
{
    invalidateAll();
}

void LayoutManager::invalidateGlyphsForCharacterRange(TextRange range, qsizetype, TextRange* actual)
{
    invalidateLayoutForCharacterRange(range, actual);
}

void LayoutManager::invalidateLayoutForCharacterRange(TextRange range, TextRange* actual)
{
    if (m_map.isEmpty())
        return;
    const TextRange invalidated = invalidateLayout(range);
    emit displayInvalidated(QRectF());
    if (actual)
        *actual = invalidated;
}

TextRange LayoutManager::invalidateLayout(TextRange range)
{
    if (m_map.isEmpty())
        return TextRange();
    range = range.clamped(m_map.length());
    ParagraphMap::Cursor c = m_map.findCharacter(range.location);
    const qsizetype start = c.start;
    qsizetype end = start;
    while (c.isValid()) {
        const ParagraphMap::Entry& e = m_map.at(c);
        if (!e.gap) {
            m_cache.remove(e.id);
            m_map.setHeight(c, e.height, false);
        }
        end = c.start + e.length;
        if (end >= range.end())
            break;
        c = m_map.next(c);
    }
    return TextRange::fromBounds(start, end);
}

void LayoutManager::invalidateDisplayForGlyphRange(TextRange range)
{
    if (m_map.isEmpty() || (m_storage && m_storage->isEditing())) {
        emit displayInvalidated(QRectF());
        return;
    }
    range = range.clamped(m_map.length());
    const ParagraphMap::Cursor first = m_map.findCharacter(range.location);
    ParagraphMap::Cursor last = m_map.findCharacter(std::max<qsizetype>(range.end() - 1, range.location));
    const qreal width = firstTextContainer() ? firstTextContainer()->size().width() : TextContainer::Unlimited;
    emit displayInvalidated(QRectF(0, first.top, width, last.top + m_map.at(last).height - first.top));
}

void LayoutManager::textStorageEdited(int editedMask, TextRange range, qsizetype changeInLength)
{
    // A batch that changed lines all over the text redoes those lines, not everything between.
    if (m_storage)
        applyEdit(m_storage->stretchesOf(editedMask, range, changeInLength), changeInLength);
    else
        applyEdit({EditedStretch{editedMask, range, changeInLength}}, changeInLength);
    emit layoutChanged();
    emit displayInvalidated(QRectF());
}

void LayoutManager::applyEdit(const std::vector<EditedStretch>& stretches, qsizetype changeInLength)
{
    const qsizetype length = m_storage ? m_storage->length() : 0;
    const bool characters = std::any_of(stretches.begin(), stretches.end(),
                                        [](const EditedStretch& s) { return s.mask & TextStorage::EditedCharacters; });
    if (characters && (length == 0 || m_map.isEmpty() || m_map.length() != length - changeInLength)) {
        rebuildMap();
        return;
    }
    // Past a few thousand scattered stretches (a filter that shows or hides lines all over a
    // long text) redoing each costs more than a fresh map, which measures only what is shown
    // next; marks drawn over the text need the parts below to follow the edits.
    if (characters && stretches.size() > ManyParts && m_temporaryAttributes.isEmpty()) {
        rebuildMap();
        return;
    }
    // Each stretch as the part of the map it redoes: the paragraphs a character edit touches
    // (reaching one character past it, so that an edit ending at a line break also covers the
    // paragraph after it), or the range whose layout an attribute edit invalidates. Parts that
    // meet are redone as one, in text order: the map before a part is then already in the
    // coordinates after the edit.
    struct Part {
        TextRange range;
        qsizetype changeInLength = 0;
        bool characters = false;
    };
    const auto paragraphsReached = [&](TextRange range) {
        range = range.clamped(length);
        return m_storage->paragraphRange(TextRange(range.location, std::min(range.length + 1, length - range.location)));
    };
    std::vector<Part> parts;
    for (const EditedStretch& stretch : stretches) {
        Part part{stretch.range.clamped(length), stretch.changeInLength, bool(stretch.mask & TextStorage::EditedCharacters)};
        if (part.characters)
            part.range = paragraphsReached(part.range);
        if (!parts.empty() && part.range.location <= parts.back().range.end()) {
            Part& last = parts.back();
            last.range = last.range.united(part.range);
            last.changeInLength += part.changeInLength;
            last.characters = last.characters || part.characters;
            if (last.characters)
                last.range = m_storage->paragraphRange(last.range);
        } else {
            parts.push_back(part);
        }
    }
    // A fresh map also for parts that together redo most of the text (a command over every
    // line, whose lines lie apart by a few it left as they were): each of their paragraphs is
    // estimated again either way, and each part would cost a walk of the map. (Only with marks
    // over the text can more than ManyParts get here: see above.)
    qsizetype redone = 0;
    for (const Part& part : parts)
        if (part.characters)
            redone += part.range.length;
    if (characters && (parts.size() > ManyParts || (parts.size() > FewParts && redone >= length / 2))) {
        for (const Part& part : parts)
            if (part.characters)
                m_temporaryAttributes.applyCharacterEdit(part.range, part.changeInLength);
        rebuildMap();
        return;
    }
    bool invalidated = false;
    for (const Part& part : parts) {
        if (part.characters) {
            // Marks such as misspellings go with the paragraphs an edit redoes; the rest shift.
            if (!m_temporaryAttributes.isEmpty())
                m_temporaryAttributes.applyCharacterEdit(part.range, part.changeInLength);
            applyParagraphEdit(part.range, part.changeInLength);
        } else {
            invalidateLayout(part.range);
            invalidated = true;
        }
    }
    // A map that lost step (the text's paragraphs disagreed with it around an edit) is made again.
    if (characters && m_map.length() != length)
        rebuildMap();
    if (invalidated)
        emit displayInvalidated(QRectF());
}

void LayoutManager::applyParagraphEdit(TextRange span, qsizetype delta)
{
    qsizetype oldStart = span.location;
    qsizetype oldEnd = span.end() - delta;

    ParagraphMap::Cursor c = m_map.findCharacter(oldStart);
    if (c.start < oldStart) {
        const ParagraphMap::Entry e = m_map.at(c);
        if (oldStart >= c.start + e.length) {
            c = ParagraphMap::Cursor(); // appending after the last entry
        } else if (e.gap) {
            // Split the gap at the span's start (a paragraph boundary).
            ParagraphMap::Entry head = e, tail = e;
            head.length = oldStart - c.start;
            tail.length = e.length - head.length;
            head.height = e.height * qreal(head.length) / qreal(e.length);
            tail.height = e.height - head.height;
            c = m_map.next(m_map.replace(c, 1, {head, tail}));
        } else {
            oldStart = c.start;
        }
    }
    // Entries from c that lie in [oldStart, oldEnd); a gap reaching past oldEnd keeps its tail.
    int count = 0;
    std::vector<ParagraphMap::Entry> tail;
    for (ParagraphMap::Cursor k = c; k.isValid() && k.start < oldEnd; k = m_map.next(k)) {
        const ParagraphMap::Entry& e = m_map.at(k);
        ++count;
        if (!e.gap)
            m_cache.remove(e.id);
        const qsizetype end = k.start + e.length;
        if (end > oldEnd) {
            if (e.gap) {
                ParagraphMap::Entry rest = e;
                rest.length = end - oldEnd;
                rest.height = e.height * qreal(rest.length) / qreal(e.length);
                tail.push_back(rest);
            } else {
                oldEnd = end;
            }
            break;
        }
    }
    std::vector<ParagraphMap::Entry> entries = scanParagraphs(TextRange::fromBounds(oldStart, oldEnd + delta));
    entries.insert(entries.end(), tail.begin(), tail.end());
    m_map.replace(c, count, entries);
}
