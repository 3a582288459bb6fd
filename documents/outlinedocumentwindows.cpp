// The document's windows: making their controllers with the view state they start with,
// further windows (optionally focused on an item), and the document's whole text.
#include "documents/outlinedocument.h"

#include "documents/outlineeditorwindowcontroller.h"
#include "editorview/outlineeditorview.h"
#include "editorview/outlineeditorviewcontroller.h"
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditortype.h"

OutlineEditorWindowController* OutlineDocument::makeWindowController()
{
    auto* controller = new OutlineEditorWindowController();
    // Taken before the controller is added: a further window copies the front window's state.
    const std::shared_ptr<OutlineEditorType> editor = editorForSheet();
    controller->setOutlineEditorSerializedRestorableState(editor ? std::optional<QString>(editor->serializedRestorableState())
                                                                 : m_editorDefaultRestorableState);
    return controller;
}

OutlineEditorWindowController* OutlineDocument::makeWindowControllers()
{
    OutlineEditorWindowController* controller = makeWindowController();
    addWindowController(controller);
    return controller;
}

OutlineEditorWindowController* OutlineDocument::newWindowController(const std::optional<QString>& itemID)
{
    OutlineEditorWindowController* controller = makeWindowController();
    addWindowController(controller);
    const std::shared_ptr<OutlineEditorType> editor = controller->outlineEditor();
    if (editor && itemID) {
        if (const std::optional<ItemType> item = m_outline.itemForID(*itemID))
            editor->setFocusedItem(*item);
    }
    if (QWidget* window = controller->window()) {
        window->show();
        window->activateWindow();
    }
    return controller;
}

QString OutlineDocument::textContents()
{
    // The script's own string: decoding the saved bytes again would drop a leading U+FEFF.
    return m_outline.serialize({{QStringLiteral("type"), fileType()}}).value_or(QString());
}

void OutlineDocument::setTextContents(const QString& text)
{
    m_outline.replaceContentsWithSerialization(text, {{QStringLiteral("type"), fileType()}});
    // The outline takes a replacement of its whole text as a read; the file must get it.
    if (!isDocumentEdited())
        updateChangeCount(platform::DocumentChange::Done);
}
