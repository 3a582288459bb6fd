/*
 * Builds the layout manager and text container around an editor's text storage and pushes the
 * editor's computed style into all three. applyComputedStyle reads the editor through the layout
 * manager, so it always styles the editor this system was built with.
 */
#include "outlineeditor/outlineeditortextsystem.h"

#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditortextstorage.h"

OutlineEditorTextSystem::OutlineEditorTextSystem(const std::shared_ptr<OutlineEditor>& editor, QSizeF containerSize)
    : m_layoutManager(std::make_unique<OutlineEditorLayoutManager>(editor)),
      m_textContainer(std::make_unique<OutlineEditorTextContainer>(containerSize))
{
    m_textContainer->setWidthTracksTextView(true);
    m_textContainer->setHeightTracksTextView(false);
    m_layoutManager->addTextContainer(m_textContainer.get());
    // Without an editor the layout manager gets no storage; textStorage() then answers null and
    // applyComputedStyle skips the storage step.
    m_layoutManager->setTextStorage(editor ? editor->textStorage() : nullptr);
}

OutlineEditorTextSystem::~OutlineEditorTextSystem() = default;

OutlineEditorTextStorage* OutlineEditorTextSystem::textStorage() const
{
    // Answers null when the storage is not an outline storage.
    return dynamic_cast<OutlineEditorTextStorage*>(m_layoutManager->textStorage());
}

bool OutlineEditorTextSystem::applyComputedStyle()
{
    const std::shared_ptr<OutlineEditorType>& editor = m_layoutManager->outlineEditor();
    if (!editor || !editor->computedStyle())
        return false;
    const ComputedStyle style = *editor->computedStyle();
    m_layoutManager->setOutlineEditorComputedStyle(style);
    // This has to come after the layout manager takes the style, because the advance is read from
    // it.
    m_textContainer->setRoomForTrailingInvisibles(m_layoutManager->newlineGapInvisibleAdvance());
    m_textContainer->setItemIndentPerLevel(editor->computedItemIndent());
    // Estimates of lines not laid out yet use the base font.
    if (const std::optional<QFont> font = style.font())
        m_layoutManager->setDefaultFont(*font);

    if (OutlineEditorTextStorage* storage = textStorage()) {
        storage->setOutlineEditorComputedStyle(style);
        const TextRange all(0, storage->length());
        // Cached items are invalidated over the whole text. The base attributes are then set
        // inside one begin/end editing pair, so the reset is a single edit.
        storage->invalidateItemsInRange(all);
        storage->beginEditing();
        storage->setAttributes(style.inheritedAttributedStringValues(), all);
        storage->endEditing();
    }
    return true;
}
