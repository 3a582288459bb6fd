// Drag operations as a mask of the conventional values, and their mapping onto Qt's drop
// actions. Qt has no generic or delete action: generic travels as a move (an insertion that
// takes the dragged thing), and a move that ends outside the application is reported as a
// delete when the source allowed one (the thing was dropped on a trash or another program).
#pragma once

#include <Qt>

namespace DragOperation {
enum : unsigned {
    None = 0,
    Copy = 1,
    Link = 2,
    Generic = 4,
    Private = 8,
    Move = 16,
    Delete = 32,
    Every = 0xffffffffu,
};

Qt::DropActions toDropActions(unsigned mask);
// The operations a set of Qt actions stands for.
unsigned fromDropActions(Qt::DropActions actions);
// The single Qt action for one chosen operation (IgnoreAction for none).
Qt::DropAction toDropAction(unsigned operation);
// The Qt action for `operation` among the source's `possible` ones (Qt silently refuses any
// other): generic, an insertion, becomes a move where the source allows it, else a copy. Ignore
// when none of them fits.
Qt::DropAction toAllowedDropAction(unsigned operation, Qt::DropActions possible);
// The operation a finished drag performed, given the source's mask and where it ended.
unsigned fromDropAction(Qt::DropAction action, unsigned sourceMask, bool endedOutsideApplication);
} // namespace DragOperation
