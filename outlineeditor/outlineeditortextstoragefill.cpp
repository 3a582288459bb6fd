// The style-record half of OutlineEditorTextStorage: the records cache, the lazy filling of
// unfilled paragraphs, and the lookups from an index or an id to a record.
//
// A fill asks the script editor at most twice for a whole run of unfilled paragraphs: once for
// their ids, once for the records not yet cached. It writes to the backing store only, inside
// the backing store's own batch, so it reports no edit and starts no processing.
//
// A fill that fails (the ids do not pair with the paragraphs, or a record is missing) logs once
// and marks the paragraphs it could not style filled with the base style and the empty id, so
// that later reads ask the script nothing more; the next edit of such a paragraph resets it and
// the read after that tries again.
#include "outlineeditor/outlineeditortextstorage.h"

#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/scriptgeometry.h"
#include "outlineeditor/storageitemrecords.h"
#include "outlineeditor/textstorageperformance.h"
#include "vetch/vetchscriptcontext.h"

#include <QSet>

QStringList OutlineEditorTextStorage::itemIDsInRange(TextRange range) const
{
    const std::shared_ptr<OutlineEditor> editor = outlineEditor();
    if (!editor || editor->jsOutlineEditor().isAbsent())
        return {};
    VetchScriptContext& context = editor->scriptContext();
    const ScriptValue answer = editor->jsOutlineEditor().invoke(
        OutlineEditor::ScriptMember::getItemIDsInRange, {context.number(double(range.location)), context.number(double(range.length))});
    QStringList ids;
    for (const QJsonValue& id : ScriptGeometry::arrayFromScript(answer))
        ids.append(id.isString() ? id.toString() : QString());
    return ids;
}

void OutlineEditorTextStorage::fillStorageItemCache(const QStringList& ids)
{
    QStringList missing;
    QSet<QString> seen;
    for (const QString& id : ids) {
        if (!id.isEmpty() && !m_idsToStorageItems.contains(id) && !seen.contains(id)) {
            seen.insert(id);
            missing.append(id);
        }
    }
    const std::shared_ptr<OutlineEditor> editor = outlineEditor();
    if (missing.isEmpty() || !editor || editor->jsOutlineEditor().isAbsent())
        return;
    VetchScriptContext& context = editor->scriptContext();
    QList<ScriptValue> jsIDs;
    jsIDs.reserve(missing.size());
    for (const QString& id : missing)
        jsIDs.append(context.string(id));
    const ScriptValue answer =
        editor->jsOutlineEditor().invoke(OutlineEditor::ScriptMember::getComputedStyleMetadataForItemIDs, {context.array(jsIDs)});
    bool isArray = false;
    const QJsonArray values = ScriptGeometry::arrayFromScript(answer, &isArray);
    if (!isArray)
        qCWarning(lcOutlineEditor, "style records: the script answered no array");
    for (OutlineEditorTextStorageItem& record : StorageItemRecords::read(values, m_outlineEditor))
        if (!m_idsToStorageItems.contains(record.id))
            m_idsToStorageItems.insert(record.id, std::move(record));
}

QList<OutlineEditorTextStorageItem> OutlineEditorTextStorage::storageItemsInRange(TextRange range)
{
    const QStringList ids = itemIDsInRange(range);
    fillStorageItemCache(ids);
    QList<OutlineEditorTextStorageItem> records;
    records.reserve(ids.size());
    for (const QString& id : ids) {
        const auto found = m_idsToStorageItems.constFind(id);
        if (found != m_idsToStorageItems.constEnd())
            records.append(*found);
    }
    return records;
}

std::optional<OutlineEditorTextStorageItem> OutlineEditorTextStorage::storageItemForID(const QString& id)
{
    if (id.isEmpty()) // a paragraph whose fill failed
        return std::nullopt;
    auto found = m_idsToStorageItems.constFind(id);
    if (found == m_idsToStorageItems.constEnd()) {
        fillStorageItemCache({id});
        found = m_idsToStorageItems.constFind(id);
        if (found == m_idsToStorageItems.constEnd())
            return std::nullopt;
    }
    return *found;
}

std::optional<OutlineEditorTextStorageItem> OutlineEditorTextStorage::storageItemAt(qsizetype index, TextRange* effectiveRange)
{
    if (index < 0 || index >= length()) {
        if (effectiveRange)
            *effectiveRange = TextRange(std::clamp<qsizetype>(index, 0, length()), 0);
        return std::nullopt;
    }
    const QVariant id = attributesAt(index, effectiveRange).value(TextAttribute::StorageItemID);
    if (id.typeId() != QMetaType::QString)
        return std::nullopt;
    return storageItemForID(id.toString());
}

void OutlineEditorTextStorage::fillBackingStoreAttributesInRange(TextRange run)
{
    QList<TextRange> paragraphs;
    enumerateParagraphRanges(run, [&paragraphs](TextRange paragraph, bool&) {
        if (!paragraph.isEmpty())
            paragraphs.append(paragraph);
    });
    if (paragraphs.isEmpty())
        return;
    // Without a script editor there is nobody to ask (yet): the paragraphs stay unfilled.
    const std::shared_ptr<OutlineEditor> editor = outlineEditor();
    if (!editor || editor->jsOutlineEditor().isAbsent())
        return;
    const TextRange span = TextRange::fromBounds(paragraphs.first().location, paragraphs.last().end());
    const QStringList ids = itemIDsInRange(span);
    TextStorage& backing = backingStorage();
    if (ids.size() != paragraphs.size()) {
        // Pairing by position would give paragraphs other items' styles.
        qCWarning(lcOutlineEditor, "fill: %lld ids for %lld paragraphs; they keep the base style", qlonglong(ids.size()),
                  qlonglong(paragraphs.size()));
        backing.beginEditing();
        for (const TextRange paragraph : paragraphs)
            markFilledWithoutRecord(paragraph);
        backing.endEditing();
        return;
    }
    fillStorageItemCache(ids);

    QStringList missing;
    backing.beginEditing();
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        const auto record = m_idsToStorageItems.constFind(ids.at(i));
        if (record != m_idsToStorageItems.constEnd()) {
            record->addAttributes(backing, paragraphs.at(i));
        } else {
            missing.append(ids.at(i));
            markFilledWithoutRecord(paragraphs.at(i));
        }
    }
    backing.endEditing();
    if (!missing.isEmpty())
        qCWarning(lcOutlineEditor, "fill: no style record for the items \"%s\"; they keep the base style",
                  qPrintable(missing.join(QStringLiteral("\", \""))));
}

void OutlineEditorTextStorage::markFilledWithoutRecord(TextRange paragraph)
{
    TextAttributes attributes = m_outlineEditorComputedStyle ? m_outlineEditorComputedStyle->inheritedAttributedStringValues()
                                                             : TextAttributes();
    attributes.insert(TextAttribute::StorageItemID, QString());
    Performance::noConversionAddAttributes(backingStorage(), attributes, paragraph);
}

bool OutlineEditorTextStorage::isFilledWithoutRecord(qsizetype location) const
{
    const QVariant id = backingStorage().attributeAt(TextAttribute::StorageItemID, location);
    return id.typeId() == QMetaType::QString && id.toString().isEmpty();
}
