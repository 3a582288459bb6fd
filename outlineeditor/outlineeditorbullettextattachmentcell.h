// The cell of the task bullet: a short piece of text ("– ") drawn in the attributes its line's
// first character had when the line was filled. It advances the line by the width of its text,
// adds no height, and never tracks the mouse. The text line is built on first use and kept.
#pragma once

#include "platform/text/textattachmentcell.h"
#include "platform/text/textattributes.h"
#include "platform/text/textline.h"

#include <QString>
#include <memory>

class OutlineEditorBulletTextAttachmentCell : public TextAttachmentCell {
public:
    OutlineEditorBulletTextAttachmentCell(const QString& string, const TextAttributes& attributes);
    ~OutlineEditorBulletTextAttachmentCell() override;

    const QString& string() const { return m_string; }
    const TextAttributes& attributes() const { return m_attributes; }
    // The line of the string in the attributes, built on the first request.
    const TextLine& lineRef() const;
    bool hasLineRef() const { return m_lineRef != nullptr; }

    // (0, 0, width of the text, 0): only the width counts.
    QRectF cellFrame(TextContainer* container, const QRectF& proposedLineFragment, QPointF glyphPosition,
                     qsizetype characterIndex) override;
    // Draws the text with its baseline at the frame's origin (the frame has no height, so the
    // text layer puts its origin on the line's baseline). Nothing without a painter.
    void draw(QPainter* painter, const QRectF& frame, TextView* view, qsizetype characterIndex,
              LayoutManager* layoutManager) override;
    bool wantsToTrackMouse(QMouseEvent* event, const QRectF& frame, TextView* view, qsizetype characterIndex) override;
    bool trackMouse(QMouseEvent* event, const QRectF& frame, TextView* view, qsizetype characterIndex,
                    bool untilMouseUp) override;

private:
    QString m_string;
    TextAttributes m_attributes;
    mutable std::unique_ptr<TextLine> m_lineRef;
};
