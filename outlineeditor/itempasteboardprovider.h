// Makes the plain text of a dragged item when a receiver first asks for it: it reads the item
// references back from the pasteboard item it serves (so it answers for whatever items they
// name then) and has the writing editor serialize them for the requested type. It holds the
// editor weakly and no item, so a pasteboard item, on the clipboard or in a drag, keeps neither
// an editor nor an outline alive; once the editor is gone it provides nothing.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class OutlineEditorType;
class PasteboardItem;
class QMimeData;

class ItemPasteboardProvider {
public:
    explicit ItemPasteboardProvider(std::weak_ptr<OutlineEditorType> editor) : m_editor(std::move(editor)) { }

    // The data of `type` for the pasteboard item whose MIME data is `data`: empty when the
    // editor is gone or the data holds no references.
    QByteArray provideData(const QMimeData& data, const QString& type) const;

    // Promises the writable types on `item`, made by a provider for `editor` on request.
    static void promiseWritableTypes(PasteboardItem& item, std::weak_ptr<OutlineEditorType> editor);

private:
    std::weak_ptr<OutlineEditorType> m_editor;
};
