/*
 * Owns the attachment's cell, which both constructors always fill, and converts attachments to and
 * from QVariant attribute values holding shared pointers.
 */
#include "platform/text/textattachment.h"

TextAttachment::TextAttachment() : m_cell(std::make_unique<TextAttachmentCell>()) { }

TextAttachment::TextAttachment(std::unique_ptr<TextAttachmentCell> cell) : m_cell(std::move(cell))
{
    // A null cell is replaced by a base cell, which shows nothing.
    if (!m_cell)
        m_cell = std::make_unique<TextAttachmentCell>();
}

TextAttachment::~TextAttachment() = default;

QSharedPointer<TextAttachment> TextAttachment::fromVariant(const QVariant& value)
{
    // Only a value of exactly this metatype counts; anything else gives a null pointer.
    if (value.metaType() == QMetaType::fromType<QSharedPointer<TextAttachment>>())
        return value.value<QSharedPointer<TextAttachment>>();
    return {};
}

QVariant TextAttachment::toVariant(const QSharedPointer<TextAttachment>& attachment)
{
    return QVariant::fromValue(attachment);
}
