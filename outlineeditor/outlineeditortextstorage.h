// The text storage of one outline editor: one paragraph per displayed item, kept equal to the
// script editor's displayed text, with attributes filled lazily from per-item style records.
// Paragraphs end at "\n" alone, as the outline's lines do: a "\r", U+2029 or U+0085 read from a
// file is a character of its item's line.
//
// Edits travel both ways through replaceCharacters():
//   - a native edit (from the text view) is stored and sent to the script editor's
//     "replaceRangeWithString" inside one editing batch. An edit that reaches the end of the
//     text is stored with "\n" appended, so the text never loses its final line break; the
//     script editor receives the text without it.
//   - an edit the script editor pushes through its proxy (it reports "isUpdatingNativeBuffer"
//     true meanwhile) is stored only. So is every edit while the storage has no editor.
// Attributes are not kept in step: every edit drops the cached records of the paragraphs it
// touches and, when processed, resets them to the editor's base style, which leaves them
// unfilled; the next read fills them from their records (see the fill part below). A batch
// resets the paragraphs of each of its stretches, not everything between its first and last.
//
// Main thread only. Re-entrancy is expected: the script editor may call back into the storage
// while a native edit is being forwarded; isUpdatingNativeCount() marks that window.
#pragma once

#include "outlineeditor/nstextstoragebase.h"
#include "outlineeditor/outlineeditortextstorageitem.h"
#include "style/computedstyle.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OutlineEditor;

class OutlineEditorTextStorage : public NSTextStorageBase {
    Q_OBJECT
public:
    OutlineEditorTextStorage();
    ~OutlineEditorTextStorage() override;

    // Ends the storage's observation of its own processed edits.
    void cleanUp();

    std::shared_ptr<OutlineEditor> outlineEditor() const { return m_outlineEditor.lock(); }
    void setOutlineEditor(const std::weak_ptr<OutlineEditor>& editor) { m_outlineEditor = editor; }
    // The editor's base style: edited and invalidated paragraphs are reset to its inherited
    // values. Set by the view controller's style update.
    const std::optional<ComputedStyle>& outlineEditorComputedStyle() const { return m_outlineEditorComputedStyle; }
    void setOutlineEditorComputedStyle(const std::optional<ComputedStyle>& style) { m_outlineEditorComputedStyle = style; }

    unsigned isEditingCount() const { return m_isEditingCount; }
    // Non-zero while a native edit is being sent to the script editor.
    unsigned isUpdatingNativeCount() const { return m_isUpdatingNativeCount; }
    // True when the replacement under way comes from the script editor: also without an editor,
    // without a script editor, or when it does not answer "isUpdatingNativeBuffer".
    bool isUpdatingFromJS() const;
    // A bracket the script editor opened while it reported "isUpdatingNativeBuffer" (it keeps
    // that true until the bracket closes): the replacements inside are its own, and the flag is
    // not read again for each of them (thousands in one batch).
    void beginScriptUpdate() { ++m_scriptUpdateDepth; }
    void endScriptUpdate() { m_scriptUpdateDepth -= m_scriptUpdateDepth > 0 ? 1 : 0; }

    // --- editing primitives (the backing store changes, then the edit is reported)
    void replaceCharacters(TextRange range, const QString& text) override;
    // A batch of the script editor's replacements, in one editing bracket: each replaces
    // `range` (in the coordinates the ones before it left) with `length` characters, which
    // textOf(k) answers for replacement k when it is made, in one part or more: asked in order
    // until its parts make `length` characters (or it answers an empty part), each view read
    // before the next ask. Ranges are clamped by the caller. In text order (as the script
    // sends them), the cached records of the paragraphs they touch are dropped in one pass.
    struct ScriptReplacement {
        TextRange range;
        qsizetype length = 0;
    };
    void replaceCharactersFromScript(const std::vector<ScriptReplacement>& replacements,
                                     const std::function<QStringView(size_t)>& textOf);
    // Makes room for `count` more characters in the characters' buffer, so that a text put in by
    // several calls grows it once.
    void reserveCharacters(qsizetype count) { backingStorage().reserveCharacters(count); }
    // From this many replacements of a batch, or stretches of a processed edit, on, the records
    // and styles they touch are found in one pass over the styled runs instead of one look per
    // replacement and per stretch. Both ways drop and reset the same paragraphs (tests compare).
    size_t batchedFrom() const { return m_batchedFrom; }
    void setBatchedFrom(size_t count) { m_batchedFrom = std::max<size_t>(count, 1); }
    void setAttributes(const TextAttributes& attributes, TextRange range) override;
    void addAttributes(const TextAttributes& attributes, TextRange range) override;
    void beginEditing() override;
    void endEditing() override;
    void invalidateAttributesInRange(TextRange range) override;
    void ensureAttributesAreFixedInRange(TextRange range) override;
    bool fixesAttributesLazily() const override;

    // The script editor's request to restyle a range: its paragraphs lose their cached records
    // and are reset. An empty range does nothing.
    void invalidateRange(TextRange range);
    // Drops the cached records of the paragraphs covering the range; attributes stay.
    void invalidateItemsInRange(TextRange range);
    // Drops the cached record of the paragraph starting at `location`, read from the backing
    // store so that no fill starts.
    void removeCachedStorageItemAtParagraph(qsizetype location);

    // --- style records (outlineeditortextstoragefill.cpp)
    void fillBackingStoreAttributesInRange(TextRange range) override;
    // The script editor's ids of the paragraphs covering the range, in text order.
    QStringList itemIDsInRange(TextRange range) const;
    // The records of the paragraphs covering the range, fetched when missing, in text order;
    // ids the script answered no record for are left out.
    QList<OutlineEditorTextStorageItem> storageItemsInRange(TextRange range);
    // Fetches the records of the ids not yet cached, in one script call.
    void fillStorageItemCache(const QStringList& ids);
    std::optional<OutlineEditorTextStorageItem> storageItemForID(const QString& id);
    // The record of the paragraph at `index`, filling the paragraph first when it is unfilled.
    std::optional<OutlineEditorTextStorageItem> storageItemAt(qsizetype index, TextRange* effectiveRange = nullptr);
    // The record of the paragraph at `index` without filling it or its neighbours: its own
    // when it is filled, else the script editor's for that paragraph alone. For a look at a
    // line that is not shown.
    std::optional<OutlineEditorTextStorageItem> storageItemOfParagraphAt(qsizetype index);
    qsizetype cachedStorageItemCount() const { return m_idsToStorageItems.size(); }
    bool hasCachedStorageItem(const QString& id) const { return m_idsToStorageItems.contains(id); }

private:
    void didProcessEditing(int editedMask, TextRange editedRange, qsizetype changeInLength);
    void resetParagraphs(TextRange paragraphRange);
    // For ranges in text order, disjoint: drops the cached records of the paragraphs each
    // touches (as invalidateItemsInRange(paragraphRange(range)) would) and, with `reset`, resets
    // those paragraphs too, reading only the runs that are not of the plain style.
    void invalidateItemsTouching(const std::vector<TextRange>& ranges, bool reset);
    // A paragraph whose fill failed: the base style and an empty "StorageItemID", in the backing
    // store only (outlineeditortextstoragefill.cpp).
    void markFilledWithoutRecord(TextRange paragraph);
    bool isFilledWithoutRecord(qsizetype location) const;

    std::weak_ptr<OutlineEditor> m_outlineEditor;
    unsigned m_isEditingCount = 0;
    unsigned m_isUpdatingNativeCount = 0;
    unsigned m_scriptUpdateDepth = 0;
    size_t m_batchedFrom = 16;
    QHash<QString, OutlineEditorTextStorageItem> m_idsToStorageItems;
    std::optional<ComputedStyle> m_outlineEditorComputedStyle;
    QMetaObject::Connection m_processingObservation;
};
