// The value of the attachment attribute: an object shown in the text by its cell. Attribute
// values hold it as a shared pointer, so two attachments are equal only when they are the same.
#pragma once

#include "platform/text/textattachmentcell.h"

#include <QMetaType>
#include <QSharedPointer>
#include <QVariant>
#include <memory>

class TextAttachment {
public:
    TextAttachment();
    explicit TextAttachment(std::unique_ptr<TextAttachmentCell> cell);
    virtual ~TextAttachment();

    TextAttachmentCell* attachmentCell() const { return m_cell.get(); }
    void setAttachmentCell(std::unique_ptr<TextAttachmentCell> cell) { m_cell = std::move(cell); }

    // The attachment held by an attribute value, or null.
    static QSharedPointer<TextAttachment> fromVariant(const QVariant& value);
    static QVariant toVariant(const QSharedPointer<TextAttachment>& attachment);

private:
    std::unique_ptr<TextAttachmentCell> m_cell;
};

Q_DECLARE_METATYPE(QSharedPointer<TextAttachment>)
