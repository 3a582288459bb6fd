// OutlineEditorView's pasteboard: copy and paste of the selection through the script editor,
// which alone turns items into text and text into items (so pasted outline text keeps its
// structure wherever it lands), and cut as one undo step.
#include "editorview/outlineeditorview.h"

#include "outlineeditor/itempasteboardutilities.h"
#include "outlineeditor/outlineeditortype.h"
#include "platform/pasteboard/pasteboard.h"
#include "platform/pasteboard/pasteboardtypes.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <memory>

bool OutlineEditorView::writeSelectionToPasteboard(QMimeData* data, const QString& type, bool onlyDisplayed) const
{
    const std::shared_ptr<OutlineEditorType> editor = outlineEditor();
    if (!editor)
        return false;
    const QString text = editor->serializeRange(
        selectedRange(), {{QStringLiteral("type"), type}, {QStringLiteral("onlyDisplayed"), onlyDisplayed}});
    // No text is a failure, not an empty clipboard reported as a copy.
    if (text.isEmpty())
        return false;
    data->setData(PasteboardTypes::mimeTypeForType(type), text.toUtf8());
    return true;
}

bool OutlineEditorView::readSelectionFromPasteboard(const QMimeData* data, const QString& type)
{
    const std::shared_ptr<OutlineEditorType> editor = outlineEditor();
    if (!editor || !isEditable())
        return false;
    const std::optional<QList<ItemType>> items =
        ItemPasteboardUtilities::readItems(Pasteboard::forMimeData(data), type, *editor);
    if (!items || items->isEmpty())
        return false;
    editor->replaceRangeWithItems(rangeForUserTextChange(), *items);
    return true;
}

void OutlineEditorView::writeSelectionToMimeData(QMimeData* data) const
{
    for (const QString& type : ItemPasteboardUtilities::writablePasteboardTypes())
        writeSelectionToPasteboard(data, type, false);
}

bool OutlineEditorView::readSelectionFromMimeData(const QMimeData* data)
{
    const QStringList held = Pasteboard::forMimeData(data).types();
    for (const QString& type : ItemPasteboardUtilities::readablePasteboardTypes())
        if (held.contains(type) && readSelectionFromPasteboard(data, type))
            return true;
    return false;
}

bool OutlineEditorView::copySelection()
{
    if (selectedRange().isEmpty())
        return false;
    auto data = std::make_unique<QMimeData>();
    bool wrote = false;
    for (const QString& type : ItemPasteboardUtilities::writablePasteboardTypes())
        wrote = writeSelectionToPasteboard(data.get(), type, false) || wrote;
    if (!wrote) {
        QApplication::beep();
        return false;
    }
    QApplication::clipboard()->setMimeData(data.release());
    return true;
}

void OutlineEditorView::cut()
{
    const std::shared_ptr<OutlineEditorType> editor = outlineEditor();
    const TextRange range = selectedRange();
    if (!editor || range.isEmpty() || !isEditable())
        return TextView::cut();
    if (!copySelection())
        return;
    // Not a typed deletion: the script editor would join it to the next Delete or Backspace in
    // one undo step. As its own edit it is undone alone.
    editor->replaceRangeWithString(range, QString());
}
