// The editor interface every controller uses. OutlineEditor is its one implementation: each
// member passes to the script editor by member name (see outlineeditor.h for the conversions).
// Reads without a script editor answer their empty value.
#pragma once

#include "platform/text/textrange.h"
#include "style/computedstyle.h"
#include "style/stylesheetholder.h"
#include "vetch/disposable.h"
#include "vetch/outline/item.h"
#include "vetch/outline/outline.h"
#include "vetch/scriptvalue.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class OutlineEditorTextStorage;
class OutlineEditorViewControllerBase;
class OutlineSidebarType;
class PasteboardItem;

// The hoisted item, the focused item and the item-path filter; absent parts reach the script
// as undefined.
struct EditorState {
    std::optional<ItemType> hoistedItem;
    std::optional<ItemType> focusedItem;
    std::optional<QString> itemPathFilter;
};

class OutlineEditorType : public StylesheetHolder {
public:
    ~OutlineEditorType() override = default;

    virtual const Outline& outline() const = 0;
    virtual OutlineSidebarType* outlineSidebar() const = 0;
    virtual OutlineEditorTextStorage* textStorage() const = 0;
    virtual OutlineEditorViewControllerBase* outlineEditorViewController() const = 0;
    virtual void setOutlineEditorViewController(OutlineEditorViewControllerBase* controller) = 0;

    // --- selection
    virtual TextRange selectedRange() const = 0;
    virtual void setSelectedRange(TextRange range) = 0;
    virtual QList<ItemType> selectedItems() const = 0;
    virtual QList<ItemType> displayedSelectedItems() const = 0;
    virtual void moveSelectionToItems(const ItemType& head, std::optional<qsizetype> headOffset = std::nullopt,
                                      const std::optional<ItemType>& anchor = std::nullopt,
                                      std::optional<qsizetype> anchorOffset = std::nullopt) = 0;
    virtual void moveSelectionToRange(qsizetype head, std::optional<qsizetype> anchor = std::nullopt) = 0;
    virtual void focus() = 0;

    // --- what is displayed
    // The root when nothing is hoisted; none only when the script editor answers none, which is
    // its fault (logged), never a made-up item.
    virtual std::optional<ItemType> hoistedItem() const = 0;
    virtual void setHoistedItem(const ItemType& item) = 0;
    virtual std::optional<ItemType> focusedItem() const = 0;
    virtual void setFocusedItem(const std::optional<ItemType>& item) = 0;
    virtual QString itemPathFilter() const = 0;
    virtual void setItemPathFilter(const QString& filter) = 0;
    virtual EditorState editorState() const = 0;
    virtual void setEditorState(const EditorState& state) = 0;
    virtual std::optional<ItemType> firstDisplayedItem() const = 0;
    virtual std::optional<ItemType> lastDisplayedItem() const = 0;
    virtual void toggleAttribute(const QString& name) = 0;

    // Each callback runs after every change until the answer is disposed.
    virtual Disposable onDidChangeHoistedItem(std::function<void()> callback) = 0;
    virtual Disposable onDidChangeFocusedItem(std::function<void()> callback) = 0;
    virtual Disposable onDidChangeItemPathFilter(std::function<void()> callback) = 0;

    // --- view state
    virtual ScriptValue restorableState() const = 0;
    virtual void setRestorableState(const ScriptValue& state) = 0; // empty: null
    virtual QString serializedRestorableState() const = 0;
    virtual void setSerializedRestorableState(const QString& state) = 0;

    // --- items and text (options: {} when empty)
    virtual QString serializeItems(const QList<ItemType>& items, const QVariantMap& options = {}) const = 0;
    virtual QString serializeRange(TextRange range, const QVariantMap& options = {}) const = 0;
    virtual QList<ItemType> deserializeItems(const QString& text, const QVariantMap& options = {}) const = 0;
    virtual void replaceRangeWithString(TextRange range, const QString& text) = 0;
    virtual void replaceRangeWithItems(TextRange range, const QList<ItemType>& items) = 0;
    virtual void moveBranches(const std::optional<QList<ItemType>>& items, const ItemType& parent,
                              const std::optional<ItemType>& nextSibling = std::nullopt,
                              const QVariantMap& options = {}) = 0;

    // --- commands and scripts
    virtual void performCommand(const QString& command, const std::optional<ScriptValue>& options = std::nullopt) = 0;
    virtual void performCommand(const QString& command, const QVariantMap& options) = 0;
    // The script's result, exchanged as JSON under "_wrappedValue"; a JSON null answers a
    // present QVariant holding nullptr.
    virtual std::optional<QVariant> evaluateScript(const QString& script,
                                                   const std::optional<QVariant>& options = std::nullopt) = 0;

    // --- style
    virtual const std::optional<ComputedStyle>& computedStyle() const = 0;
    virtual int computedItemIndent() const = 0;

    // --- pointer, guides, links, pasteboard
    virtual std::optional<ItemType> mouseOverItem() const = 0;
    virtual void setMouseOverItem(const std::optional<ItemType>& item) = 0;
    virtual std::optional<ItemType> mouseOverItemHandle() const = 0;
    virtual void setMouseOverItemHandle(const std::optional<ItemType>& item) = 0;
    virtual QList<TextRange> guideRangesForOverlappingRange(TextRange range) const = 0;
    virtual bool clickedOnItemLink(const ItemType& item, const QString& link) = 0;
    virtual PasteboardItem* pasteboardItem(const ItemType& item) = 0;
    // Forgets a pasteboard item made by pasteboardItem() (a drag's, once the drag ended).
    virtual void releasePasteboardItem(const PasteboardItem* item) = 0;
};
