// What an attachment shows in the text: its frame for the line it sits on, its drawing and its
// mouse tracking. The base shows nothing and takes no room.
#pragma once

#include <QPointF>
#include <QRectF>

class LayoutManager;
class QMouseEvent;
class QPainter;
class TextContainer;
class TextView;

class TextAttachmentCell {
public:
    virtual ~TextAttachmentCell() = default;

    // The cell's frame with its origin relative to the glyph's baseline point (x along the line,
    // y upwards): the width is the room the character takes; the height adds none to the line.
    virtual QRectF cellFrame(TextContainer* container, const QRectF& proposedLineFragment,
                             QPointF glyphPosition, qsizetype characterIndex);
    // Draws in `frame`, given in view coordinates (y down), whose origin is the frame's top left.
    virtual void draw(QPainter* painter, const QRectF& frame, TextView* view,
                      qsizetype characterIndex, LayoutManager* layoutManager);
    virtual bool wantsToTrackMouse(QMouseEvent* event, const QRectF& frame, TextView* view,
                                   qsizetype characterIndex);
    // Answers whether the mouse went up inside the cell.
    virtual bool trackMouse(QMouseEvent* event, const QRectF& frame, TextView* view,
                            qsizetype characterIndex, bool untilMouseUp);
};
