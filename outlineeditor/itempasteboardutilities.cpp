/*
 * Reads outline items from a pasteboard in a fixed order of preference, and validates and performs
 * drops of them into an outline. Every read goes through readItems(), which turns the data of one
 * type into text and hands it to the editor's deserializeItems() with the type as an option.
 * dragOperation() decides the operation without changing anything, and performDragOperation() runs
 * it again before acting, so a drop obeys the same rules as its validation. A drop that moved the
 * referenced items marks the drag's MIME data with a dynamic property, which
 * itemsWereMovedByDrop() reads back for the drag's source.
 */
#include "outlineeditor/itempasteboardutilities.h"

#include "outlineeditor/outlineeditor.h"
#include "platform/pasteboard/dragginginfo.h"
#include "platform/pasteboard/dragoperation.h"
#include "platform/pasteboard/pasteboard.h"
#include "platform/pasteboard/pasteboardtypes.h"

#include <QMimeData>

QString ItemPasteboardUtilities::itemReferenceType()
{
    return OutlineEditor::itemReferencePasteboardType();
}

QStringList ItemPasteboardUtilities::readablePasteboardTypes()
{
    return {itemReferenceType(), PasteboardTypes::Filenames,     PasteboardTypes::URL,
            PasteboardTypes::UTF8PlainText, PasteboardTypes::PlainText, PasteboardTypes::String};
}

QStringList ItemPasteboardUtilities::writablePasteboardTypes()
{
    return {PasteboardTypes::UTF8PlainText, PasteboardTypes::PlainText};
}

std::optional<QList<ItemType>> ItemPasteboardUtilities::readItemReferences(const Pasteboard& pasteboard,
                                                                           OutlineEditorType& editor)
{
    return readItems(pasteboard, itemReferenceType(), editor);
}

std::optional<QList<ItemType>> ItemPasteboardUtilities::readItems(const Pasteboard& pasteboard, const QString& type,
                                                                  OutlineEditorType& editor)
{
    // A type the pasteboard lacks answers none, instead of an empty list made from empty text.
    if (!pasteboard.types().contains(type))
        return std::nullopt;
    QString text;
    if (type == PasteboardTypes::Filenames) {
        const QVariant list = pasteboard.propertyListForType(type);
        // File names must arrive as a string list: for example, {"/a.txt", "/b.txt"} becomes the
        // text "/a.txt\n/b.txt".
        if (list.metaType() != QMetaType::fromType<QStringList>())
            return std::nullopt;
        text = list.toStringList().join(u'\n');
    } else {
        text = pasteboard.stringForType(type);
        // A URL list without a URL.
        if (type == PasteboardTypes::URL && text.isEmpty())
            return std::nullopt;
    }
    return editor.deserializeItems(text, {{QStringLiteral("type"), type}});
}

std::optional<QList<ItemType>> ItemPasteboardUtilities::readFirstItems(const Pasteboard& pasteboard,
                                                                       OutlineEditorType& editor)
{
    const QStringList held = pasteboard.types();
    // Goes in reading order, so item references win over plain text when both are held. A type
    // that gives none, or an empty list, falls through to the next one.
    for (const QString& type : readablePasteboardTypes()) {
        if (!held.contains(type))
            continue;
        std::optional<QList<ItemType>> items = readItems(pasteboard, type, editor);
        if (items && !items->isEmpty())
            return items;
    }
    return std::nullopt;
}

namespace {

const char* const ItemsMovedProperty = "itemsMovedByDrop";

// A drop that leaves `item` where it is: it already sits before `nextSibling` (or last) under
// the drop's parent.
bool staysInPlace(const ItemType& item, const ItemType& parent, const std::optional<ItemType>& nextSibling)
{
    // An item under another parent always changes place.
    if (item.parent() != parent)
        return false;
    // Dropping before the item itself or before its next sibling leaves it at the same place. For
    // example, with children A, B, C and B dragged, a nextSibling of B or C counts as in place.
    if (nextSibling)
        return *nextSibling == item || nextSibling->previousSibling() == item;
    // Without a next sibling the drop appends, which leaves only the current last child in place.
    return parent.lastChild() == item;
}

} // namespace

bool ItemPasteboardUtilities::holdsReadableType(const Pasteboard& pasteboard)
{
    return !pasteboard.availableTypeFromArray(readablePasteboardTypes()).isEmpty();
}

unsigned ItemPasteboardUtilities::dragOperation(const DraggingInfo& info, OutlineEditorType& editor,
                                                const std::optional<ItemType>& parent,
                                                const std::optional<ItemType>& nextSibling)
{
    const Pasteboard pasteboard = info.draggingPasteboard();
    if (!parent || !pasteboard.mimeData())
        return DragOperation::None;
    // Qt delivers every drag, not only those of the types a view registered: data of no
    // readable type (an image) is refused here rather than inserting nothing.
    if (!holdsReadableType(pasteboard))
        return DragOperation::None;
    // Text, files and URLs become new items, so they get the generic operation without the source
    // mask being consulted.
    if (!pasteboard.types().contains(itemReferenceType()))
        return DragOperation::Generic;
    const std::optional<QList<ItemType>> items = readItemReferences(pasteboard, editor);
    if (!items || items->isEmpty())
        return DragOperation::None;
    const unsigned mask = info.draggingSourceOperationMask();
    // Copy is preferred over generic when no move is allowed. For example, a mask of Copy|Generic
    // answers Copy, and a mask of Generic alone answers Generic.
    const unsigned copyOrGeneric = (mask & DragOperation::Copy) ? DragOperation::Copy : DragOperation::Generic;
    if (!(mask & DragOperation::Move))
        return copyOrGeneric;
    // A single dragged item that cannot move refuses the whole drop.
    for (const ItemType& item : *items) {
        // Into its own branch: neither a move nor a drop that would copy a branch into itself.
        if (item == *parent || item.isAncestorOf(*parent))
            return DragOperation::None;
        if (staysInPlace(item, *parent, nextSibling))
            return DragOperation::None;
    }
    return DragOperation::Move;
}

bool ItemPasteboardUtilities::performDragOperation(const DraggingInfo& info, OutlineEditorType& editor,
                                                   const ItemType& parent, const std::optional<ItemType>& nextSibling)
{
    const unsigned operation = dragOperation(info, editor, parent, nextSibling);
    // A drop the validation refused is never performed.
    if (operation == DragOperation::None)
        return false;
    const Pasteboard pasteboard = info.draggingPasteboard();
    if (!pasteboard.mimeData())
        return false;
    const QStringList held = pasteboard.types();
    // Takes the first readable type the pasteboard holds that reads at all. readItems() answers
    // none only when data of that type is missing or of the wrong form.
    for (const QString& type : readablePasteboardTypes()) {
        if (!held.contains(type))
            continue;
        std::optional<QList<ItemType>> items = readItems(pasteboard, type, editor);
        if (!items)
            continue;
        const bool references = type == itemReferenceType();
        // A copy inserts deep clones, so the dragged originals stay where they are. A move passes
        // the referenced items themselves to moveBranches().
        if (references && (operation & DragOperation::Copy))
            items = editor.outline().cloneItems(*items, Outline::CloneDepth::Deep);
        editor.moveBranches(*items, parent, nextSibling);
        // The drag's data is read-only to a drop; the mark is for the drag's source alone.
        if (references && !(operation & DragOperation::Copy))
            const_cast<QMimeData*>(pasteboard.mimeData())->setProperty(ItemsMovedProperty, true);
        return true;
    }
    return false;
}

bool ItemPasteboardUtilities::itemsWereMovedByDrop(const QMimeData* data)
{
    // A null pointer, or data never marked, answers false.
    return data && data->property(ItemsMovedProperty).toBool();
}
