// The pasteboard formats of outline items: the types an editor reads, in the order it prefers
// them, and the types it writes; and reading items from a pasteboard. The script editor alone
// turns text into items (deserializeItems with the options {"type": the type}); nothing here
// parses item text.
#pragma once

#include "vetch/outline/item.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class DraggingInfo;
class OutlineEditorType;
class Pasteboard;
class QMimeData;

namespace ItemPasteboardUtilities {
// References to items of an open outline (the identifier prefix + ".ItemReferencePboardType").
QString itemReferenceType();
// Item references, file names, a URL, UTF-8 plain text, plain text, a string: the reading order.
QStringList readablePasteboardTypes();
// Whether the pasteboard holds data of at least one readable type.
bool holdsReadableType(const Pasteboard& pasteboard);
// UTF-8 plain text, then plain text.
QStringList writablePasteboardTypes();

// The items the reference text of `pasteboard` names; none without reference text.
std::optional<QList<ItemType>> readItemReferences(const Pasteboard& pasteboard, OutlineEditorType& editor);
// The items `editor` makes of the pasteboard's data of `type` (file names: the paths, one a
// line); none when the pasteboard has no such data (or file names of another form). Text that
// makes no items reads as an empty list.
std::optional<QList<ItemType>> readItems(const Pasteboard& pasteboard, const QString& type, OutlineEditorType& editor);
// The items of the first readable type, in the reading order, that the pasteboard holds and
// that yields items (an empty list does not count); none when no type does.
std::optional<QList<ItemType>> readFirstItems(const Pasteboard& pasteboard, OutlineEditorType& editor);

// The operation (a DragOperation value) a drop under `parent`, before `nextSibling` (none: after
// its last child), would perform; changes nothing. None without a parent or pasteboard types;
// generic for anything but item references; for references: copy (generic when the source
// allows no copy) when the source allows no move, none when a dragged item is the parent or
// contains it (it cannot go into its own branch, not even as a copy) or would stay where it is,
// else move.
unsigned dragOperation(const DraggingInfo& info, OutlineEditorType& editor, const std::optional<ItemType>& parent,
                       const std::optional<ItemType>& nextSibling);
// Performs the drop that dragOperation() allows: the first readable type that yields items is
// moved (references) or inserted under `parent`, a copy operation inserting deep copies of
// referenced items. False when the operation is none or no type yields items. A drop that moved
// the referenced items themselves marks the drag's data (itemsWereMovedByDrop()).
bool performDragOperation(const DraggingInfo& info, OutlineEditorType& editor, const ItemType& parent,
                          const std::optional<ItemType>& nextSibling);
// True once a drop moved the items the drag's `data` references: the drag's source, at the
// drag's end, has nothing left to delete.
bool itemsWereMovedByDrop(const QMimeData* data);
} // namespace ItemPasteboardUtilities
