/*
 * Converts between the operation mask and Qt's drop actions in both directions, folding operations
 * Qt lacks into its move action.
 */
#include "platform/pasteboard/dragoperation.h"

// Move, Generic and Delete all need Qt's move action, because Qt has no other. Private has no Qt
// counterpart and is dropped.
Qt::DropActions DragOperation::toDropActions(unsigned mask)
{
    Qt::DropActions actions;
    if (mask & Copy)
        actions |= Qt::CopyAction;
    if (mask & (Move | Generic | Delete))
        actions |= Qt::MoveAction;
    if (mask & Link)
        actions |= Qt::LinkAction;
    return actions;
}

// A Qt move stands for both Move and Generic, so MoveAction gives Move|Generic (20).
unsigned DragOperation::fromDropActions(Qt::DropActions actions)
{
    unsigned mask = None;
    if (actions & Qt::CopyAction)
        mask |= Copy;
    if (actions & Qt::MoveAction)
        mask |= Move | Generic;
    if (actions & Qt::LinkAction)
        mask |= Link;
    return mask;
}

// When several bits are set, the priority is Move, Copy, Generic, Link, then Delete. For example,
// Copy|Link gives CopyAction.
Qt::DropAction DragOperation::toDropAction(unsigned operation)
{
    if (operation & Move)
        return Qt::MoveAction;
    if (operation & Copy)
        return Qt::CopyAction;
    if (operation & Generic)
        return Qt::MoveAction;
    if (operation & Link)
        return Qt::LinkAction;
    if (operation & Delete)
        return Qt::MoveAction;
    return Qt::IgnoreAction;
}

// Example: Generic with only CopyAction possible. The preferred MoveAction is not possible, so the
// result is CopyAction. Link with only Copy possible gives IgnoreAction.
Qt::DropAction DragOperation::toAllowedDropAction(unsigned operation, Qt::DropActions possible)
{
    const Qt::DropAction preferred = toDropAction(operation);
    if (preferred != Qt::IgnoreAction && (possible & preferred))
        return preferred;
    if ((operation & Generic) && (possible & Qt::CopyAction))
        return Qt::CopyAction;
    return Qt::IgnoreAction;
}

unsigned DragOperation::fromDropAction(Qt::DropAction action, unsigned sourceMask, bool endedOutsideApplication)
{
    switch (action) {
    case Qt::CopyAction:
        return Copy;
    case Qt::LinkAction:
        return Link;
    case Qt::MoveAction:
    case Qt::TargetMoveAction:
        // A move that ended outside the application becomes Delete only when the source allowed
        // Delete but not Move. Otherwise the result is Move when allowed, then Generic when
        // allowed, and Move as the fallback.
        if (endedOutsideApplication && (sourceMask & Delete) && !(sourceMask & Move))
            return Delete;
        if (sourceMask & Move)
            return Move;
        return (sourceMask & Generic) ? Generic : Move;
    default:
        return None;
    }
}
