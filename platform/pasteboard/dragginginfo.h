// What a drop target learns of a drag: the source's allowed operations (as the conventional
// mask), its pasteboard, the location, the source and the keyboard modifiers. Holding Control
// (the copy modifier) narrows the allowed operations to copy when the source allows a copy.
#pragma once

#include "platform/pasteboard/pasteboard.h"

#include <QPointF>

class QDropEvent;
class QObject;

class DraggingInfo {
public:
    // Over a drag-enter, drag-move or drop event (which must outlive this object).
    explicit DraggingInfo(const QDropEvent* event);
    DraggingInfo(const QMimeData* data, Qt::DropActions possible, QPointF location, QObject* source,
                 Qt::KeyboardModifiers modifiers = {});

    unsigned draggingSourceOperationMask() const { return m_mask; }
    Pasteboard draggingPasteboard() const { return Pasteboard::forMimeData(m_data); }
    const QMimeData* mimeData() const { return m_data; }
    QPointF draggingLocation() const { return m_location; }
    QObject* draggingSource() const { return m_source; }
    Qt::KeyboardModifiers modifiers() const { return m_modifiers; }
    // A drag started by this program (Qt knows the source only then).
    bool isFromThisApplication() const { return m_source != nullptr; }

private:
    const QMimeData* m_data = nullptr;
    unsigned m_mask = 0;
    QPointF m_location;
    QObject* m_source = nullptr;
    Qt::KeyboardModifiers m_modifiers;
};
