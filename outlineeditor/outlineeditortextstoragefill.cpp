// The style-record half of OutlineEditorTextStorage: the records cache, the lazy filling of
// unfilled paragraphs, and the lookups from an index or an id to a record.
//
// A fill asks the script editor at most twice for a whole run of unfilled paragraphs: once for
// their ids, once for the records not yet cached. It writes to the backing store only, inside
// the backing store's own batch, so it reports no edit and starts no processing.
#include "outlineeditor/outlineeditortextstorage.h"

#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/scriptgeometry.h"
#include "outlineeditor/storageitemrecords.h"
#include "vetch/vetchscriptcontext.h"

#include <QSet>

QStringList OutlineEditorTextStorage::itemIDsInRange(TextRange range) const
{
    const std::shared_ptr<OutlineEditor> editor = outlineEditor();
    if (!editor || editor->jsOutlineEditor().isAbsent())
        return {};
    VetchScriptContext& context = editor->scriptContext();
    const ScriptValue answer = editor->jsOutlineEditor().invoke(
        QStringLiteral("getItemIDsInRange"), {context.number(double(range.location)), context.number(double(range.length))});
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
        editor->jsOutlineEditor().invoke(QStringLiteral("getComputedStyleMetadataForItemIDs"), {context.array(jsIDs)});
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
    const TextRange span = TextRange::fromBounds(paragraphs.first().location, paragraphs.last().end());
    const QStringList ids = itemIDsInRange(span);
    if (ids.size() != paragraphs.size()) {
        // Pairing by position would give paragraphs other items' styles; they stay unfilled.
        if (outlineEditor())
            qCWarning(lcOutlineEditor, "fill: %lld ids for %lld paragraphs; left unfilled", qlonglong(ids.size()),
                      qlonglong(paragraphs.size()));
        return;
    }
    fillStorageItemCache(ids);

    TextStorage& backing = backingStorage();
    backing.beginEditing();
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        const auto record = m_idsToStorageItems.constFind(ids.at(i));
        if (record == m_idsToStorageItems.constEnd()) {
            qCWarning(lcOutlineEditor, "fill: no style record for item \"%s\"", qPrintable(ids.at(i)));
            continue;
        }
        record->addAttributes(backing, paragraphs.at(i));
    }
    backing.endEditing();
}
