#include "platform/pasteboard/dragginginfo.h"

#include "platform/pasteboard/dragoperation.h"

#include <QDropEvent>

DraggingInfo::DraggingInfo(const QDropEvent* event)
    : DraggingInfo(event->mimeData(), event->possibleActions(), event->position(), event->source())
{
}

DraggingInfo::DraggingInfo(const QMimeData* data, Qt::DropActions possible, QPointF location, QObject* source)
    : m_data(data), m_mask(DragOperation::fromDropActions(possible)), m_location(location), m_source(source)
{
}
