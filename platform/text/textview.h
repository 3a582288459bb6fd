// The text view: one text container of one layout manager shown in a scroll area, with a
// caret, a selection, input methods, keyboard commands, the mouse, completion, a context menu
// and drag and drop.
//
// Coordinates: "view coordinates" are those of the whole text as if unscrolled (the document);
// the viewport shows documentVisibleRect() of it. The container sits at textContainerOrigin().
//
// Every key becomes a named command (doCommand) whose action is a virtual method, so a
// subclass or the delegate can take any of them over, Tab and Shift-Tab included. Every change
// the user makes passes shouldChangeTextInRange(), replaceCharactersInRange() and
// didChangeText(), so an owner can intercept changes and keep undo itself.
#pragma once

#include "platform/text/textattributes.h"
#include "platform/text/textdisplay.h"
#include "platform/text/textrange.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <memory>

class CompletionPopup;
class LayoutManager;
class QMenu;
class QMimeData;
class QUndoStack;
class TextContainer;
class TextStorage;
class TextViewDelegate;

enum class SelectionAffinity { Upstream, Downstream };
enum class SelectionGranularity { Character, Word, Paragraph };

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
    TextRange selectedRange() const { return m_selection; }
    SelectionAffinity selectionAffinity() const { return m_affinity; }
    void setSelectedRange(TextRange range) { setSelectedRanges(range, SelectionAffinity::Downstream, false); }
    // The one place the selection changes; subclasses may adjust the range first.
    virtual void setSelectedRanges(TextRange range, SelectionAffinity affinity, bool stillSelecting);
    void selectWord();
    void selectParagraph();
    void selectSentance();
    void selectAll();

    // --- input methods
    bool hasMarkedText() const { return !m_markedText.isEmpty(); }
    QString markedText() const { return m_markedText; }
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
    void scrollToPoint(QPointF point);
    void scrollRectToVisible(const QRectF& rect);
    void scrollRangeToVisible(TextRange range);
    QPointF viewportToView(QPointF point) const;
    QPointF viewToViewport(QPointF point) const;
    // The caret's rectangle (view coordinates).
    virtual QRectF insertionPointRect() const;

    // --- editing hooks
    virtual bool shouldChangeTextInRange(TextRange range, const QString& replacement);
    virtual void replaceCharactersInRange(TextRange range, const QString& text);
    virtual void didChangeText();
    // The range the next user change replaces (the selection).
    TextRange rangeForUserTextChange() const { return m_selection; }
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
    // Moves; `extend` keeps the anchor (the ...AndModifySelection commands).
    virtual void moveLeft(bool extend = false);
    virtual void moveRight(bool extend = false);
    virtual void moveUp(bool extend = false);
    virtual void moveDown(bool extend = false);
    virtual void moveWordLeft(bool extend = false);
    virtual void moveWordRight(bool extend = false);
    virtual void moveToBeginningOfLine(bool extend = false);
    virtual void moveToEndOfLine(bool extend = false);
    virtual void moveToBeginningOfParagraph(bool extend = false);
    virtual void moveToEndOfParagraph(bool extend = false);
    virtual void moveToBeginningOfDocument(bool extend = false);
    virtual void moveToEndOfDocument(bool extend = false);
    virtual void pageUp(bool extend = false);
    virtual void pageDown(bool extend = false);
    virtual void copy();
    virtual void cut();
    virtual void paste();
    virtual void undo();
    virtual void redo();
    // The remembered x of vertical moves; negative when none. Any selection change other than a
    // vertical move forgets it.
    qreal verticalGoal() const { return m_goalX; }
    void setVerticalGoal(qreal x) { m_goalX = x; }

    // --- pasteboard
    virtual void writeSelectionToMimeData(QMimeData* data) const;
    virtual bool readSelectionFromMimeData(const QMimeData* data);

    // --- completion
    virtual TextRange rangeForUserCompletion() const;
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
    // Mouse presses in view coordinates; the base selects and tracks the drag.
    virtual void mouseDownInText(QPointF point, QMouseEvent* event);
    bool isHovering() const { return m_hovering; }

    // --- context menu and drag and drop
    virtual QMenu* menuForEvent(QContextMenuEvent* event);
    virtual Qt::DropAction dragOperationForDrop(const QMimeData* data, QPointF point, Qt::DropActions possible,
                                                QObject* source);
    virtual bool performDrop(const QMimeData* data, QPointF point, Qt::DropAction action, QObject* source);
    virtual void dragExited();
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
    virtual void drawMarkedText(QPainter* painter);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class TextContainer;
    // What the layout manager draws with: this view's colours, selection and typing attributes.
    QColor displayedTextColor() const final { return m_textColor; }
    TextRange displayedSelectedRange() const final { return m_selection; }
    QColor displayedSelectionColor() const final { return selectionColor(); }
    TextAttributes displayedTypingAttributes() const final { return m_typingAttributes; }
    qreal displayPixelRatio() const final { return devicePixelRatioF(); }

    // The view follows its container into another layout manager, and lets go of it when it
    // is destroyed.
    void textContainerChangedLayoutManager(TextContainer* container);
    void textContainerDestroyed(TextContainer* container);
    void connectLayoutManager();
    void moveCaret(qsizetype index, bool extend, bool keepGoal = false);
    void deleteRange(TextRange range);
    void updateGeometries();
    void updateCaret();
    void restartBlink();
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

    TextRange m_selection;
    qsizetype m_anchor = 0;
    SelectionAffinity m_affinity = SelectionAffinity::Downstream;
    qreal m_goalX = -1;
    QString m_markedText;
    int m_markedCursor = 0;

    bool m_caretOn = true;
    QBasicTimer m_blinkTimer;
    QBasicTimer m_autoscrollTimer;
    QElapsedTimer m_lastClick;
    QPointF m_lastClickPoint;
    int m_clickCount = 0;
    bool m_selecting = false;
    bool m_maybeDrag = false;
    QPointF m_pressPoint;
    QPointF m_dragPoint;
    SelectionGranularity m_granularity = SelectionGranularity::Character;
    TextRange m_dragOrigin;
    bool m_hovering = false;
    qsizetype m_dropIndex = -1;
    bool m_inChange = false;
};
