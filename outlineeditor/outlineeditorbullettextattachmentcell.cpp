/*
 * Keeps the string and attributes given at construction and builds the text line from them lazily.
 * Sizing and drawing both measure or draw through that one cached line, and the mouse is always
 * declined.
 */
#include "outlineeditor/outlineeditorbullettextattachmentcell.h"

#include <QPainter>

OutlineEditorBulletTextAttachmentCell::OutlineEditorBulletTextAttachmentCell(const QString& string,
                                                                             const TextAttributes& attributes)
    : m_string(string), m_attributes(attributes)
{
}

OutlineEditorBulletTextAttachmentCell::~OutlineEditorBulletTextAttachmentCell() = default;

const TextLine& OutlineEditorBulletTextAttachmentCell::lineRef() const
{
    // The cache can never go stale: the string and attributes are fixed at construction and have
    // no setters. The unique_ptr is mutable so that this const accessor can fill it.
    if (!m_lineRef)
        m_lineRef = std::make_unique<TextLine>(m_string, m_attributes);
    return *m_lineRef;
}

QRectF OutlineEditorBulletTextAttachmentCell::cellFrame(TextContainer*, const QRectF&, QPointF, qsizetype)
{
    return QRectF(0, 0, lineRef().width(), 0);
}

void OutlineEditorBulletTextAttachmentCell::draw(QPainter* painter, const QRectF& frame, TextView*, qsizetype,
                                                 LayoutManager*)
{
    if (!painter)
        return;
    // Saving and restoring the painter keeps any state the line's drawing changes from reaching
    // the layout manager's later drawing.
    painter->save();
    lineRef().draw(painter, frame.topLeft());
    painter->restore();
}

bool OutlineEditorBulletTextAttachmentCell::wantsToTrackMouse(QMouseEvent*, const QRectF&, TextView*, qsizetype)
{
    return false;
}

bool OutlineEditorBulletTextAttachmentCell::trackMouse(QMouseEvent*, const QRectF&, TextView*, qsizetype, bool)
{
    return false;
}
