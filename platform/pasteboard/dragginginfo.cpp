/*
 * Builds a DraggingInfo either from a drop event or from explicit values. Qt's possible drop
 * actions are turned into the operation mask.
 */
#include "platform/pasteboard/dragginginfo.h"

#include "platform/pasteboard/dragoperation.h"

#include <QDropEvent>

DraggingInfo::DraggingInfo(const QDropEvent* event)
    : DraggingInfo(event->mimeData(), event->possibleActions(), event->position(), event->source(), event->modifiers())
{
}

DraggingInfo::DraggingInfo(const QMimeData* data, Qt::DropActions possible, QPointF location, QObject* source,
                           Qt::KeyboardModifiers modifiers)
    : m_data(data), m_mask(DragOperation::fromDropActions(possible)), m_location(location), m_source(source),
      m_modifiers(modifiers)
{
    // With Control held and Copy allowed, the mask narrows to Copy alone, so Copy|Move|Generic
    // becomes Copy. When the mask has no Copy, Control changes nothing.
    if ((modifiers & Qt::ControlModifier) && (m_mask & DragOperation::Copy))
        m_mask = DragOperation::Copy;
}
