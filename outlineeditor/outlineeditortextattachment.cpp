/*
 * Builds a bullet cell from the string and attributes and gives it to the attachment; bulletCell
 * casts the attachment's cell back to that type.
 */
#include "outlineeditor/outlineeditortextattachment.h"

#include "outlineeditor/outlineeditorbullettextattachmentcell.h"

OutlineEditorTextAttachment::OutlineEditorTextAttachment(const QString& string, const TextAttributes& attributes)
    : TextAttachment(std::make_unique<OutlineEditorBulletTextAttachmentCell>(string, attributes))
{
}

OutlineEditorBulletTextAttachmentCell* OutlineEditorTextAttachment::bulletCell() const
{
    return static_cast<OutlineEditorBulletTextAttachmentCell*>(attachmentCell());
}
