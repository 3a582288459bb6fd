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
        m_editedRange = range;
        m_changeInLength = 0;
    } else {
        // Both ranges are in the coordinates before this edit; their union still covers both
        // after the change in length is added.
        m_editedRange = m_editedRange.united(range);
    }
    m_editedMask |= mask;
    m_editedRange.length += changeInLength;
    m_changeInLength += changeInLength;
    if (editingDepth() == 0)
        processEditing();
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
