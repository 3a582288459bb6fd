// The editor's text view. On the text layer's view it adds what concerns geometry and typing:
//   - where the text container sits: padding above and below the text as fractions of the
//     visible height, an optional editor-wide wrap width centred in the view, and half an
//     indent that keeps the first line clear of the top (the inset computation, run when the
//     visible part changes size and after every change of a wrap width or padding);
//   - the caret: its width, the redisplay of whole-width bands around it, and the rule that it
//     never stands after the text's final line break;
//   - typing: the caret after an insertion, tag completion after a typed character, the hover
//     item cleared by every key, and typewriter scrolling, which keeps the caret line at a
//     fixed fraction of the visible height;
//   - the clip view (its viewport), which never scrolls sideways.
// Pointer and text checking (outlineeditorviewpointer.cpp, outlineeditorviewtextchecking.cpp):
//   - storageItemPick(): the one hit test of the editor, the item under a point and whether the
//     point is on its handle; hover tells the script editor which item and handle the pointer
//     is over; a press on a handle is left to the handle gestures (OutlineEditorHandleGestures);
//     the cursor is the arrow over a handle, a cursor attribute's cursor, else the I-beam;
//   - the eight text-checking switches, kept equal to their user defaults both ways: the view
//     starts from the defaults (without storing anything), a changed default reaches every
//     view, and a change made through the view is stored back when it differs;
//   - spelling as you type: the misspelt words of what is drawn are marked by a temporary
//     attribute of the layout manager, and the context menu offers suggestions, Learn and
//     Ignore; smart quotes, dashes and text replacement are made as the user types;
//   - font and colour changes are refused unless the view is rich text.
// Drag and drop (outlineeditorviewdragging.cpp): an item dragged from its handle, drops of
// items, file names, URLs and text above, below or on an item, and the drop indicator.
// The view holds its editor weakly; whoever installs the text system (the view controller, or
// OutlineEditorViewInstaller meanwhile) sets it and the style-driven properties.
//
// Numbers that come from style sheets are checked: a negative wrap column or one whose width
// overflows, a wrap width below the narrowest line, and a fraction of the visible height
// outside 0 to 1 are clamped, with a warning that names the value.
#pragma once

#include "outlineeditor/outlineeditortextstorageitem.h"
#include "platform/printing.h"
#include "platform/text/textview.h"
#include "platform/textchecking/textcheckingswitches.h"
#include "platform/textchecking/textsubstitutions.h"

#include <QColor>
#include <QLoggingCategory>
#include <QPainterPath>
#include <memory>
#include <optional>

class DraggingInfo;
class PasteboardItem;
class QDrag;
class OutlineEditorTextClipView;
class OutlineEditorTextContainer;
class OutlineEditorType;

Q_DECLARE_LOGGING_CATEGORY(lcEditorView)

// The item under a point: its style record, the character there, whether the point lies within
// the item's height and whether it lies on the item's handle.
struct StorageItemPick {
    OutlineEditorTextStorageItem storageItem;
    qsizetype characterIndex = 0;
    bool itemContainsPoint = false;
    bool handleContainsPoint = false;
};

// Where a drop goes relative to the item under the pointer.
enum class ItemDropLocation { On, Above, Below };

// A drop target: the item under the pointer and where the drop goes relative to it.
struct StorageItemDropTargetPick {
    StorageItemPick storageItemPick;
    ItemDropLocation dropLocation = ItemDropLocation::On;

    // The item that receives the drop: the item itself (on) or its parent (above, below).
    std::optional<ItemType> parentItem() const;
    // The item the drop goes before: the item's first child (on), the item (above) or its next
    // sibling (below); none for after the parent's last child.
    std::optional<ItemType> nextSiblingItem() const;
};

class OutlineEditorView : public TextView, public platform::PrintableView {
    Q_OBJECT
public:
    static constexpr qreal DefaultItemIndentPerLevel = 20.0;
    static constexpr qreal DefaultInsertionPointWidth = 2.0;
    // Wrap widths stay within what a text container can be.
    static constexpr qint64 MaximumWrapWidth = qint64(1e7);

    explicit OutlineEditorView(QWidget* parent = nullptr);
    ~OutlineEditorView() override;

    std::shared_ptr<OutlineEditorType> outlineEditor() const { return m_outlineEditor.lock(); }
    void setOutlineEditor(const std::weak_ptr<OutlineEditorType>& editor) { m_outlineEditor = editor; }
    OutlineEditorTextClipView* clipView() const { return m_clipView; }

    // --- style-driven settings
    qreal uiScale() const { return m_uiScale; }
    void setUiScale(qreal scale) { m_uiScale = scale; }
    // Gives the indent and the item wrap width to the view's outline container, after the text
    // system was replaced.
    void applySettingsToTextContainer();
    // Passed on to an outline container with half of it as its line fragment padding.
    qreal itemIndentPerLevel() const { return m_itemIndentPerLevel; }
    void setItemIndentPerLevel(qreal indent);
    // 0 or less: off.
    qreal typewriterScrollingPercent() const { return m_typewriterScrollingPercent; }
    void setTypewriterScrollingPercent(qreal fraction);
    // Columns of average characters (0: no wrap) and the widths in points they make.
    qint64 editorWrapToColumn() const { return m_editorWrapToColumn; }
    void setEditorWrapToColumn(qint64 columns);
    qint64 editorWrapToWidth() const { return m_editorWrapToWidth; }
    void setEditorWrapToWidth(qint64 width);
    qint64 itemWrapToColumn() const { return m_itemWrapToColumn; }
    void setItemWrapToColumn(qint64 columns);
    qreal itemWrapToWidth() const { return m_itemWrapToWidth; }
    void setItemWrapToWidth(qreal width);
    qreal topMarginViewportPaddingPercent() const { return m_topMarginViewportPaddingPercent; }
    void setTopMarginViewportPaddingPercent(qreal fraction);
    qreal bottomMarginViewportPaddingPercent() const { return m_bottomMarginViewportPaddingPercent; }
    void setBottomMarginViewportPaddingPercent(qreal fraction);
    // x is added to the container's x; y is the container's y.
    QPointF originOffset() const { return m_originOffset; }
    void setOriginOffset(QPointF offset) { m_originOffset = offset; }
    qreal minSideMargin() const { return m_minSideMargin; }
    void setMinSideMargin(qreal margin) { m_minSideMargin = margin; }
    QColor dropTargetIndicatorColor() const { return m_dropTargetIndicatorColor; }
    void setDropTargetIndicatorColor(const QColor& color) { m_dropTargetIndicatorColor = color; }
    // Drawn over the text, in view coordinates.
    const std::optional<QPainterPath>& dropTargetIndicator() const { return m_dropTargetIndicator; }
    void setDropTargetIndicator(const std::optional<QPainterPath>& path);

    // --- state
    // Set by every insertion, cleared when a key arrives.
    bool didInsertText() const { return m_didInsertText; }
    // The visible height the last full inset computation saw.
    qreal lastContentHeight() const { return m_lastContentHeight; }
    bool forceProcessSetFrame() const { return m_forceProcessSetFrame; }

    // The width of "abcdefghijklmnopqrstuvwxyz" in the typing attributes over 27, rounded up.
    qint64 averageCharacterWidth() const;

    // --- geometry
    // The visible part of the view; a new size runs the inset computation, which only
    // compares when neither the integral frame nor the visible height changed.
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame);
    // Lays the whole text out again and recomputes the insets.
    void invalidateAndForceLayout();
    // The caret's rectangle at the selection's start, for a proposed one (used when the view
    // has no layout to measure with).
    QRectF cursorRect(const QRectF& proposed) const;
    // (The spelling is the one scripts and menus know.)
    void doTypewriterSrolling();
    // Where a typewriter scroll puts the clip view's origin.
    QPointF scrollPointForTypewriterScrolling() const;

    // --- pointer
    // The pick at `point` (view coordinates): none past the last character, without an outline
    // storage or without a storage item there.
    std::optional<StorageItemPick> storageItemPick(QPointF point) const;

    // --- text checking
    bool isTextCheckingEnabled(TextCheckingSwitch which) const { return m_textChecking.value(which); }
    // Sets the switch, then stores the value the view took into its user default when the two
    // differ.
    void setTextCheckingEnabled(TextCheckingSwitch which, bool on);
    static const QString& defaultsKey(TextCheckingSwitch which);
    // The user's text replacements; empty gives the built-in table.
    const ReplacementTable& textReplacements() const { return m_textReplacements; }
    void setTextReplacements(const ReplacementTable& table) { m_textReplacements = table; }
    // Marks the misspelt words of `range` (widened to whole paragraphs) and of nothing else;
    // drawing checks what it draws this way, so a long text is never checked all at once.
    void checkSpellingInRange(TextRange range);
    // Checks the text that is visible.
    void checkTextInVisibleRect();
    // Font and colour panel changes: refused unless the view is rich text.
    Q_INVOKABLE void changeFont(QObject* sender);
    Q_INVOKABLE void changeAttributes(QObject* sender);
    Q_INVOKABLE void changeColor(QObject* sender);
    Q_INVOKABLE void changeDocumentBackgroundColor(QObject* sender);
    Q_INVOKABLE bool validateMenuItem(QAction* item);

    // --- pasteboard (outlineeditorviewpasteboard.cpp)
    // Writes the selection as the script editor serializes it for `type` (with "onlyDisplayed")
    // under that type. False, writing nothing, without an editor or when the script made no text.
    bool writeSelectionToPasteboard(QMimeData* data, const QString& type, bool onlyDisplayed) const;
    // Replaces the selection with the items the script editor makes of the data of `type`;
    // false without an editor or when the data makes no items.
    bool readSelectionFromPasteboard(const QMimeData* data, const QString& type);
    // Copy writes the selection, with its hidden descendants, for each writable type.
    void writeSelectionToMimeData(QMimeData* data) const override;
    // Paste reads the first readable type, in the reading order, that makes items.
    bool readSelectionFromMimeData(const QMimeData* data) override;
    // The selection on the clipboard; the clipboard is left as it was (and false answered) when
    // the script made no text of it.
    bool copySelection();
    void copy() override { copySelection(); }
    // Copy, then the selection's deletion as one undo step of its own; nothing is deleted when
    // nothing could be copied.
    void cut() override;
    using TextView::paste;
    // The Edit menu's actions.
    Q_INVOKABLE void copy(QObject*) { copy(); }
    Q_INVOKABLE void cut(QObject*) { cut(); }
    Q_INVOKABLE void paste(QObject*) { paste(); }

    // --- drag and drop of items (outlineeditorviewdragging.cpp)
    // Drags the picked item from its handle with an image of its displayed branch; runs the
    // drag to its end (Qt's drag loop). Nothing happens without a script editor or an outline
    // layout manager.
    void beginDraggingItem(const StorageItemPick& pick, QMouseEvent* event);
    // The drag beginDraggingItem() runs, made ready (the pick stored, the editor's pasteboard
    // item of the picked item as its data, the branch's image pressed at `pressPoint`, in view
    // coordinates); null when no drag can start.
    QDrag* itemDrag(const StorageItemPick& pick, QPointF pressPoint);
    // The end of an item drag that Qt reported as `action` on `target` (null: another program).
    // Only a move onto a target of this program that did not move the items itself deletes the
    // dragged branches, as one command; a drop elsewhere is a copy. The pick is cleared and the
    // drag's pasteboard item released.
    void draggingItemEnded(const QMimeData* data, Qt::DropAction action, QObject* target);
    const std::optional<StorageItemPick>& mouseHandleDraggedStorageItemPick() const
    {
        return m_mouseHandleDraggedStorageItemPick;
    }
    // The target of a drag at its location: Shift drops on the item, else above it over its
    // upper half and below it from the middle down. None off the items.
    std::optional<StorageItemDropTargetPick> dropTargetPick(const DraggingInfo& info) const;
    // What a drop at the drag's location would do (a drag operation value); the target becomes
    // the current one, so the indicator shows even where the drop is refused.
    unsigned dragOperation(const DraggingInfo& info);
    // Performs the drop at the drag's location when its validation allows it.
    bool performDragOperation(const DraggingInfo& info);
    const std::optional<StorageItemDropTargetPick>& dropTargetStorageItemPick() const
    {
        return m_dropTargetStorageItemPick;
    }
    void setDropTargetStorageItemPick(const std::optional<StorageItemDropTargetPick>& pick);

    // --- printing (outlineeditorviewprinting.cpp)
    // Keys of the print info's dictionary that the print hook reads: the address of the chosen
    // style sheet, and whether the background colour prints (false clears it).
    static inline const QString PrintStyleSheetURLKey = QStringLiteral("PrintStyleSheetURLDefaultsKey");
    static inline const QString PrintBackgroundColorKey = QStringLiteral("PrintBackgroundColorDefaultsKey");
    // The print hook: with the view controller as delegate and a running print operation, the
    // chosen style sheet (built once from its address; without one the view keeps its sheet)
    // and a cleared background when the background is not printed; then the whole text is laid
    // out.
    void beginDocument() override;
    // The view becomes as large as a page (scroll bars off), so its container wraps to the page.
    void setPrintPageSize(QSizeF pageSize) override;
    // The pages end at line boundaries: a page holds the lines that fit whole below its top; only
    // a line taller than a page is cut.
    QList<QRectF> pageRects(QSizeF pageSize) override;
    // The background (unless clear) and the text of `rect`, without caret or spelling marks.
    void drawPageRect(QPainter* painter, const QRectF& rect) override;
    qreal printingResolution() const override;

    // --- the text view's hooks
    QCursor cursorForPoint(QPointF point) const override;
    void mouseMovedOverText(QPointF point) override;
    void mouseExitedText() override;
    void mouseDownInText(QPointF point, QMouseEvent* event) override;
    QMenu* menuForEvent(QContextMenuEvent* event) override;
    void moveToBeginningOfDocument(SelectionMove move = SelectionMove::Collapse) override;
    void moveToEndOfDocument(SelectionMove move = SelectionMove::Collapse) override;
    QPointF textContainerOrigin() const override;
    QRectF insertionPointRect() const override;
    // Redraws a band across the whole width, two of the rectangle's heights above and below it.
    void setNeedsDisplayInRect(const QRectF& rect) override;
    // A caret at the end of a text that is not empty stands before its final line break.
    void setSelectedRanges(TextRange range, SelectionAffinity affinity, bool stillSelecting) override;
    void insertText(const QString& text) override;
    void doCommand(const QString& command) override;
    void scrollToPoint(QPointF point) override;

protected:
    // A drag of this view's own selected text (no item references), which moves as text.
    bool isOwnTextDrag(QEvent* event) const;
    // Drags over the viewport are the items', but for the view's own selected text.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void drawRect(QPainter* painter, const QRectF& rect) override;

private:
    // The indicator of the current drop target: a line with a circle at its left end above or
    // below the item, a rounded rectangle around it for a drop on it.
    void updateDropTargetIndicator();
    // The item rectangle of the pick's displayed body, in view coordinates.
    QRectF dropTargetItemRect(const StorageItemPick& pick) const;
    // After a changed wrap width or padding fraction: the whole layout and the insets again.
    void relayout();
    OutlineEditorTextContainer* outlineContainer() const;
    // Start-up of the text-checking switches: each from its user default, then observed.
    void setUpTextChecking();
    // When `typed` makes a smart quote, dash or text replacement: the one edit that types it
    // with the substitution made (the range it replaces and its text).
    std::optional<std::pair<TextRange, QString>> substitutionForTyping(const QString& typed) const;
    // The switch took a new value: spelling marks are dropped or drawn.
    void textCheckingChanged(TextCheckingSwitch which);
    // The spelling entries (suggestions, Learn, Ignore) for the misspelt word at `index`, put at
    // the top of `menu`.
    void addSpellingItems(QMenu* menu, qsizetype index);
    void addTextCheckingMenus(QMenu* menu);
    void setMouseOver(const std::optional<StorageItemPick>& pick);
    // A fraction of the visible height, clamped to 0..1 with a warning naming `what`.
    static qreal checkedFraction(qreal fraction, const char* what);

    std::weak_ptr<OutlineEditorType> m_outlineEditor;
    OutlineEditorTextClipView* m_clipView = nullptr;
    qreal m_uiScale = 1.0;
    qreal m_itemIndentPerLevel = DefaultItemIndentPerLevel;
    qreal m_typewriterScrollingPercent = 0;
    bool m_didInsertText = false;
    qint64 m_editorWrapToColumn = 0;
    qint64 m_editorWrapToWidth = 0;
    qint64 m_itemWrapToColumn = 0;
    qreal m_itemWrapToWidth = 0;
    qreal m_topMarginViewportPaddingPercent = 0;
    qreal m_bottomMarginViewportPaddingPercent = 0;
    QPointF m_originOffset;
    qreal m_minSideMargin = 0;
    qreal m_lastContentHeight = 0;
    bool m_forceProcessSetFrame = false;
    QRectF m_frame;
    QColor m_dropTargetIndicatorColor = Qt::black;
    std::optional<QPainterPath> m_dropTargetIndicator;
    std::optional<StorageItemDropTargetPick> m_dropTargetStorageItemPick;
    std::optional<StorageItemPick> m_mouseHandleDraggedStorageItemPick;
    // The editor's pasteboard item of the current item drag, released when the drag ends.
    const PasteboardItem* m_draggedPasteboardItem = nullptr;
    TextCheckingSwitches m_textChecking;
    ReplacementTable m_textReplacements;
};
