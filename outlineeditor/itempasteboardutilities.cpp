#include "outlineeditor/itempasteboardutilities.h"

#include "outlineeditor/outlineeditor.h"
#include "platform/pasteboard/pasteboard.h"
#include "platform/pasteboard/pasteboardtypes.h"

QString ItemPasteboardUtilities::itemReferenceType()
{
    return OutlineEditor::itemReferencePasteboardType();
}

QStringList ItemPasteboardUtilities::readablePasteboardTypes()
{
    return {itemReferenceType(), PasteboardTypes::Filenames,     PasteboardTypes::URL,
            PasteboardTypes::UTF8PlainText, PasteboardTypes::PlainText, PasteboardTypes::String};
}

QStringList ItemPasteboardUtilities::writablePasteboardTypes()
{
    return {PasteboardTypes::UTF8PlainText, PasteboardTypes::PlainText};
}

std::optional<QList<ItemType>> ItemPasteboardUtilities::readItemReferences(const Pasteboard& pasteboard,
                                                                           OutlineEditorType& editor)
{
    return readItems(pasteboard, itemReferenceType(), editor);
}

std::optional<QList<ItemType>> ItemPasteboardUtilities::readItems(const Pasteboard& pasteboard, const QString& type,
                                                                  OutlineEditorType& editor)
{
    if (!pasteboard.types().contains(type))
        return std::nullopt;
    QString text;
    if (type == PasteboardTypes::Filenames) {
        const QVariant list = pasteboard.propertyListForType(type);
        if (list.metaType() != QMetaType::fromType<QStringList>())
            return std::nullopt;
        text = list.toStringList().join(u'\n');
    } else {
        text = pasteboard.stringForType(type);
        // A URL list without a URL.
        if (type == PasteboardTypes::URL && text.isEmpty())
            return std::nullopt;
    }
    return editor.deserializeItems(text, {{QStringLiteral("type"), type}});
}

std::optional<QList<ItemType>> ItemPasteboardUtilities::readFirstItems(const Pasteboard& pasteboard,
                                                                       OutlineEditorType& editor)
{
    const QStringList held = pasteboard.types();
    for (const QString& type : readablePasteboardTypes()) {
        if (!held.contains(type))
            continue;
        std::optional<QList<ItemType>> items = readItems(pasteboard, type, editor);
        if (items && !items->isEmpty())
            return items;
    }
    return std::nullopt;
}
