// OutlineEditorView's drag and drop of items: an item dragged from its handle, the drop target
// (above, below or on an item) with its indicator, and drops of items, file names, URLs and
// text. What may be dropped where, and the drop itself, belong to ItemPasteboardUtilities.
//
// Qt's drags differ from the view's model in two ways that matter here: a drag source cannot
// offer different operations inside and outside the program, so the source offers copy and
// move and treats a drop outside the program as a copy (it never deletes for another program);
// and an action outside the source's possible actions is silently refused, so the operation a
// drop answers is mapped onto one the source allows.
#include "editorview/outlineeditorview.h"

#include "outlineeditor/itempasteboardutilities.h"
#include "outlineeditor/outlineeditorlayoutmanager.h"
#include "outlineeditor/outlineeditortype.h"
#include "platform/pasteboard/dragginginfo.h"
#include "platform/pasteboard/dragoperation.h"
#include "platform/pasteboard/pasteboard.h"
#include "platform/pasteboard/pasteboarditem.h"
#include "platform/pasteboard/pasteboardtypes.h"
#include "platform/text/layoutmanager.h"
#include "vetch/outline/item.h"

#include <QDrag>
#include <QPointer>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

std::optional<ItemType> StorageItemDropTargetPick::parentItem() const
{
    const std::optional<ItemType> item = storageItemPick.storageItem.item();
    if (!item)
        return std::nullopt;
    return dropLocation == ItemDropLocation::On ? item : item->parent();
}

std::optional<ItemType> StorageItemDropTargetPick::nextSiblingItem() const
{
    const std::optional<ItemType> item = storageItemPick.storageItem.item();
    if (!item)
        return std::nullopt;
    switch (dropLocation) {
    case ItemDropLocation::On:
        return item->firstChild();
    case ItemDropLocation::Above:
        return item;
    case ItemDropLocation::Below:
        return item->nextSibling();
    }
    return std::nullopt;
}

// --- dropping

QRectF OutlineEditorView::dropTargetItemRect(const StorageItemPick& pick) const
{
    const OutlineEditorTextStorageItem& item = pick.storageItem;
    return item.geometry(item.displayedBodyCharacterRange(), layoutManager()).itemRect.translated(textContainerOrigin());
}

std::optional<StorageItemDropTargetPick> OutlineEditorView::dropTargetPick(const DraggingInfo& info) const
{
    if (!layoutManager())
        return std::nullopt;
    const QPointF point = viewportToView(info.draggingLocation());
    const std::optional<StorageItemPick> pick = storageItemPick(point);
    if (!pick)
        return std::nullopt;
    StorageItemDropTargetPick target{*pick, ItemDropLocation::On};
    if (!(info.modifiers() & Qt::ShiftModifier)) {
        const QRectF rect = dropTargetItemRect(*pick);
        target.dropLocation =
            point.y() < rect.top() + rect.height() * 0.5 ? ItemDropLocation::Above : ItemDropLocation::Below;
    }
    return target;
}

unsigned OutlineEditorView::dragOperation(const DraggingInfo& info)
{
    const std::shared_ptr<OutlineEditorType> editor = outlineEditor();
    const std::optional<StorageItemDropTargetPick> target = dropTargetPick(info);
    if (!target || !editor || !isEditable()) {
        setDropTargetStorageItemPick(std::nullopt);
        return DragOperation::None;
    }
    const unsigned operation =
        ItemPasteboardUtilities::dragOperation(info, *editor, target->parentItem(), target->nextSiblingItem());
    setDropTargetStorageItemPick(target);
    return operation;
}

bool OutlineEditorView::performDragOperation(const DraggingInfo& info)
{
    const std::shared_ptr<OutlineEditorType> editor = outlineEditor();
    const std::optional<StorageItemDropTargetPick> target = dropTargetPick(info);
    if (!target || !editor || !isEditable())
        return false;
    const std::optional<ItemType> parent = target->parentItem();
    if (!parent)
        return false;
    return ItemPasteboardUtilities::performDragOperation(info, *editor, *parent, target->nextSiblingItem());
}

void OutlineEditorView::setDropTargetStorageItemPick(const std::optional<StorageItemDropTargetPick>& pick)
{
    m_dropTargetStorageItemPick = pick;
    updateDropTargetIndicator();
}

void OutlineEditorView::updateDropTargetIndicator()
{
    if (!m_dropTargetStorageItemPick || !layoutManager()) {
        setDropTargetIndicator(std::nullopt);
        return;
    }
    const QRectF rect = centerScanRect(dropTargetItemRect(m_dropTargetStorageItemPick->storageItemPick));
    qreal x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const ItemDropLocation location = m_dropTargetStorageItemPick->dropLocation;
    if (location == ItemDropLocation::Below)
        y += h;
    QPainterPath path;
    if (location == ItemDropLocation::On) {
        const qreal radius = m_uiScale * 3;
        path.addRoundedRect(QRectF(x - m_itemIndentPerLevel, y, w + m_itemIndentPerLevel * 1.5, h), radius, radius);
    } else {
        const qreal r = m_uiScale * 3;
        const qreal x0 = x - m_itemIndentPerLevel * 0.25 + 2 * r;
        path.moveTo(x0, y);
        path.lineTo(documentSize().width() - textContainerInset().width(), y);
        path.addEllipse(QRectF(x0 - 2 * r, y - r, 2 * r, 2 * r));
    }
    setDropTargetIndicator(path);
}

bool OutlineEditorView::isOwnTextDrag(QEvent* event) const
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        const auto* drop = static_cast<QDropEvent*>(event);
        return drop->source() == this && drop->mimeData()
               && !drop->mimeData()->hasFormat(PasteboardTypes::mimeTypeForType(ItemPasteboardUtilities::itemReferenceType()));
    }
    default:
        return false;
    }
}

bool OutlineEditorView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != viewport())
        return TextView::eventFilter(watched, event);
    // Selected text dragged inside this view moves as text, as a text view does; only items
    // (and what other views and programs drop) go through the item drop.
    if (isOwnTextDrag(event))
        return TextView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        const Qt::DropAction action =
            DragOperation::toAllowedDropAction(dragOperation(DraggingInfo(move)), move->possibleActions());
        if (action == Qt::IgnoreAction) {
            move->ignore();
            // A widget that ignores a drag's entry gets none of its moves. A handle drag enters
            // over its own item, where it cannot drop: what the view can read is taken at the
            // entry, and each move decides.
            if (event->type() == QEvent::DragEnter && move->mimeData()
                && ItemPasteboardUtilities::holdsReadableType(Pasteboard::forMimeData(move->mimeData()))) {
                move->setDropAction(Qt::IgnoreAction);
                move->accept();
            }
        } else {
            move->setDropAction(action);
            move->accept();
        }
        return true;
    }
    case QEvent::DragLeave:
        setDropTargetStorageItemPick(std::nullopt);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const DraggingInfo info(drop);
        const Qt::DropAction action =
            DragOperation::toAllowedDropAction(dragOperation(info), drop->possibleActions());
        if (action != Qt::IgnoreAction && performDragOperation(info)) {
            drop->setDropAction(action);
            drop->accept();
        } else {
            drop->setDropAction(Qt::IgnoreAction);
            drop->ignore();
        }
        setDropTargetStorageItemPick(std::nullopt);
        return true;
    }
    default:
        return TextView::eventFilter(watched, event);
    }
}

// --- dragging from a handle

QDrag* OutlineEditorView::itemDrag(const StorageItemPick& pick, QPointF pressPoint)
{
    const std::shared_ptr<OutlineEditorType> editor = outlineEditor();
    auto* layout = dynamic_cast<OutlineEditorLayoutManager*>(layoutManager());
    const std::optional<ItemType> item = pick.storageItem.item();
    if (!editor || !layout || !item)
        return nullptr;
    PasteboardItem* pasteboardItem = editor->pasteboardItem(*item);
    if (!pasteboardItem)
        return nullptr;
    m_mouseHandleDraggedStorageItemPick = pick;
    m_draggedPasteboardItem = pasteboardItem;

    // The image of the displayed branch, without the guides.
    const TextRange glyphs = layout->glyphRangeForCharacterRange(pick.storageItem.displayedBranchCharacterRange());
    const bool guides = layout->drawGuides();
    layout->setDrawGuides(false);
    QRectF imageRect;
    const QImage image = layout->image(glyphs, nullptr, &imageRect);
    layout->setDrawGuides(guides);

    auto* drag = new QDrag(this);
    // The drag owns the data from here (its provider goes with it).
    drag->setMimeData(pasteboardItem->releaseMimeData());
    if (!image.isNull()) {
        drag->setPixmap(QPixmap::fromImage(image));
        drag->setHotSpot((pressPoint - imageRect.translated(textContainerOrigin()).topLeft()).toPoint());
    }
    return drag;
}

void OutlineEditorView::beginDraggingItem(const StorageItemPick& pick, QMouseEvent* event)
{
    QDrag* drag = itemDrag(pick, event ? viewportToView(event->position()) : QPointF());
    if (!drag)
        return;
    // The drag loop runs events: the view may be closed meanwhile (the drag is its child and
    // goes with it), so both are watched.
    QPointer<QDrag> watchedDrag(drag);
    QPointer<OutlineEditorView> self(this);
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    if (!self || !watchedDrag)
        return;
    draggingItemEnded(drag->mimeData(), action, drag->target());
    drag->deleteLater();
}

void OutlineEditorView::draggingItemEnded(const QMimeData* data, Qt::DropAction action, QObject* target)
{
    const std::shared_ptr<OutlineEditorType> editor = outlineEditor();
    // A drop in another program (no target) is a copy: it never deletes from the document.
    if (editor && data && target && action == Qt::MoveAction && !ItemPasteboardUtilities::itemsWereMovedByDrop(data)) {
        const std::optional<QList<ItemType>> items =
            ItemPasteboardUtilities::readItemReferences(Pasteboard::forMimeData(data), *editor);
        if (items && !items->isEmpty())
            editor->performCommand(QStringLiteral("outline-editor:delete-branches"),
                                   QVariantMap{{QStringLiteral("items"), QVariant::fromValue(*items)}});
    }
    m_mouseHandleDraggedStorageItemPick.reset();
    if (editor && m_draggedPasteboardItem)
        editor->releasePasteboardItem(m_draggedPasteboardItem);
    m_draggedPasteboardItem = nullptr;
}
