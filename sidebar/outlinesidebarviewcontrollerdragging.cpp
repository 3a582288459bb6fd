// OutlineSidebarViewController's drag and drop: project rows drag their outline item (by
// reference, with its plain text made on request), and drops onto a row or between rows insert
// into the outline. What may be dropped where, and the drop itself, belong to
// ItemPasteboardUtilities, which the editor view shares.
//
//   - Onto a row: the row's outline item (the outline's root for the projects group, and for
//     home) takes the dropped items as its first children.
//   - Between rows: only a single dragged project. The rows under an entry show only some of
//     the outline items below its own (projects, not the tasks and notes beside them, and not
//     always as direct children), so the gap goes before the outline item of the row below it,
//     or just after the one of the row above it at the end. Anything else dragged over a gap is
//     retargeted onto the row under the pointer. Between the top-level rows (and below the
//     last row) nothing drops.
//   - After a drop the script sidebar rebuilds at once, so the rows show the change.
#include "sidebar/outlinesidebarviewcontroller.h"

#include "outlineeditor/itempasteboardutilities.h"
#include "outlineeditor/outlineeditortype.h"
#include "outlineeditor/outlinesidebartype.h"
#include "platform/pasteboard/dragginginfo.h"
#include "platform/pasteboard/dragoperation.h"
#include "platform/pasteboard/pasteboarditem.h"
#include "sidebar/outlinesidebarmodel.h"

#include <QDrag>
#include <QMimeData>

namespace {

const QString ProjectType = QStringLiteral("project");
const QString ProjectsGroupID = QStringLiteral("projects");

} // namespace

PasteboardItem* OutlineSidebarViewController::pasteboardWriterForRow(const QModelIndex& row)
{
    const OutlineSidebarItemPtr item = m_model->itemForIndex(row);
    const std::shared_ptr<OutlineEditorType> editor = outlineEditor();
    if (!item || item->type() != ProjectType || !editor)
        return nullptr;
    const std::optional<ItemType> project = editor->outline().itemForID(item->id());
    return project ? editor->pasteboardItem(*project) : nullptr;
}

void OutlineSidebarViewController::beginDraggingRow(const QModelIndex& row)
{
    PasteboardItem* pasteboardItem = pasteboardWriterForRow(row);
    if (!pasteboardItem || !m_sidebarView)
        return;
    auto* drag = new QDrag(m_sidebarView);
    // The drag owns the data from here (its plain-text provider holds the editor weakly).
    drag->setMimeData(pasteboardItem->releaseMimeData());
    drag->setPixmap(m_sidebarView->viewport()->grab(m_sidebarView->visualRect(row)));
    // The window, this controller and the editor may all go while the drag runs (a document
    // closed meanwhile): nothing here keeps the editor alive, and after the drag only what is
    // held on this stack is used.
    const std::weak_ptr<OutlineEditorType> editor = m_outlineEditor;
    runDrag(*drag);
    if (const std::shared_ptr<OutlineEditorType> held = editor.lock())
        held->releasePasteboardItem(pasteboardItem);
}

Qt::DropAction OutlineSidebarViewController::runDrag(QDrag& drag)
{
    // Every operation: the drop decides; the sidebar deletes nothing after a drag.
    return drag.exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
}

std::optional<OutlineSidebarViewController::DropTarget>
OutlineSidebarViewController::dropTarget(const QModelIndex& row, int childIndex) const
{
    const OutlineSidebarItemPtr item = m_model->itemForIndex(row);
    const std::shared_ptr<OutlineEditorType> editor = outlineEditor();
    if (!item || !editor)
        return std::nullopt;
    const Outline& outline = editor->outline();
    std::optional<ItemType> parent = outline.itemForID(item->id());
    if (!parent && item->id() == ProjectsGroupID)
        parent = outline.root();
    if (!parent)
        return std::nullopt;
    if (childIndex < 0)
        return DropTarget{*parent, parent->firstChild()};
    const int rows = m_model->rowCount(row);
    if (rows == 0)
        return DropTarget{*parent, std::nullopt};
    const bool beforeRow = childIndex < rows;
    const OutlineSidebarItemPtr neighbour = m_model->itemForIndex(m_model->index(beforeRow ? childIndex : rows - 1, 0, row));
    const std::optional<ItemType> neighbourItem = neighbour ? outline.itemForID(neighbour->id()) : std::nullopt;
    const std::optional<ItemType> neighbourParent = neighbourItem ? neighbourItem->parent() : std::nullopt;
    if (!neighbourParent)
        return std::nullopt;
    return DropTarget{*neighbourParent, beforeRow ? neighbourItem : neighbourItem->nextSibling()};
}

unsigned OutlineSidebarViewController::validateDrop(const DraggingInfo& info, OutlineSidebarView::ProposedDrop& drop)
{
    const std::shared_ptr<OutlineEditorType> editor = outlineEditor();
    // No row: between the top-level rows, or below the last one.
    if (!editor || !drop.row.isValid() || !m_sidebarView)
        return DragOperation::None;
    const std::optional<DropTarget> target = dropTarget(drop.row, drop.childIndex);
    if (!target)
        return DragOperation::None;
    if (drop.childIndex >= 0) {
        const std::optional<QList<ItemType>> items = ItemPasteboardUtilities::readItems(
            info.draggingPasteboard(), ItemPasteboardUtilities::itemReferenceType(), *editor);
        const bool singleProject =
            items && items->size() == 1 && items->first().getAttribute(QStringLiteral("data-type")) == ProjectType;
        if (!singleProject) {
            // Onto the row under the pointer instead.
            const QModelIndex row = m_sidebarView->indexAt(info.draggingLocation().toPoint());
            const OutlineSidebarItemPtr item = m_model->itemForIndex(row);
            const std::optional<ItemType> parent = item ? editor->outline().itemForID(item->id()) : std::nullopt;
            if (!parent)
                return DragOperation::None;
            drop = {row, -1};
            return ItemPasteboardUtilities::dragOperation(info, *editor, parent, parent->firstChild());
        }
    }
    return ItemPasteboardUtilities::dragOperation(info, *editor, target->parent, target->nextSibling);
}

bool OutlineSidebarViewController::acceptDrop(const DraggingInfo& info, const OutlineSidebarView::ProposedDrop& drop)
{
    const std::shared_ptr<OutlineEditorType> editor = outlineEditor();
    if (!editor || !drop.row.isValid())
        return false;
    const std::optional<DropTarget> target = dropTarget(drop.row, drop.childIndex);
    if (!target || !ItemPasteboardUtilities::performDragOperation(info, *editor, target->parent, target->nextSibling))
        return false;
    if (OutlineSidebarType* sidebar = editor->outlineSidebar())
        sidebar->reloadImmediate();
    return true;
}
