// The native side of one script editor: an instance of the editor script's class
// "OutlineEditor" working on one outline. It owns the editor's text storage, the script editor,
// the sidebar model and the pasteboard items it hands out, and keeps no editing logic of its
// own: every read and change goes to the script editor by member name.
//
// Ownership: holders keep the editor in a shared_ptr; the text storage, the storage items and
// the proxy the script editor calls back through hold it weakly, so once the last holder lets go
// none of them reaches it again, not even while it is being released. Release runs in this
// order: the sidebar's destroy(), the end of the text storage's observation, the script
// editor's "destroy".
//
// Conversions: ranges go to the script as two numbers (location, length); absent options as
// an empty object; absent optional arguments as undefined (the pointer's item and handle as
// null); items as their script objects. Numbers read back are checked before use.
#pragma once

#include "outlineeditor/outlineeditortype.h"
#include "outlineeditor/outlineeditorviewcontrollerbase.h"
#include "platform/pasteboard/pasteboarditem.h"

#include <QPointer>
#include <memory>
#include <vector>

class OutlineEditor;
class OutlineEditorTextStorage;
class OutlineSidebar;
class StyleSheet;
class VetchScriptContext;

// What OutlineEditor::create answers: the editor, or why none was made.
struct OutlineEditorCreation {
    std::shared_ptr<OutlineEditor> editor;
    std::optional<ScriptError> error; // "the script editor could not be made: <cause>", with the script's stack
    bool ok() const { return editor != nullptr; }
};

class OutlineEditor : public OutlineEditorType, public std::enable_shared_from_this<OutlineEditor> {
public:
    // Makes the text storage, constructs the script editor with the outline, the style sheet's
    // script object and a new proxy, registers it with the class's "addOutlineEditor" and makes
    // the sidebar. The style sheet is not kept: styleSheet() stays none until a holder sets one.
    // When the script editor cannot be made (no class, the constructor or the registration
    // throws, or answers no object) no editor is made: a native editor without its script side
    // would take typing that never reaches the outline. The error is the caller's to report.
    static OutlineEditorCreation create(const Outline& outline, const std::shared_ptr<StyleSheet>& styleSheet,
                                        VetchScriptContext& context);
    ~OutlineEditor() override;

    // The names the host calls on the script editor: here, in the text storage and in its
    // storage items. The contract tests check each on a live script editor.
    struct ScriptMember {
        // properties ("selectedItems" and "displayedSelectedItems" are members of "selection")
        static inline const QString isUpdatingNativeBuffer = QStringLiteral("isUpdatingNativeBuffer");
        static inline const QString selection = QStringLiteral("selection");
        static inline const QString selectedItems = QStringLiteral("selectedItems");
        static inline const QString displayedSelectedItems = QStringLiteral("displayedSelectedItems");
        static inline const QString hoistedItem = QStringLiteral("hoistedItem");
        static inline const QString focusedItem = QStringLiteral("focusedItem");
        static inline const QString itemPathFilter = QStringLiteral("itemPathFilter");
        static inline const QString editorState = QStringLiteral("editorState");
        static inline const QString firstDisplayedItem = QStringLiteral("firstDisplayedItem");
        static inline const QString lastDisplayedItem = QStringLiteral("lastDisplayedItem");
        static inline const QString restorableState = QStringLiteral("restorableState");
        static inline const QString serializedRestorableState = QStringLiteral("serializedRestorableState");
        static inline const QString styleSheet = QStringLiteral("styleSheet");
        static inline const QString editorStyleElement = QStringLiteral("editorStyleElement");
        static inline const QString mouseOverItem = QStringLiteral("mouseOverItem");
        static inline const QString mouseOverItemHandle = QStringLiteral("mouseOverItemHandle");
        static inline const QString outline = QStringLiteral("outline");
        // functions ("addOutlineEditor" is a static of the class)
        static inline const QString addOutlineEditor = QStringLiteral("addOutlineEditor");
        static inline const QString destroy = QStringLiteral("destroy");
        static inline const QString replaceRangeWithString = QStringLiteral("replaceRangeWithString");
        static inline const QString moveSelectionToRange = QStringLiteral("moveSelectionToRange");
        static inline const QString moveSelectionToItems = QStringLiteral("moveSelectionToItems");
        static inline const QString focus = QStringLiteral("focus");
        static inline const QString toggleAttribute = QStringLiteral("toggleAttribute");
        static inline const QString onDidChangeHoistedItem = QStringLiteral("onDidChangeHoistedItem");
        static inline const QString onDidChangeFocusedItem = QStringLiteral("onDidChangeFocusedItem");
        static inline const QString onDidChangeItemPathFilter = QStringLiteral("onDidChangeItemPathFilter");
        static inline const QString serializeItems = QStringLiteral("serializeItems");
        static inline const QString serializeRange = QStringLiteral("serializeRange");
        static inline const QString deserializeItems = QStringLiteral("deserializeItems");
        static inline const QString replaceRangeWithItems = QStringLiteral("replaceRangeWithItems");
        static inline const QString moveBranches = QStringLiteral("moveBranches");
        static inline const QString performCommand = QStringLiteral("performCommand");
        static inline const QString evaluateScript = QStringLiteral("evaluateScript");
        static inline const QString getGuideRangesInRange = QStringLiteral("getGuideRangesInRange");
        static inline const QString clickedOnItemLink = QStringLiteral("clickedOnItemLink");
        static inline const QString getItemIDsInRange = QStringLiteral("getItemIDsInRange");
        static inline const QString getComputedStyleMetadataForItemIDs = QStringLiteral("getComputedStyleMetadataForItemIDs");
        static inline const QString getTrailingGapType = QStringLiteral("getTrailingGapType");
        static inline const QString getDisplayedBodyCharacterRange = QStringLiteral("getDisplayedBodyCharacterRange");
        static inline const QString getDisplayedBranchCharacterRange = QStringLiteral("getDisplayedBranchCharacterRange");
    };

    const ScriptValue& jsOutlineEditor() const { return m_jsOutlineEditor; }
    VetchScriptContext& scriptContext() const { return *m_context; }
    const std::vector<std::unique_ptr<PasteboardItem>>& pasteboardItems() const { return m_pasteboardItems; }

    // --- OutlineEditorType
    const Outline& outline() const override { return m_outline; }
    OutlineSidebarType* outlineSidebar() const override;
    OutlineEditorTextStorage* textStorage() const override { return m_textStorage.get(); }
    OutlineEditorViewControllerBase* outlineEditorViewController() const override;
    void setOutlineEditorViewController(OutlineEditorViewControllerBase* controller) override;

    TextRange selectedRange() const override;
    void setSelectedRange(TextRange range) override;
    QList<ItemType> selectedItems() const override;
    QList<ItemType> displayedSelectedItems() const override;
    void moveSelectionToItems(const ItemType& head, std::optional<qsizetype> headOffset = std::nullopt,
                              const std::optional<ItemType>& anchor = std::nullopt,
                              std::optional<qsizetype> anchorOffset = std::nullopt) override;
    void moveSelectionToRange(qsizetype head, std::optional<qsizetype> anchor = std::nullopt) override;
    void focus() override;

    std::optional<ItemType> hoistedItem() const override;
    void setHoistedItem(const ItemType& item) override;
    std::optional<ItemType> focusedItem() const override;
    void setFocusedItem(const std::optional<ItemType>& item) override;
    QString itemPathFilter() const override;
    void setItemPathFilter(const QString& filter) override;
    EditorState editorState() const override;
    void setEditorState(const EditorState& state) override;
    std::optional<ItemType> firstDisplayedItem() const override;
    std::optional<ItemType> lastDisplayedItem() const override;
    void toggleAttribute(const QString& name) override;

    Disposable onDidChangeHoistedItem(std::function<void()> callback) override;
    Disposable onDidChangeFocusedItem(std::function<void()> callback) override;
    Disposable onDidChangeItemPathFilter(std::function<void()> callback) override;

    ScriptValue restorableState() const override;
    void setRestorableState(const ScriptValue& state) override;
    QString serializedRestorableState() const override;
    void setSerializedRestorableState(const QString& state) override;

    QString serializeItems(const QList<ItemType>& items, const QVariantMap& options = {}) const override;
    QString serializeRange(TextRange range, const QVariantMap& options = {}) const override;
    QList<ItemType> deserializeItems(const QString& text, const QVariantMap& options = {}) const override;
    void replaceRangeWithString(TextRange range, const QString& text) override;
    void replaceRangeWithItems(TextRange range, const QList<ItemType>& items) override;
    void moveBranches(const std::optional<QList<ItemType>>& items, const ItemType& parent,
                      const std::optional<ItemType>& nextSibling = std::nullopt,
                      const QVariantMap& options = {}) override;

    void performCommand(const QString& command, const std::optional<ScriptValue>& options = std::nullopt) override;
    void performCommand(const QString& command, const QVariantMap& options) override;
    std::optional<QVariant> evaluateScript(const QString& script,
                                           const std::optional<QVariant>& options = std::nullopt) override;

    std::shared_ptr<StyleSheet> styleSheet() const override { return m_styleSheet; }
    // Runs the style update on every call, also for the sheet the editor already has.
    void setStyleSheet(const std::shared_ptr<StyleSheet>& styleSheet) override;
    const std::optional<ComputedStyle>& computedStyle() const override { return m_computedStyle; }
    int computedItemIndent() const override { return m_computedItemIndent; }

    std::optional<ItemType> mouseOverItem() const override;
    void setMouseOverItem(const std::optional<ItemType>& item) override;
    std::optional<ItemType> mouseOverItemHandle() const override;
    void setMouseOverItemHandle(const std::optional<ItemType>& item) override;
    QList<TextRange> guideRangesForOverlappingRange(TextRange range) const override;
    bool clickedOnItemLink(const ItemType& item, const QString& link) override;
    PasteboardItem* pasteboardItem(const ItemType& item) override;
    void releasePasteboardItem(const PasteboardItem* item) override;

    // The pasteboard type of item references: the identifier prefix + ".ItemReferencePboardType".
    static QString itemReferencePasteboardType();

private:
    OutlineEditor(const Outline& outline, VetchScriptContext& context);
    std::optional<ScriptError> construct(const std::shared_ptr<StyleSheet>& styleSheet);

    ScriptValue call(const QString& method, const QList<ScriptValue>& args = {}) const;
    ScriptValue read(const QString& property) const;
    void write(const QString& property, const ScriptValue& value) const;
    std::optional<ItemType> optionalItem(const QString& property) const;
    ScriptValue itemOr(const std::optional<ItemType>& item, const ScriptValue& absent) const;
    ScriptValue options(const QVariantMap& options) const;
    ScriptValue number(double value) const;
    Disposable subscribe(const QString& method, std::function<void()> callback);

    Outline m_outline;
    VetchScriptContext* m_context;
    mutable std::unique_ptr<OutlineSidebar> m_outlineSidebar; // made when first asked for
    std::unique_ptr<OutlineEditorTextStorage> m_textStorage;
    QPointer<OutlineEditorViewControllerBase> m_outlineEditorViewController;
    std::shared_ptr<StyleSheet> m_styleSheet;
    ScriptValue m_jsOutlineEditor;
    std::vector<std::unique_ptr<PasteboardItem>> m_pasteboardItems;
    std::optional<ComputedStyle> m_computedStyle;
    int m_computedItemIndent = 17;
};
