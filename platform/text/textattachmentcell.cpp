/*
 * Base cell defaults: an empty frame, no drawing and no mouse tracking, so a subclass overrides
 * only the parts it needs.
 */
#include "platform/text/textattachmentcell.h"

QRectF TextAttachmentCell::cellFrame(TextContainer*, const QRectF&, QPointF, qsizetype)
{
    return QRectF();
}

void TextAttachmentCell::draw(QPainter*, const QRectF&, TextView*, qsizetype, LayoutManager*) { }

bool TextAttachmentCell::wantsToTrackMouse(QMouseEvent*, const QRectF&, TextView*, qsizetype)
{
    return false;
}

bool TextAttachmentCell::trackMouse(QMouseEvent*, const QRectF&, TextView*, qsizetype, bool)
{
    return false;
}
