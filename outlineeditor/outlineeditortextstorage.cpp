#include "outlineeditor/outlineeditortextstorage.h"

#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/scriptgeometry.h"
#include "vetch/vetchscriptcontext.h"

OutlineEditorTextStorage::OutlineEditorTextStorage()
{
    // The outline's lines end at "\n" alone; any other line end is a character of its item.
    setParagraphSeparators(ParagraphSeparators::LineFeed);
    m_processingObservation = connect(this, &TextStorage::didProcessEditing, this, &OutlineEditorTextStorage::didProcessEditing);
}

OutlineEditorTextStorage::~OutlineEditorTextStorage() = default;

void OutlineEditorTextStorage::cleanUp()
{
    disconnect(m_processingObservation);
}

bool OutlineEditorTextStorage::isUpdatingFromJS() const
{
    if (m_scriptUpdateDepth > 0)
        return true;
    const std::shared_ptr<OutlineEditor> editor = outlineEditor();
    if (!editor || editor->jsOutlineEditor().isAbsent())
        return true;
    const ScriptValue updating = editor->jsOutlineEditor().property(OutlineEditor::ScriptMember::isUpdatingNativeBuffer);
    return updating.isAbsent() || updating.toBool();
}

void OutlineEditorTextStorage::replaceCharacters(TextRange range, const QString& text)
{
    range = checkedRange(range, "replaceCharacters");
    // The editor owns this storage: held for the whole edit, it outlives the script call even
    // when a holder lets go of it meanwhile, so the batch below still closes on a live storage.
    const std::shared_ptr<OutlineEditor> editor = outlineEditor();
    const bool fromScript = isUpdatingFromJS();
    // The text ends with a line break, always: a native edit reaching the end keeps it.
    const QString stored = !fromScript && range.end() == length() ? text + QLatin1Char('\n') : text;
    const qsizetype changeInLength = stored.size() - range.length;

    invalidateItemsInRange(range);
    beginEditing();
    backingStorage().replaceCharacters(range, stored);
    edited(EditedCharacters, range, changeInLength);
    if (!fromScript) {
        ++m_isUpdatingNativeCount;
        if (editor) {
            VetchScriptContext& context = editor->scriptContext();
            editor->jsOutlineEditor().invoke(OutlineEditor::ScriptMember::replaceRangeWithString,
                                             {context.number(double(range.location)), context.number(double(range.length)),
                                              context.string(text), context.boolean(true)});
        }
        --m_isUpdatingNativeCount;
    }
    endEditing();
}

void OutlineEditorTextStorage::setAttributes(const TextAttributes& attributes, TextRange range)
{
    range = checkedRange(range, "setAttributes");
    backingStorage().setAttributes(attributes, range);
    edited(EditedAttributes, range, 0);
}

void OutlineEditorTextStorage::addAttributes(const TextAttributes& attributes, TextRange range)
{
    range = checkedRange(range, "addAttributes");
    backingStorage().addAttributes(attributes, range);
    edited(EditedAttributes, range, 0);
}

void OutlineEditorTextStorage::beginEditing()
{
    ++m_isEditingCount;
    NSTextStorageBase::beginEditing();
    backingStorage().beginEditing();
}

void OutlineEditorTextStorage::endEditing()
{
    if (m_isEditingCount == 0) {
        qCWarning(lcOutlineEditor, "OutlineEditorTextStorage::endEditing without beginEditing");
        return;
    }
    --m_isEditingCount;
    backingStorage().endEditing();
    NSTextStorageBase::endEditing();
}

void OutlineEditorTextStorage::invalidateAttributesInRange(TextRange range)
{
    backingStorage().invalidateAttributesInRange(paragraphRange(range));
}

void OutlineEditorTextStorage::ensureAttributesAreFixedInRange(TextRange range)
{
    backingStorage().ensureAttributesAreFixedInRange(range);
}

bool OutlineEditorTextStorage::fixesAttributesLazily() const
{
    return backingStorage().fixesAttributesLazily();
}

void OutlineEditorTextStorage::removeCachedStorageItemAtParagraph(qsizetype location)
{
    if (m_idsToStorageItems.isEmpty() || location < 0 || location >= length())
        return;
    const QVariant id = backingStorage().attributeAt(TextAttribute::StorageItemID, location);
    if (id.typeId() == QMetaType::QString)
        m_idsToStorageItems.remove(id.toString());
}

void OutlineEditorTextStorage::invalidateItemsInRange(TextRange range)
{
    if (m_idsToStorageItems.isEmpty())
        return;
    // By attribute runs, not paragraph by paragraph: the lines never filled since their last
    // reset share one run, so a range of many lines costs the few that hold a record.
    const TextRange paragraphs = paragraphRange(range);
    backingStorage().enumerateAttribute(TextAttribute::StorageItemID, paragraphs, [this](const QVariant& id, TextRange, bool& stop) {
        if (id.typeId() == QMetaType::QString)
            m_idsToStorageItems.remove(id.toString());
        stop = m_idsToStorageItems.isEmpty();
    });
}

void OutlineEditorTextStorage::resetParagraphs(TextRange paragraphRange)
{
    QList<TextRange> resets;
    if (m_outlineEditorComputedStyle) {
        resets.append(paragraphRange);
    } else {
        // Without a base style paragraphs keep their attributes; only a failed fill is undone,
        // so that the next read tries again.
        enumerateParagraphRanges(paragraphRange, [&](TextRange paragraph, bool&) {
            if (!paragraph.isEmpty() && isFilledWithoutRecord(paragraph.location))
                resets.append(paragraph);
        });
    }
    if (resets.isEmpty())
        return;
    const TextAttributes base = m_outlineEditorComputedStyle ? m_outlineEditorComputedStyle->inheritedAttributedStringValues()
                                                             : TextAttributes();
    beginEditing();
    for (const TextRange range : resets)
        setAttributes(base, range);
    endEditing();
}

void OutlineEditorTextStorage::invalidateRange(TextRange range)
{
    if (range.length <= 0 || range.location < 0 || range.isNotFound())
        return;
    const TextRange paragraphs = paragraphRange(range);
    invalidateItemsInRange(paragraphs);
    resetParagraphs(paragraphs);
}

void OutlineEditorTextStorage::didProcessEditing(int editedMask, TextRange editedRange, qsizetype changeInLength)
{
    if (!(editedMask & EditedCharacters))
        return;
    // The paragraphs of each stretch whose characters changed, not all those between them: a
    // batch that changed lines here and there keeps the styles of the lines it did not touch.
    beginEditing();
    for (const EditedStretch& stretch : stretchesOf(editedMask, editedRange, changeInLength)) {
        if (!(stretch.mask & EditedCharacters))
            continue;
        TextRange range = stretch.range;
        // An edit ending at a line break reaches the paragraph after it too.
        if (range.end() < length())
            range.length += 1;
        const TextRange paragraphs = paragraphRange(range);
        invalidateItemsInRange(paragraphs);
        resetParagraphs(paragraphs);
    }
    endEditing();
}
