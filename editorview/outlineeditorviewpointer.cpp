// OutlineEditorView: the pick of the item under a point, hover, the press on a handle and the
// cursor.
#include "editorview/outlineeditorview.h"

#include "outlineeditor/outlineeditortextstorage.h"
#include "outlineeditor/outlineeditortype.h"
#include "platform/text/layoutmanager.h"
#include "platform/text/temporaryattributes.h"

#include <QCursor>
#include <QMouseEvent>

std::optional<StorageItemPick> OutlineEditorView::storageItemPick(QPointF point) const
{
    auto* storage = dynamic_cast<OutlineEditorTextStorage*>(textStorage());
    LayoutManager* lm = layoutManager();
    if (!storage || !lm)
        return std::nullopt;
    const qsizetype index = characterIndexForLocalPoint(point, nullptr);
    if (index < 0 || index >= storage->length())
        return std::nullopt;
    std::optional<OutlineEditorTextStorageItem> item = storage->storageItemAt(index);
    if (!item)
        return std::nullopt;
    const QPointF p = point - textContainerOrigin();
    const ItemGeometry geometry = item->geometry(item->displayedBodyCharacterRange(), lm);
    const QRectF& handle = geometry.handleRect;
    StorageItemPick pick{*std::move(item), index, false, false};
    // The handle holds its top and left edges, not its bottom and right ones; the item's
    // height holds both of its edges, and x is not looked at.
    pick.handleContainsPoint = p.x() >= handle.left() && p.x() < handle.right() && p.y() >= handle.top()
        && p.y() < handle.bottom();
    pick.itemContainsPoint = p.y() >= geometry.itemRect.top() && p.y() <= geometry.itemRect.bottom();
    return pick;
}

void OutlineEditorView::setMouseOver(const std::optional<StorageItemPick>& pick)
{
    const std::shared_ptr<OutlineEditorType> editor = outlineEditor();
    if (!editor)
        return;
    if (pick && pick->itemContainsPoint) {
        const std::optional<ItemType> item = pick->storageItem.item();
        editor->setMouseOverItem(item);
        editor->setMouseOverItemHandle(pick->handleContainsPoint ? item : std::nullopt);
    } else {
        editor->setMouseOverItem(std::nullopt);
        editor->setMouseOverItemHandle(std::nullopt);
    }
}

void OutlineEditorView::mouseMovedOverText(QPointF point)
{
    // A point outside the visible part (the pointer held outside the view) is over nothing.
    if (!documentVisibleRect().contains(point)) {
        setMouseOver(std::nullopt);
        return;
    }
    setMouseOver(storageItemPick(point));
}

void OutlineEditorView::mouseExitedText()
{
    setMouseOver(std::nullopt);
}

void OutlineEditorView::mouseDownInText(QPointF point, QMouseEvent* event)
{
    // A press on a handle belongs to the handle gestures; links and the rest to the text view.
    if (documentVisibleRect().contains(point)) {
        const std::optional<StorageItemPick> pick = storageItemPick(point);
        if (pick && pick->handleContainsPoint)
            return;
    }
    TextView::mouseDownInText(point, event);
}

QCursor OutlineEditorView::cursorForPoint(QPointF point) const
{
    const std::optional<StorageItemPick> pick = storageItemPick(point);
    if (!pick)
        return QCursor(Qt::IBeamCursor);
    if (pick->handleContainsPoint)
        return QCursor(Qt::ArrowCursor);
    if (LayoutManager* lm = layoutManager()) {
        TextRange range;
        const QVariant cursor = lm->temporaryAttributeAtCharacterIndex(TextAttribute::Cursor, pick->characterIndex, &range);
        if (cursor.metaType() == QMetaType::fromType<QCursor>() && characterRangeRectContainsPoint(range, point))
            return cursor.value<QCursor>();
    }
    // The text's own cursor attribute, else the I-beam.
    return TextView::cursorForPoint(point);
}
