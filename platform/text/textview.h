// The text view: one text container of one layout manager shown in a scroll area, with a
// caret, a selection, input methods, keyboard commands, the mouse, completion, a context menu
// and drag and drop. The selection (TextSelection), the mouse's drag-select tracking
// (DragSelectTracker) and the input method's composition (InputComposition) are kept in
// classes of their own.
//
// Coordinates: "view coordinates" are those of the whole text as if unscrolled (the document);
// the viewport shows documentVisibleRect() of it. The container sits at textContainerOrigin().
//
// Every key becomes a named command (doCommand) whose action is a virtual method, so a
// subclass or the delegate can take any of them over, Tab and Shift-Tab included. Every change
// the user makes passes shouldChangeTextInRange(), replaceCharactersInRange() and
// didChangeText(), so an owner can intercept changes and keep undo itself.
//
// What a subclass overrides (the editor view derives from this class):
//   - the container's place: textContainerOrigin(); frame changes: resizeEvent(); scrolls to a
//     point: scrollToPoint(); the viewport (a subclass may install its own with setViewport()):
//     setupViewport();
//   - the caret: insertionPointRect() and drawInsertionPoint(); redisplay of a part of the view
//     (the caret's included): setNeedsDisplayInRect(); the whole drawing: drawRect();
//   - the selection: setSelectedRanges(), where every change arrives;
//   - typing and keys: keyPressEvent(), doCommand(), insertText() and every action (moves,
//     inserts, deletes, clipboard, undo);
//   - edits: shouldChangeTextInRange(), replaceCharactersInRange(), didChangeText();
//   - the mouse, in view coordinates: mouseDownInText(), mouseDraggedInText(), mouseUpInText();
//     hover: mouseEnteredText(), mouseMovedOverText(), mouseExitedText(), cursorForPoint();
//   - drag and drop: dragOperationForDrop(), performDrop(), dragExited(), dragEnded(),
//     beginDraggingSelection(); the pasteboard: writeSelectionToMimeData(),
//     readSelectionFromMimeData();
//   - completion: rangeForUserCompletion(), completionsForPartialWordRange(), complete();
//   - the context menu: menuForEvent().
// The Qt event handlers behind these hooks are final: a subclass takes the hook instead.
#pragma once

#include "platform/text/dragselecttracker.h"
#include "platform/text/inputcomposition.h"
#include "platform/text/textattributes.h"
#include "platform/text/textdisplay.h"
#include "platform/text/textrange.h"
#include "platform/text/textselection.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QPointer>
#include <memory>

class CompletionPopup;
class LayoutManager;
class QMenu;
class QMimeData;
class QUndoStack;
class TextContainer;
class TextStorage;
class TextFinder;
class TextViewDelegate;

class TextView : public QAbstractScrollArea, public TextDisplay {
    Q_OBJECT
public:
    // A view with its own storage, layout manager and container (width tracking the view).
    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    // --- the text system
    TextStorage* textStorage() const;
    LayoutManager* layoutManager() const;
    TextContainer* textContainer() const { return m_container; }
    // Shows `container` (and its layout manager and storage) instead; the view does not own it.
    void replaceTextContainer(TextContainer* container);
    QSizeF textContainerInset() const { return m_inset; }
    void setTextContainerInset(QSizeF inset);
    virtual QPointF textContainerOrigin() const;
    void invalidateTextContainerOrigin();
    QString string() const;
    void setString(const QString& text);
    TextViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TextViewDelegate* delegate) { m_delegate = delegate; }

    // --- appearance
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    QColor insertionPointColor() const { return m_caretColor; }
    void setInsertionPointColor(const QColor& color) { m_caretColor = color; updateCaret(); }
    qreal insertionPointWidth() const { return m_caretWidth; }
    void setInsertionPointWidth(qreal width) { m_caretWidth = width; updateCaret(); }
    QColor selectionColor() const;
    TextAttributes selectedTextAttributes() const { return m_selectedTextAttributes; }
    void setSelectedTextAttributes(const TextAttributes& attributes);
    TextAttributes typingAttributes() const { return m_typingAttributes; }
    void setTypingAttributes(const TextAttributes& attributes) { m_typingAttributes = attributes; }
    TextAttributes linkTextAttributes() const;
    void setLinkTextAttributes(const TextAttributes& attributes);
    bool isEditable() const { return m_editable; }
    void setEditable(bool on) { m_editable = on; }
    bool isRichText() const { return m_richText; }
    void setRichText(bool on) { m_richText = on; }
    // Wrapping: the container tracks the view's width and nothing scrolls sideways.
    bool wrapsLines() const;
    void setWrapsLines(bool on);

    // --- selection
    TextRange selectedRange() const { return m_selection.range(); }
    SelectionAffinity selectionAffinity() const { return m_selection.affinity(); }
    // Range, anchor, affinity, vertical goal and mouse granularity.
    const TextSelection& selection() const { return m_selection; }
    void setSelectedRange(TextRange range) { setSelectedRanges(range, SelectionAffinity::Downstream, false); }
    // The one place the selection changes; subclasses may adjust the range first.
    virtual void setSelectedRanges(TextRange range, SelectionAffinity affinity, bool stillSelecting);
    void selectWord();
    void selectParagraph();
    void selectSentance();
    void selectAll();

    // --- input methods
    bool hasMarkedText() const { return !m_composition.isEmpty(); }
    QString markedText() const { return m_composition.text(); }
    // Marked text is shown at the caret and not stored until committed.
    TextRange markedRange() const;
    void unmarkText();
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // --- geometry (view coordinates)
    QRectF rectForRange(TextRange range) const;
    bool characterRangeRectContainsPoint(TextRange range, QPointF point) const;
    qsizetype characterIndexForLocalPoint(QPointF point, qreal* partialFraction) const;
    QRectF centerScanRect(const QRectF& rect) const;
    QRectF documentVisibleRect() const;
    QSizeF documentSize() const;
    // Scrolls the document's `point` to the viewport's top left; a wrapping view keeps x at 0.
    virtual void scrollToPoint(QPointF point);
    void scrollRectToVisible(const QRectF& rect);
    void scrollRangeToVisible(TextRange range);
    QPointF viewportToView(QPointF point) const;
    QPointF viewToViewport(QPointF point) const;
    // The caret's rectangle (view coordinates).
    virtual QRectF insertionPointRect() const;
    // Marks `rect` (view coordinates) for redrawing; every partial redisplay passes here.
    virtual void setNeedsDisplayInRect(const QRectF& rect);

    // --- editing hooks
    virtual bool shouldChangeTextInRange(TextRange range, const QString& replacement);
    virtual void replaceCharactersInRange(TextRange range, const QString& text);
    virtual void didChangeText();
    // The range the next user change replaces (the selection).
    TextRange rangeForUserTextChange() const { return m_selection.range(); }
    // Replaces `range` (the selection when not found) as the user: hooks, undo, caret after it.
    bool insertTextReplacing(const QString& text, TextRange range = TextRange::notFound());
    QUndoStack* undoStack() const;

    // --- commands
    // Performs a named command: the delegate first, then the action of that name.
    virtual void doCommand(const QString& command);
    static QStringList commandNames();

    // Typing and editing actions.
    virtual void insertText(const QString& text);
    virtual void insertNewline();
    virtual void insertNewlineIgnoringFieldEditor();
    virtual void insertLineBreak();
    virtual void insertTab();
    virtual void insertBacktab();
    virtual void deleteBackward();
    virtual void deleteForward();
    virtual void deleteWordBackward();
    virtual void deleteWordForward();
    virtual void deleteToBeginningOfLine();
    virtual void deleteToEndOfLine();
    virtual void cancelOperation();
    // Moves; SelectionMove::Extend keeps the anchor (the ...AndModifySelection commands).
    virtual void moveLeft(SelectionMove move = SelectionMove::Collapse);
    virtual void moveRight(SelectionMove move = SelectionMove::Collapse);
    virtual void moveUp(SelectionMove move = SelectionMove::Collapse);
    virtual void moveDown(SelectionMove move = SelectionMove::Collapse);
    virtual void moveWordLeft(SelectionMove move = SelectionMove::Collapse);
    virtual void moveWordRight(SelectionMove move = SelectionMove::Collapse);
    virtual void moveToBeginningOfLine(SelectionMove move = SelectionMove::Collapse);
    virtual void moveToEndOfLine(SelectionMove move = SelectionMove::Collapse);
    virtual void moveToBeginningOfParagraph(SelectionMove move = SelectionMove::Collapse);
    virtual void moveToEndOfParagraph(SelectionMove move = SelectionMove::Collapse);
    virtual void moveToBeginningOfDocument(SelectionMove move = SelectionMove::Collapse);
    virtual void moveToEndOfDocument(SelectionMove move = SelectionMove::Collapse);
    virtual void pageUp(SelectionMove move = SelectionMove::Collapse);
    virtual void pageDown(SelectionMove move = SelectionMove::Collapse);
    virtual void copy();
    virtual void cut();
    virtual void paste();
    virtual void undo();
    virtual void redo();
    // Find (the sender's data names the action: 1 find bar, 2 next, 3 previous, 7 use the
    // selection; none: the find bar) and scrolling the selection to the middle of the view.
    Q_INVOKABLE void performFindPanelAction(QObject* sender);
    Q_INVOKABLE void centerSelectionInVisibleArea(QObject* sender);
    TextFinder* textFinder();
    // The remembered x of vertical moves; negative when none. Any selection change other than a
    // vertical move forgets it.
    qreal verticalGoal() const { return m_selection.goalX(); }
    void setVerticalGoal(qreal x) { m_selection.setGoalX(x); }

    // --- pasteboard
    virtual void writeSelectionToMimeData(QMimeData* data) const;
    virtual bool readSelectionFromMimeData(const QMimeData* data);

    // --- completion
    // The partial word before the caret, widened over one lead character of
    // wordRangeLeadExtensionCharacters() that starts the text or follows white space; empty when
    // the caret stands inside a word (nothing is completed there).
    virtual TextRange rangeForUserCompletion() const;
    const QString& wordRangeLeadExtensionCharacters() const { return m_wordRangeLeadExtensionCharacters; }
    void setWordRangeLeadExtensionCharacters(const QString& characters) { m_wordRangeLeadExtensionCharacters = characters; }
    // The choices for the partial word in `range`; the base offers words of the text.
    virtual QStringList completionsForPartialWordRange(TextRange range, int* index);
    virtual void complete();
    void insertCompletion(const QString& word, TextRange range);
    CompletionPopup* completionPopup() const;

    // --- mouse, hover, cursors
    // The cursor over `point` (view coordinates): a cursor attribute whose range holds the point,
    // else the I-beam.
    virtual QCursor cursorForPoint(QPointF point) const;
    virtual void mouseEnteredText(QPointF point);
    virtual void mouseMovedOverText(QPointF point);
    virtual void mouseExitedText();
    // A press (double and triple clicks arrive as presses), a move with the left button held
    // and a release, in view coordinates. With the left button the base selects by character,
    // word or paragraph, extends while dragging (scrolling when the pointer is outside) and
    // drags the selection away when pressed inside it; a move while it is not selecting is hover.
    virtual void mouseDownInText(QPointF point, QMouseEvent* event);
    virtual void mouseDraggedInText(QPointF point, QMouseEvent* event);
    virtual void mouseUpInText(QPointF point, QMouseEvent* event);
    bool isHovering() const { return m_hovering; }

    // --- context menu and drag and drop
    virtual QMenu* menuForEvent(QContextMenuEvent* event);
    virtual Qt::DropAction dragOperationForDrop(const QMimeData* data, QPointF point, Qt::DropActions possible,
                                                QObject* source);
    virtual bool performDrop(const QMimeData* data, QPointF point, Qt::DropAction action, QObject* source);
    // A drag left the view; a drop on it ended (after performDrop). The base hides the drop caret.
    virtual void dragExited();
    virtual void dragEnded();
    // Starts dragging the selection.
    virtual void beginDraggingSelection(QMouseEvent* event);

signals:
    void selectionChanged();
    void textChanged();

protected:
    // Draws the caret in `rect` (device coordinates of the viewport); `on` is the blink phase.
    virtual void drawInsertionPoint(QPainter* painter, const QRectF& rect, const QColor& color, bool on);
    // Draws the view; `rect` is the dirty part in view coordinates.
    virtual void drawRect(QPainter* painter, const QRectF& rect);

    // Open to subclasses: keys (every key press; the base turns it into a command or typing),
    // frame changes and focus.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    // Mouse tracking and the I-beam on the view's viewport, the first or one installed later.
    void setupViewport(QWidget* viewport) override;

    // Closed: each has its hook above.
    void paintEvent(QPaintEvent* event) final;
    void scrollContentsBy(int dx, int dy) final;
    void inputMethodEvent(QInputMethodEvent* event) final;
    void mousePressEvent(QMouseEvent* event) final;
    void mouseMoveEvent(QMouseEvent* event) final;
    void mouseReleaseEvent(QMouseEvent* event) final;
    void mouseDoubleClickEvent(QMouseEvent* event) final;
    void contextMenuEvent(QContextMenuEvent* event) final;
    void dragEnterEvent(QDragEnterEvent* event) final;
    void dragMoveEvent(QDragMoveEvent* event) final;
    void dragLeaveEvent(QDragLeaveEvent* event) final;
    void dropEvent(QDropEvent* event) final;
    void timerEvent(QTimerEvent* event) final;
    bool viewportEvent(QEvent* event) final;
    bool focusNextPrevChild(bool next) final;

private:
    friend class TextContainer;
    // What the layout manager draws with: this view's colours, selection and typing attributes.
    QColor displayedTextColor() const final { return m_textColor; }
    TextRange displayedSelectedRange() const final { return m_selection.range(); }
    QColor displayedSelectionColor() const final { return selectionColor(); }
    TextAttributes displayedTypingAttributes() const final { return m_typingAttributes; }
    qreal displayPixelRatio() const final { return devicePixelRatioF(); }

    // The view follows its container into another layout manager, and lets go of it when it
    // is destroyed.
    void textContainerChangedLayoutManager(TextContainer* container);
    void textContainerDestroyed(TextContainer* container);
    void connectLayoutManager();
    // Puts the caret at `index` or, extending, selects from the anchor to it; then sets the
    // vertical goal to `goalX` and scrolls to `index`.
    void moveCaret(qsizetype index, SelectionMove move, qreal goalX = -1);
    // The x a vertical move from `from` keeps: the remembered goal, else the x of `from`.
    qreal verticalGoalFrom(qsizetype from) const;
    void deleteRange(TextRange range);
    void updateGeometries();
    void updateCaret();
    void restartBlink();
    void drawMarkedText(QPainter* painter);
    void extendDragSelection(QPointF point);
    TextRange rangeForGranularity(qsizetype index, SelectionGranularity granularity) const;
    void autoscroll();
    void updateHover(QPointF viewportPoint);

    std::unique_ptr<TextStorage> m_ownStorage;
    std::unique_ptr<LayoutManager> m_ownLayoutManager;
    std::unique_ptr<TextContainer> m_ownContainer;
    TextContainer* m_container = nullptr;
    QPointer<LayoutManager> m_connectedLayoutManager;
    TextViewDelegate* m_delegate = nullptr;
    std::unique_ptr<QUndoStack> m_undoStack;
    CompletionPopup* m_completion = nullptr;

    QSizeF m_inset{0, 0};
    QColor m_textColor;
    QColor m_backgroundColor;
    QColor m_caretColor;
    qreal m_caretWidth = 1.0;
    TextAttributes m_selectedTextAttributes;
    TextAttributes m_typingAttributes;
    bool m_editable = true;
    bool m_richText = false;

    TextSelection m_selection;
    InputComposition m_composition;
    TextFinder* m_finder = nullptr; // made on first use
    DragSelectTracker m_dragSelect;

    bool m_caretOn = true;
    QBasicTimer m_blinkTimer;
    QString m_wordRangeLeadExtensionCharacters;
    bool m_hovering = false;
    qsizetype m_dropIndex = -1;
    bool m_inChange = false;
};
