// The task bullet: an attachment on the first character of a task line whose cell draws a
// short text in that character's attributes. Made afresh each time the line is filled, so a
// changed style reaches the bullet with the next fill.
#pragma once

#include "platform/text/textattachment.h"
#include "platform/text/textattributes.h"

#include <QString>

class OutlineEditorBulletTextAttachmentCell;

class OutlineEditorTextAttachment : public TextAttachment {
public:
    // The text of every task bullet: an en dash and a space.
    static inline const QString BulletString = QStringLiteral("\u2013 ");

    OutlineEditorTextAttachment(const QString& string, const TextAttributes& attributes);

    OutlineEditorBulletTextAttachmentCell* bulletCell() const;
};
