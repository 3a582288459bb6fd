// Reads the flat style-record array of the script editor's "getComputedStyleMetadataForItemIDs":
//
//   id, type, indentLevel, styleKeyPath, runCount, then per run: styleKeyPath, link, length
//
// one record after the other. The reader trusts nothing: a value of the wrong kind in a field
// gets that field's empty value, a number is checked before use, and where the array cannot be
// followed any further (an id that is no text, a run count that is no count, a record cut short)
// it stops, keeps the records read so far and logs why. It never stops the program.
#pragma once

#include "outlineeditor/outlineeditortextstorageitem.h"

#include <QJsonArray>
#include <QList>

namespace StorageItemRecords {

QList<OutlineEditorTextStorageItem> read(const QJsonArray& values, const std::weak_ptr<OutlineEditor>& editor);

} // namespace StorageItemRecords
