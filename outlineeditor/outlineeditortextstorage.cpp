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
    // By the stored runs, not paragraph by paragraph: the lines never filled since their last
    // reset share one run, so a range of many lines costs the few that hold a record.
    const TextRange paragraphs = paragraphRange(range);
    const TextStorage& backing = backingStorage();
    for (qsizetype at = paragraphs.location; at < paragraphs.end() && !m_idsToStorageItems.isEmpty();) {
        TextRange run;
        const TextAttributes attributes = backing.attributesAt(at, &run);
        if (const auto id = attributes.constFind(TextAttribute::StorageItemID);
            id != attributes.constEnd() && id->typeId() == QMetaType::QString)
            m_idsToStorageItems.remove(id->toString());
        at = std::max(run.end(), at + 1);
    }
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
    for (const TextRange range : resets) {
        // Paragraphs inside one run of the base style (lines never filled) are reset already.
        if (range.isEmpty())
            continue;
        TextRange run;
        if (m_outlineEditorComputedStyle && backingStorage().attributesAt(range.location, &run) == base
            && run.end() >= range.end())
            continue;
        setAttributes(base, range);
    }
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

namespace {

// Puts replacement k's text in at `range` through put(range, text): its first part, `first`,
// over the range, and each part after it after the one before, in room reserved for all of
// them, never joined. A text in parts is a long stretch of lines (a document's first fill is
// one text of megabytes). Answers the characters put in.
template <typename Put>
qsizetype putInParts(AttributedString& backing, TextRange range, qsizetype length, QStringView first,
                     const std::function<QStringView(size_t)>& textOf, size_t k, Put put)
{
    if (first.size() < length)
        backing.reserveCharacters(length);
    put(range, first);
    qsizetype size = first.size();
    for (QStringView text; size < length && !(text = textOf(k)).isEmpty(); size += text.size())
        put(TextRange(range.location + size, 0), text);
    return size;
}

QString unowned(QStringView text)
{
    return QString::fromRawData(text.data(), text.size());
}

} // namespace

void OutlineEditorTextStorage::replaceCharactersFromScript(const std::vector<ScriptReplacement>& replacements,
                                                           const std::function<QStringView(size_t)>& textOf)
{
    // Each in the coordinates the ones before it left; in text order they are disjoint, and
    // their places in the text as it was are found by taking off what the ones before added.
    std::vector<TextRange> before;
    before.reserve(replacements.size());
    qsizetype added = 0;
    qsizetype previousEnd = 0;
    bool inOrder = replacements.size() >= m_batchedFrom && isUpdatingFromJS();
    for (size_t k = 0; inOrder && k < replacements.size(); ++k) {
        const ScriptReplacement& r = replacements[k];
        inOrder = r.range.location >= previousEnd;
        before.push_back(TextRange(r.range.location - added, r.range.length));
        previousEnd = r.range.location + r.length;
        added += r.length - r.range.length;
    }
    beginEditing();
    if (inOrder) {
        reservePendingEdits(qsizetype(replacements.size()));
        // The records of the paragraphs they touch go first, in one pass over the styled runs.
        invalidateItemsTouching(before, false);
        for (size_t k = 0; k < replacements.size(); ++k) {
            const TextRange range = replacements[k].range;
            const qsizetype size = putInParts(backingStorage(), range, replacements[k].length, textOf(k), textOf, k,
                                              [&](TextRange at, QStringView text) { backingStorage().replaceCharacters(at, unowned(text)); });
            edited(EditedCharacters, range, size - range.length);
        }
    } else {
        for (size_t k = 0; k < replacements.size(); ++k) {
            const TextRange range = replacements[k].range;
            const qsizetype length = replacements[k].length;
            QStringView text = textOf(k);
            // In parts while the script updates the storage; else the text is one native edit.
            if (text.size() >= length || isUpdatingFromJS()) {
                putInParts(backingStorage(), range, length, text, textOf, k,
                           [&](TextRange at, QStringView part) { replaceCharacters(at, unowned(part)); });
                continue;
            }
            QString joined;
            joined.reserve(length);
            joined += text;
            while (joined.size() < length && !(text = textOf(k)).isEmpty())
                joined += text;
            replaceCharacters(range, joined);
        }
    }
    endEditing();
}

void OutlineEditorTextStorage::invalidateItemsTouching(const std::vector<TextRange>& ranges, bool reset)
{
    if (ranges.empty() || (!reset && m_idsToStorageItems.isEmpty()))
        return;
    const TextAttributes plain = m_outlineEditorComputedStyle ? m_outlineEditorComputedStyle->inheritedAttributedStringValues()
                                                              : TextAttributes();
    // What paragraphRange() covers for a range: the paragraphs of its characters, or of its
    // location when it has none (at the text's end, taken as its last character: at most one
    // line more). So a range touches the paragraphs [from, to) when its first character is
    // before `to` and its last at or after `from`.
    const qsizetype last = std::max<qsizetype>(length() - 1, 0);
    const auto firstOf = [last](TextRange r) { return std::min(r.location, last); };
    const auto lastOf = [last](TextRange r) { return std::min(std::max(r.location, r.end() - 1), last); };
    const TextStorage& backing = backingStorage();
    const TextRange window = paragraphRange(TextRange::fromBounds(firstOf(ranges.front()), lastOf(ranges.back()) + 1).clamped(length()));
    TextRange lastReset(-1, 0);
    for (qsizetype at = window.location; at < window.end();) {
        TextRange run;
        const TextAttributes attributes = backing.attributesAt(at, &run);
        const qsizetype next = std::max(run.end(), at + 1);
        // Runs of the plain style hold no record and need no reset: lines never filled.
        if (attributes == plain || (!reset && !attributes.contains(TextAttribute::StorageItemID))) {
            at = next;
            continue;
        }
        const TextRange paragraphs = paragraphRange(TextRange::fromBounds(at, std::min(next, window.end())));
        auto k = std::partition_point(ranges.begin(), ranges.end(), [&](TextRange r) { return lastOf(r) < paragraphs.location; });
        qsizetype resumeAt = next;
        for (; k != ranges.end() && firstOf(*k) < paragraphs.end(); ++k) {
            if (!reset) {
                if (const auto id = attributes.constFind(TextAttribute::StorageItemID); id->typeId() == QMetaType::QString)
                    m_idsToStorageItems.remove(id->toString());
                break;
            }
            // The paragraphs of this range, as one stretch of the batch would reset them.
            const TextRange touched = paragraphRange(*k);
            if (touched == lastReset)
                continue;
            invalidateItemsInRange(touched);
            resetParagraphs(touched);
            lastReset = touched;
            resumeAt = std::max(resumeAt, touched.end());
        }
        at = resumeAt;
        if (!reset && m_idsToStorageItems.isEmpty())
            return;
    }
}

void OutlineEditorTextStorage::didProcessEditing(int editedMask, TextRange editedRange, qsizetype changeInLength)
{
    if (!(editedMask & EditedCharacters))
        return;
    // The paragraphs of each stretch whose characters changed, not all those between them: a
    // batch that changed lines here and there keeps the styles of the lines it did not touch.
    std::vector<TextRange> ranges;
    for (const EditedStretch& stretch : stretchesOf(editedMask, editedRange, changeInLength)) {
        if (!(stretch.mask & EditedCharacters))
            continue;
        TextRange range = stretch.range;
        // An edit ending at a line break reaches the paragraph after it too.
        if (range.end() < length())
            range.length += 1;
        ranges.push_back(range);
    }
    beginEditing();
    if (ranges.size() >= m_batchedFrom) {
        // Many stretches (a filter shown or cleared): only those whose paragraphs hold styled
        // runs need anything, and one pass over the runs finds them.
        invalidateItemsTouching(ranges, true);
    } else {
        for (const TextRange range : ranges) {
            const TextRange paragraphs = paragraphRange(range);
            invalidateItemsInRange(paragraphs);
            resetParagraphs(paragraphs);
        }
    }
    endEditing();
}
