#include "outlineeditor/nstextstoragebase.h"

NSTextStorageBase::NSTextStorageBase(QObject* parent)
    : TextStorage(parent), m_backingStorage(std::make_unique<TextStorage>())
{
}

NSTextStorageBase::~NSTextStorageBase() = default;

const TextBuffer& NSTextStorageBase::characters() const
{
    return m_backingStorage->characters();
}

TextAttributes NSTextStorageBase::attributesAt(qsizetype index, TextRange* effectiveRange) const
{
    TextRange run;
    const TextAttributes attributes = m_backingStorage->attributesAt(index, &run);
    if (attributes.contains(TextAttribute::StorageItemID) || run.isEmpty()) {
        if (effectiveRange)
            *effectiveRange = run;
        return attributes;
    }
    TextRange fill = run;
    if (m_fillWindow > 0) {
        const qsizetype at = std::clamp<qsizetype>(index, run.location, run.end() - 1);
        fill = run.intersection(TextRange::fromBounds(std::max<qsizetype>(at - m_fillWindow, 0), at + m_fillWindow));
    }
    // Filling is the lazy completion of what a read answers; the storage's content does not
    // change for the reader, so a const read may do it.
    const_cast<NSTextStorageBase*>(this)->fillBackingStoreAttributesInRange(fill);
    return m_backingStorage->attributesAt(index, effectiveRange);
}

void NSTextStorageBase::fillBackingStoreAttributesInRange(TextRange) { }
