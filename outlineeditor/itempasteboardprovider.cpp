#include "outlineeditor/itempasteboardprovider.h"

#include "outlineeditor/itempasteboardutilities.h"
#include "outlineeditor/outlineeditortype.h"
#include "platform/pasteboard/pasteboard.h"
#include "platform/pasteboard/pasteboarditem.h"

QByteArray ItemPasteboardProvider::provideData(const QMimeData& data, const QString& type) const
{
    const std::shared_ptr<OutlineEditorType> editor = m_editor.lock();
    if (!editor)
        return QByteArray();
    const std::optional<QList<ItemType>> items =
        ItemPasteboardUtilities::readItemReferences(Pasteboard::forMimeData(&data), *editor);
    if (!items)
        return QByteArray();
    return editor->serializeItems(*items, {{QStringLiteral("type"), type}}).toUtf8();
}

void ItemPasteboardProvider::promiseWritableTypes(PasteboardItem& item, std::weak_ptr<OutlineEditorType> editor)
{
    // The MIME data owns the provider and travels whole (to the clipboard or a drag), so the
    // provider may read it back through a plain pointer.
    const QMimeData* data = item.mimeData();
    item.setDataProvider(
        [provider = ItemPasteboardProvider(std::move(editor)), data](const QString& type) {
            return provider.provideData(*data, type);
        },
        ItemPasteboardUtilities::writablePasteboardTypes());
}
