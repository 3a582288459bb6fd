#include "platform/text/textstorage.h"

#include <utility>

TextStorage::TextStorage(QObject* parent) : QObject(parent) { }

TextStorage::TextStorage(const QString& text, const TextAttributes& attributes, QObject* parent)
    : QObject(parent), AttributedString(text, attributes)
{
}

TextStorage::~TextStorage()
{
    const QList<TextStorageObserver*> observers = std::exchange(m_observers, {});
    for (TextStorageObserver* observer : observers)
        observer->textStorageWillBeDestroyed(this);
}

void TextStorage::replaceCharacters(TextRange range, const QString& text)
{
    range = checkedRange(range, "replaceCharacters");
    AttributedString::replaceCharacters(range, text);
    edited(EditedCharacters, range, text.size() - range.length);
}

void TextStorage::setAttributes(const TextAttributes& attributes, TextRange range)
{
    range = checkedRange(range, "setAttributes");
    AttributedString::setAttributes(attributes, range);
    edited(EditedAttributes, range, 0);
}

void TextStorage::setParagraphSeparators(ParagraphSeparators separators)
{
    if (separators == paragraphSeparators())
        return;
    AttributedString::setParagraphSeparators(separators);
    if (length() > 0)
        edited(EditedCharacters, TextRange(0, length()), 0);
}

void TextStorage::beginEditing()
{
    AttributedString::beginEditing();
}

void TextStorage::endEditing()
{
    if (editingDepth() == 0) {
        qCWarning(lcText, "TextStorage::endEditing without beginEditing");
        return;
    }
    AttributedString::endEditing();
    if (editingDepth() == 0 && m_editedMask != 0)
        processEditing();
}

void TextStorage::edited(int mask, TextRange range, qsizetype changeInLength)
{
    if (m_editedMask == 0) {
        // The record of stretches is empty here (processEditing took it); it may hold room
        // made for this batch (reservePendingEdits).
        m_editedRange = range;
        m_changeInLength = 0;
        m_pendingLength = length() - changeInLength;
    } else {
        // Both ranges are in the coordinates before this edit; their union still covers both
        // after the change in length is added.
        m_editedRange = m_editedRange.united(range);
    }
    m_editedMask |= mask;
    m_editedRange.length += changeInLength;
    m_changeInLength += changeInLength;
    notePendingStretch(mask, range, changeInLength);
    if (editingDepth() == 0)
        processEditing();
}

void TextStorage::reservePendingEdits(qsizetype count)
{
    m_pending.reserve(count);
}

void TextStorage::movePendingGap(qsizetype index)
{
    const qsizetype length = m_pendingLength;
    m_pending.moveGap(index, [length](PendingStretch& s) {
        s.start = length - s.start;
        s.end = length - s.end;
    });
}

void TextStorage::notePendingStretch(int mask, TextRange range, qsizetype changeInLength)
{
    const qsizetype length = m_pendingLength;
    range = range.clamped(length);
    const qsizetype gap = m_pending.gapPosition();
    const auto position = [&](qsizetype i, qsizetype PendingStretch::*bound) {
        const qsizetype p = m_pending[i].*bound;
        return i < gap ? p : length - p;
    };
    // The first stretch that ends at or after the edit's start; it and the ones after it that
    // start at or before the edit's end join the edit.
    const qsizetype low = partitionFrom(m_pending.size(), gap, [&](qsizetype i) { return position(i, &PendingStretch::end) < range.location; });
    movePendingGap(low);
    PendingStretch joined{range.location, range.end(), changeInLength, mask};
    qsizetype count = 0;
    for (qsizetype i = low; i < m_pending.size(); ++i, ++count) {
        const PendingStretch& s = m_pending[i]; // after the gap: distances from the end
        if (length - s.start > range.end())
            break;
        joined.start = std::min(joined.start, length - s.start);
        joined.end = std::max(joined.end, length - s.end);
        joined.changeInLength += s.changeInLength;
        joined.mask |= s.mask;
    }
    m_pending.eraseAtGap(count);
    // The edit is made at the gap: the stretches after it keep their distances from the end.
    joined.end += changeInLength;
    m_pendingLength = length + changeInLength;
    m_pending.insertAtGap(joined);
}

std::vector<EditedStretch> TextStorage::stretchesOf(int mask, TextRange range, qsizetype changeInLength) const
{
    if (!m_stretches.empty() && m_stretches.front().range.location == range.location
        && m_stretches.back().range.end() == range.end())
        return m_stretches;
    return {EditedStretch{mask, range, changeInLength}};
}

std::vector<EditedStretch> TextStorage::takePendingStretches()
{
    movePendingGap(m_pending.size());
    std::vector<EditedStretch> stretches;
    stretches.reserve(size_t(m_pending.size()));
    const qsizetype n = length();
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        const PendingStretch& s = m_pending[i];
        stretches.push_back({s.mask, TextRange::fromBounds(s.start, s.end).clamped(n), s.changeInLength});
    }
    m_pending.clear();
    return stretches;
}

void TextStorage::processEditing()
{
    if (m_processing)
        return; // the running loop picks the new edit up once every handler has run
    m_processing = true;
    while (m_editedMask != 0 && editingDepth() == 0) {
        const int mask = m_editedMask;
        const TextRange range = m_editedRange.clamped(length());
        const qsizetype delta = m_changeInLength;
        m_stretches = takePendingStretches();
        m_editedMask = 0;
        m_editedRange = TextRange();
        m_changeInLength = 0;
        // An observer may remove another one while it is told: that one is not told.
        const QList<TextStorageObserver*> observers = m_observers;
        for (TextStorageObserver* observer : observers)
            if (m_observers.contains(observer))
                observer->textStorageDidProcessEditing(this, mask, range, delta);
        emit didProcessEditing(mask, range, delta);
    }
    m_stretches = {};
    m_processing = false;
}

void TextStorage::addObserver(TextStorageObserver* observer)
{
    if (observer && !m_observers.contains(observer))
        m_observers.append(observer);
}

void TextStorage::removeObserver(TextStorageObserver* observer)
{
    m_observers.removeAll(observer);
}

void TextStorage::cleanUp(QObject* observer)
{
    if (observer)
        disconnect(this, nullptr, observer, nullptr);
}
