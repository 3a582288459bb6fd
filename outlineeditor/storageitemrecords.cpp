/*
 * Walks the flat style-record array one record at a time, checks each field's kind before reading
 * it, and turns each record into an OutlineEditorTextStorageItem tied to the given editor. A bad
 * field gets an empty or zero value and a warning. A record that cannot be placed in the array
 * ends the walk, and the records already read are returned.
 */
#include "outlineeditor/storageitemrecords.h"

#include "outlineeditor/scriptgeometry.h"

#include <cmath>

namespace StorageItemRecords {

namespace {

// The id, type, indent level, style key path and run count come first; each run then adds its
// style key path, link and length.
constexpr qsizetype FixedFields = 5;
constexpr qsizetype RunFields = 3;
// Deeper than any outline a person writes; keeps indentation arithmetic sane.
constexpr double MaximumIndentLevel = 1000;

QString text(const QJsonValue& value, const char* field, qsizetype position)
{
    if (value.isString())
        return value.toString();
    qCWarning(lcOutlineEditor, "style records: %s at %lld is no text", field, qlonglong(position));
    return {};
}

double indentLevel(const QJsonValue& value, qsizetype position)
{
    // A value that is not a number, or is NaN, infinite or negative, falls back to level 0. Any
    // larger level is cut to MaximumIndentLevel, so 2.5 stays 2.5 and 5000 becomes 1000.
    const double level = value.toDouble(std::nan(""));
    if (!value.isDouble() || !std::isfinite(level) || level < 0) {
        qCWarning(lcOutlineEditor, "style records: indent level at %lld is no level; 0 used", qlonglong(position));
        return 0;
    }
    return std::min(level, MaximumIndentLevel);
}

std::optional<qsizetype> count(const QJsonValue& value, const char* field, qsizetype position)
{
    if (!value.isDouble()) {
        qCWarning(lcOutlineEditor, "style records: %s at %lld is no number", field, qlonglong(position));
        return std::nullopt;
    }
    return ScriptGeometry::checkedCount(value.toDouble(), field);
}

} // namespace

QList<OutlineEditorTextStorageItem> read(const QJsonArray& values, const std::weak_ptr<OutlineEditor>& editor)
{
    QList<OutlineEditorTextStorageItem> records;
    const qsizetype size = values.size();
    qsizetype at = 0;
    while (at < size) {
        if (size - at < FixedFields) {
            qCWarning(lcOutlineEditor, "style records: the array ends inside a record at %lld", qlonglong(at));
            break;
        }
        if (!values.at(at).isString()) {
            qCWarning(lcOutlineEditor, "style records: the id at %lld is no text; the rest is skipped", qlonglong(at));
            break;
        }
        // The run count is checked against the values left in the array, divided by the run width,
        // rather than multiplied out, so a huge count cannot overflow. For example, with 10 values
        // and the record at 0, 5 values remain after the fixed fields and 5 / 3 = 1, so a run
        // count of 2 stops the walk.
        const std::optional<qsizetype> runCount = count(values.at(at + 4), "run count", at + 4);
        if (!runCount || *runCount > (size - at - FixedFields) / RunFields) {
            qCWarning(lcOutlineEditor, "style records: the runs of the record at %lld do not fit the array; the rest is skipped",
                      qlonglong(at));
            break;
        }
        OutlineEditorTextStorageItem record;
        record.id = values.at(at).toString();
        record.type = text(values.at(at + 1), "type", at + 1);
        record.indentLevel = indentLevel(values.at(at + 2), at + 2);
        record.styleKeyPath = text(values.at(at + 3), "style key path", at + 3);
        record.outlineEditor = editor;
        record.runStyles.reserve(*runCount);
        // Each run's three fields follow the fixed fields. A run style key path or length of the
        // wrong kind gives an empty text or length 0, but the record is still kept.
        for (qsizetype k = 0; k < *runCount; ++k) {
            const qsizetype run = at + FixedFields + RunFields * k;
            RunStyle style;
            style.styleKeyPath = text(values.at(run), "run style key path", run);
            const QJsonValue link = values.at(run + 1);
            // A link that is not text, or is empty, leaves the run's link at its default.
            if (link.isString() && !link.toString().isEmpty())
                style.link = link.toString();
            style.length = count(values.at(run + 2), "run length", run + 2).value_or(0);
            record.runStyles.append(style);
        }
        records.append(std::move(record));
        // The next record starts right after this record's runs, so a record with 2 runs advances
        // the walk by 5 + 3 × 2 = 11 values.
        at += FixedFields + RunFields * *runCount;
    }
    return records;
}

} // namespace StorageItemRecords
