// TextView: the text system, appearance, selection, geometry, scrolling, drawing, editing hooks
// and completion. Commands are in textviewcommands.cpp, event handling in textviewevents.cpp.
#include "platform/text/textview.h"

#include "platform/text/caretnavigator.h"
#include "platform/text/completionpopup.h"
#include "platform/text/drawing.h"
#include "platform/text/layoutmanager.h"
#include "platform/text/textboundaries.h"
#include "platform/text/textcontainer.h"
#include "platform/text/texteditcommand.h"
#include "platform/text/textstorage.h"
#include "platform/text/textviewdelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QUndoStack>
#include <cmath>

// Starts with its own storage, layout manager and container, so a bare view already edits text;
// the drag-selection helper is given autoscroll() to call while a drag runs.
TextView::TextView(QWidget* parent)
    : QAbstractScrollArea(parent), m_ownStorage(std::make_unique<TextStorage>()),
      m_ownLayoutManager(std::make_unique<LayoutManager>()),
      m_ownContainer(std::make_unique<TextContainer>()), m_undoStack(std::make_unique<QUndoStack>()),
      m_dragSelect([this] { autoscroll(); })
{
    // Colours are read from the palette once here; later palette changes do not reach them. The
    // caret starts in the text colour.
    m_textColor = palette().color(QPalette::Text);
    m_backgroundColor = palette().color(QPalette::Base);
    m_caretColor = m_textColor;
    // Text typed into an empty view, and setString(), take these typing attributes, so the widget
    // font is their font and the layout manager's default.
    m_typingAttributes.insert(TextAttribute::Font, font());
    m_ownLayoutManager->setDefaultFont(font());
    // The container's width follows the viewport, which updateGeometries() sets; lines wrap,
    // matching the horizontal scroll bar turned off below.
    m_ownContainer->setWidthTracksTextView(true);
    m_ownLayoutManager->setTextStorage(m_ownStorage.get());
    m_ownLayoutManager->addTextContainer(m_ownContainer.get());
    // Must come after the container joins the layout manager: the view reaches its layout manager
    // and storage only through m_container, and this call connects to that layout manager.
    replaceTextContainer(m_ownContainer.get());

    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setupViewport(viewport());
    setAcceptDrops(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

TextView::~TextView()
{
    // The container is released only if it still names this view, since another view may have
    // taken it.
    if (m_container && m_container->textView() == this)
        m_container->setTextView(nullptr);
    delete m_completion;
}

void TextView::setupViewport(QWidget* viewport)
{
    viewport->setMouseTracking(true);
    viewport->setCursor(Qt::IBeamCursor);
}

// --- the text system

TextStorage* TextView::textStorage() const
{
    // Null when there is no container, no layout manager or no storage.
    LayoutManager* lm = layoutManager();
    return lm ? lm->textStorage() : nullptr;
}

LayoutManager* TextView::layoutManager() const
{
    return m_container ? m_container->layoutManager() : nullptr;
}

void TextView::replaceTextContainer(TextContainer* container)
{
    if (m_container && m_container->textView() == this)
        m_container->setTextView(nullptr);
    m_container = container;
    if (container)
        container->setTextView(this);
    // The new container may have another layout manager, so the signal connections are made again.
    connectLayoutManager();
    // The old selection's indices belong to the previous text, so a caret at the start replaces
    // it.
    m_selection.reset();
    updateGeometries();
    viewport()->update();
}

void TextView::connectLayoutManager()
{
    // Every connection from the previous layout manager to this view is dropped, so it no longer
    // repaints or resizes this view.
    if (m_connectedLayoutManager)
        disconnect(m_connectedLayoutManager, nullptr, this, nullptr);
    m_connectedLayoutManager = layoutManager();
    LayoutManager* lm = m_connectedLayoutManager;
    if (!lm)
        return;
    // A null rect repaints the whole viewport. Otherwise the container rect moves by the inset
    // into view coordinates and grows to whole sizes plus 2: (10.3, 5, 7.2, 12) at inset (4, 4)
    // becomes (14.3, 9, 10, 14).
    connect(lm, &LayoutManager::displayInvalidated, this, [this](const QRectF& r) {
        if (r.isNull())
            viewport()->update();
        else
            setNeedsDisplayInRect(QRectF(r.translated(textContainerOrigin()).topLeft(),
                                         QSizeF(std::ceil(r.width()) + 2, std::ceil(r.height()) + 2)));
    });
    // Queued, so the scroll ranges are recomputed from the event loop after the layout pass
    // returns, not inside it while updateGeometries() may resize the container.
    connect(lm, &LayoutManager::layoutChanged, this, [this] {
        QMetaObject::invokeMethod(this, [this] { updateGeometries(); }, Qt::QueuedConnection);
    });
}

void TextView::textContainerChangedLayoutManager(TextContainer* container)
{
    // Only the container this view shows matters.
    if (container != m_container)
        return;
    connectLayoutManager();
    // Kept within the new text, quietly: this also runs while a layout manager is destroyed.
    const qsizetype n = textStorage() ? textStorage()->length() : 0;
    m_selection.clamp(n);
    updateGeometries();
    viewport()->update();
}

void TextView::textContainerDestroyed(TextContainer* container)
{
    // The view is left with no container: it draws nothing and its text methods see no storage.
    if (container == m_container)
        replaceTextContainer(nullptr);
}

void TextView::setTextContainerInset(QSizeF inset)
{
    // The inset is the container's offset inside the view on each side; documentSize() counts it
    // twice.
    if (inset == m_inset)
        return;
    m_inset = inset;
    invalidateTextContainerOrigin();
}

QPointF TextView::textContainerOrigin() const
{
    return QPointF(m_inset.width(), m_inset.height());
}

void TextView::invalidateTextContainerOrigin()
{
    updateGeometries();
    viewport()->update();
}

QString TextView::string() const
{
    return textStorage() ? textStorage()->string() : QString();
}

void TextView::setString(const QString& text)
{
    if (TextStorage* s = textStorage()) {
        // One batch, so the storage processes the replacement and the new attributes once. The
        // whole text takes the typing attributes.
        s->beginEditing();
        s->replaceCharacters(TextRange(0, s->length()), text);
        s->setAttributes(m_typingAttributes, TextRange(0, s->length()));
        s->endEditing();
    }
    setSelectedRange(TextRange(0, 0));
    // The undo history refers to the replaced text, so it is dropped.
    if (m_undoStack)
        m_undoStack->clear();
}

// --- appearance

void TextView::setTextColor(const QColor& color)
{
    m_textColor = color;
    viewport()->update();
}

void TextView::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    viewport()->update();
}

QColor TextView::selectionColor() const
{
    // A QColor background in the selected-text attributes wins; anything else there falls back to
    // the palette highlight, active or inactive by focus.
    const QVariant v = m_selectedTextAttributes.value(TextAttribute::BackgroundColor);
    if (v.metaType() == QMetaType::fromType<QColor>())
        return v.value<QColor>();
    return palette().color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
}

void TextView::setSelectedTextAttributes(const TextAttributes& attributes)
{
    m_selectedTextAttributes = attributes;
    viewport()->update();
}

TextAttributes TextView::linkTextAttributes() const
{
    return layoutManager() ? layoutManager()->linkTextAttributes() : TextAttributes();
}

void TextView::setLinkTextAttributes(const TextAttributes& attributes)
{
    if (LayoutManager* lm = layoutManager())
        lm->setLinkTextAttributes(attributes);
}

bool TextView::wrapsLines() const
{
    return m_container && m_container->widthTracksTextView();
}

void TextView::setWrapsLines(bool on)
{
    if (!m_container)
        return;
    m_container->setWidthTracksTextView(on);
    // Turning wrapping off leaves the width unlimited; turning it on lets updateGeometries() set
    // the width from the viewport.
    if (!on)
        m_container->setSize(QSizeF(TextContainer::Unlimited, m_container->size().height()));
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    updateGeometries();
}

// --- selection

void TextView::setSelectedRanges(TextRange range, SelectionAffinity affinity, bool stillSelecting)
{
    Q_UNUSED(stillSelecting)
    const qsizetype n = textStorage() ? textStorage()->length() : 0;
    // Clamped to the text first; an unchanged range sends no repaint or notification, though
    // select() still takes the affinity and forgets the goal x.
    if (!m_selection.select(range.clamped(n), affinity))
        return;
    viewport()->update();
    // The caret is shown at once at its new place before blinking again.
    restartBlink();
    emit selectionChanged();
    if (m_delegate)
        m_delegate->textViewDidChangeSelection(this);
}

void TextView::selectWord()
{
    if (!textStorage())
        return;
    const TextBoundaries b(*textStorage());
    const TextRange sel = m_selection.range();
    // With an empty selection only the word at its location is taken.
    TextRange r = b.wordRange(sel.location);
    // A selection grows to the words at its ends and never shrinks (a line break at its end
    // has no word to reach).
    if (!sel.isEmpty())
        r = r.united(b.wordRange(sel.end() - 1)).united(sel);
    setSelectedRange(r);
}

void TextView::selectParagraph()
{
    if (textStorage())
        setSelectedRange(textStorage()->paragraphRange(m_selection.range()));
}

void TextView::selectSentance()
{
    if (textStorage())
        setSelectedRange(TextBoundaries(*textStorage()).sentenceRange(m_selection.range()));
}

void TextView::selectAll()
{
    if (textStorage())
        setSelectedRange(TextRange(0, textStorage()->length()));
}

TextRange TextView::markedRange() const
{
    return m_composition.range(m_selection.range().location);
}

void TextView::unmarkText()
{
    if (m_composition.clear())
        viewport()->update();
}

// --- geometry

QRectF TextView::rectForRange(TextRange range) const
{
    // Character range to glyph range, then the glyphs' bounding rect in container coordinates,
    // moved by the inset into view coordinates; empty without a layout manager or container.
    LayoutManager* lm = layoutManager();
    if (!lm || !m_container)
        return QRectF();
    const TextRange glyphs = lm->glyphRangeForCharacterRange(range);
    return lm->boundingRectForGlyphRange(glyphs, m_container).translated(textContainerOrigin());
}

bool TextView::characterRangeRectContainsPoint(TextRange range, QPointF point) const
{
    const QRectF r = rectForRange(range);
    // Right and bottom edges are excluded, so a point on a shared edge belongs to one range only.
    return point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom();
}

qsizetype TextView::characterIndexForLocalPoint(QPointF point, qreal* partialFraction) const
{
    LayoutManager* lm = layoutManager();
    if (!lm)
        return 0;
    // `point` is in view coordinates; the inset is removed before asking the layout manager.
    // Answers 0 with no layout manager.
    return lm->characterIndexForPoint(point - textContainerOrigin(), m_container, partialFraction);
}

QRectF TextView::centerScanRect(const QRectF& rect) const
{
    return Drawing::centerScanRect(rect, devicePixelRatioF());
}

QRectF TextView::documentVisibleRect() const
{
    // The shown part of the document in view coordinates: the scroll values as its top left, the
    // viewport's size.
    return QRectF(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
                  viewport()->height());
}

QSizeF TextView::documentSize() const
{
    LayoutManager* lm = layoutManager();
    const QRectF used = lm ? lm->usedRectForTextContainer(m_container) : QRectF();
    // Wrapping fixes the width to the viewport so nothing scrolls sideways; otherwise used width
    // plus the inset on both sides. Used 300 by 1000 at inset (5, 10) without wrapping gives 310
    // by 1020.
    const qreal width = wrapsLines() ? viewport()->width() : used.width() + 2 * m_inset.width();
    return QSizeF(width, used.height() + 2 * m_inset.height());
}

QPointF TextView::viewportToView(QPointF point) const
{
    return point + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPointF TextView::viewToViewport(QPointF point) const
{
    return point - QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TextView::scrollToPoint(QPointF point)
{
    // The ranges are brought up to date first, since scroll bars clamp a value to their range.
    updateGeometries();
    if (!wrapsLines())
        horizontalScrollBar()->setValue(int(std::lround(point.x())));
    verticalScrollBar()->setValue(int(std::lround(point.y())));
}

void TextView::scrollRectToVisible(const QRectF& rect)
{
    updateGeometries();
    const QRectF visible = documentVisibleRect();
    // Moves as little as will show the rect; an edge already shown leaves that axis alone. A rect
    // taller than the view shows its top: visible 0 to 100, rect 150 to 300 gives min(150, 200) =
    // 150.
    QPointF target = visible.topLeft();
    if (rect.top() < visible.top())
        target.setY(rect.top());
    else if (rect.bottom() > visible.bottom())
        target.setY(std::min(rect.top(), rect.bottom() - visible.height()));
    // Horizontal scrolling only when lines do not wrap, as the horizontal range is 0 otherwise.
    if (!wrapsLines()) {
        if (rect.left() < visible.left())
            target.setX(rect.left());
        else if (rect.right() > visible.right())
            target.setX(rect.right() - visible.width());
    }
    // No scroll, and no scrollToPoint() geometry update, when nothing has to move.
    if (target != visible.topLeft())
        scrollToPoint(target);
}

void TextView::scrollRangeToVisible(TextRange range)
{
    LayoutManager* lm = layoutManager();
    // Laying out what a scroll shows corrects the estimates around it, which can move the
    // range again: repeat until it stays put.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const QRectF r = rectForRange(range);
        scrollRectToVisible(r);
        if (lm)
            lm->ensureLayoutForBoundingRect(documentVisibleRect().translated(-textContainerOrigin()), m_container);
        if (rectForRange(range) == r)
            break;
    }
}

QRectF TextView::insertionPointRect() const
{
    const QRectF r = rectForRange(TextRange(m_selection.range().location, 0));
    // A bar m_caretWidth wide centred on the caret's x over the line height, aligned to device
    // pixels by centerScanRect().
    return centerScanRect(QRectF(r.x() - m_caretWidth / 2, r.y(), m_caretWidth, r.height()));
}

void TextView::updateGeometries()
{
    if (m_container && m_container->widthTracksTextView()) {
        // The container is as wide as the viewport less the inset on both sides, never under 1;
        // its height is kept.
        const qreal width = std::max<qreal>(1, viewport()->width() - 2 * m_inset.width());
        m_container->setSize(QSizeF(width, m_container->size().height()));
    }
    const QSizeF doc = documentSize();
    const QSize vp = viewport()->size();
    verticalScrollBar()->setPageStep(vp.height());
    // One arrow step is a line of the widget font, at least 1 pixel.
    verticalScrollBar()->setSingleStep(std::max(1, fontMetrics().lineSpacing()));
    // The range is the document height rounded up less the viewport: 1020.4 against 400 gives 621;
    // a shorter document gives 0.
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(doc.height())) - vp.height()));
    horizontalScrollBar()->setPageStep(vp.width());
    horizontalScrollBar()->setRange(0, wrapsLines() ? 0 : std::max(0, int(std::ceil(doc.width())) - vp.width()));
}

void TextView::setNeedsDisplayInRect(const QRectF& rect)
{
    // View rect to viewport coordinates, rounded outward to whole pixels by toAlignedRect().
    viewport()->update(QRectF(viewToViewport(rect.topLeft()), rect.size()).toAlignedRect());
}

void TextView::updateCaret()
{
    const QRectF caret = insertionPointRect();
    // Grown by 2 on each side and rounded up, so antialiased edges of the caret are repainted too.
    setNeedsDisplayInRect(QRectF(caret.topLeft() - QPointF(2, 2),
                                 QSizeF(std::ceil(m_caretWidth) + 4, std::ceil(caret.height()) + 4)));
}

void TextView::restartBlink()
{
    m_caretOn = true;
    // The timer fires at half the flash time, one on phase and one off phase per flash; it stops
    // without focus or with a flash time of 0 or less.
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0 && hasFocus())
        m_blinkTimer.start(flash / 2, this);
    else
        m_blinkTimer.stop();
    updateCaret();
}

// --- drawing

void TextView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // The exposed area is cleared, then the painter is shifted by the scroll values so drawRect()
    // works in view coordinates, given the exposed rect in those coordinates too.
    painter.fillRect(event->rect(), m_backgroundColor);
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    painter.translate(-scroll);
    drawRect(&painter, QRectF(event->rect()).translated(scroll));
}

void TextView::drawRect(QPainter* painter, const QRectF& rect)
{
    LayoutManager* lm = layoutManager();
    if (!lm || !m_container)
        return;
    // Only the glyphs laid out in the exposed rect, found in container coordinates, are drawn.
    const TextRange glyphs = lm->glyphRangeForBoundingRect(rect.translated(-textContainerOrigin()), m_container);
    // Far down a long text, view coordinates exceed what the painter's single-precision
    // device coordinates hold exactly: map them to the device in double precision first.
    const QTransform toDevice = painter->transform();
    painter->save();
    // From here the painter has no transform: positions are mapped to device pixels through the
    // saved transform, in double precision, before drawing.
    painter->setTransform(QTransform());
    const QPointF origin = toDevice.map(textContainerOrigin());
    // An exposed area with no glyphs skips the layout manager's drawing but may still hold the
    // drop indicator or caret.
    if (glyphs.length > 0) {
        lm->drawBackground(painter, glyphs, origin);
        lm->drawGlyphs(painter, glyphs, origin);
    }
    // A drop target shows as a one-pixel bar centred on that index, in the caret colour.
    if (m_dropIndex >= 0) {
        const QRectF r = toDevice.mapRect(rectForRange(TextRange(m_dropIndex, 0)));
        painter->fillRect(QRectF(r.x() - 0.5, r.y(), 1, r.height()), m_caretColor);
    }
    // The caret is drawn only for a focused, editable view with an empty selection and no marked
    // text; m_caretOn carries the blink phase.
    if (hasFocus() && m_selection.range().isEmpty() && m_editable && !hasMarkedText())
        drawInsertionPoint(painter, toDevice.mapRect(insertionPointRect()), m_caretColor, m_caretOn);
    painter->restore();
    // After restore(), so the marked text draws with the view-coordinate transform, matching
    // rectForRange().
    drawMarkedText(painter);
}

void TextView::drawInsertionPoint(QPainter* painter, const QRectF& rect, const QColor& color, bool on)
{
    if (on)
        painter->fillRect(rect, color);
}

void TextView::drawMarkedText(QPainter* painter)
{
    if (!hasMarkedText())
        return;
    const QRectF caret = rectForRange(TextRange(m_selection.range().location, 0));
    m_composition.draw(painter, caret,
                       {m_typingAttributes.value(TextAttribute::Font).value<QFont>(), m_textColor,
                        m_backgroundColor, m_caretColor, m_caretWidth});
}

// --- editing hooks

bool TextView::shouldChangeTextInRange(TextRange range, const QString& replacement)
{
    // With no delegate every change is allowed.
    return !m_delegate || m_delegate->textViewShouldChangeText(this, range, replacement);
}

void TextView::replaceCharactersInRange(TextRange range, const QString& text)
{
    TextStorage* s = textStorage();
    if (!s)
        return;
    // Only text typed into an empty storage is given the typing attributes; in other cases the
    // storage decides the new characters' attributes.
    const bool wasEmpty = s->length() == 0;
    // Replacement and attributes are processed together when the batch closes.
    s->beginEditing();
    s->replaceCharacters(range, text);
    if (wasEmpty && !text.isEmpty())
        s->setAttributes(m_typingAttributes, TextRange(range.location, text.size()));
    s->endEditing();
}

void TextView::didChangeText()
{
    emit textChanged();
    if (m_delegate)
        m_delegate->textViewDidChangeText(this);
}

QUndoStack* TextView::undoStack() const
{
    // The delegate may supply another stack; the view's own is handed to it as the default.
    return m_delegate ? m_delegate->textViewUndoStack(const_cast<TextView*>(this), m_undoStack.get())
                      : m_undoStack.get();
}

bool TextView::insertTextReplacing(const QString& text, TextRange range)
{
    TextStorage* s = textStorage();
    // m_inChange refuses an insertion made while another one is under way, such as from a delegate
    // callback or a signal handler.
    if (!s || !m_editable || m_inChange)
        return false;
    // NotFound means the selection; either range is clamped to the text.
    range = (range.isNotFound() ? m_selection.range() : range).clamped(s->length());
    if (!shouldChangeTextInRange(range, text))
        return false;
    m_inChange = true;
    // The old text is taken before the replacement, for the undo command.
    const QString old = s->substring(range);
    replaceCharactersInRange(range, text);
    // The caret goes after the new text: replacing (3, 2) with "abc" puts it at 6.
    setSelectedRange(TextRange(range.location + text.size(), 0));
    if (QUndoStack* undo = undoStack())
        undo->push(new TextEditCommand(this, range, old, text));
    // Cleared before didChangeText(), so its listeners may insert again.
    m_inChange = false;
    didChangeText();
    scrollRangeToVisible(m_selection.range());
    return true;
}

// --- completion

TextRange TextView::rangeForUserCompletion() const
{
    // Completion needs a caret, not a selection.
    if (!textStorage() || !m_selection.range().isEmpty())
        return TextRange::notFound();
    const qsizetype caret = m_selection.range().location;
    const TextStorage& storage = *textStorage();
    const qsizetype start = TextBoundaries(storage).previousWordStart(caret);
    // The partial word runs from the previous word start to the caret, if that word reaches the
    // caret.
    const bool inWord = start < caret && TextBoundaries(storage).nextWordEnd(start) >= caret;
    TextRange range = inWord ? TextRange::fromBounds(start, caret) : TextRange(caret, 0);
    const auto isSpace = [](QChar c) { return c.isSpace() || c == QChar::LineSeparator || c == QChar::ParagraphSeparator; };
    bool extended = false;
    // A lead extension character just before the range joins it when it starts the text or follows
    // whitespace. With '@' among them, "see @jo" and the caret after it gives (4, 3).
    if (!m_wordRangeLeadExtensionCharacters.isEmpty() && range.location > 0
        && m_wordRangeLeadExtensionCharacters.contains(storage.characterAt(range.location - 1))) {
        if (range.location == 1 || isSpace(storage.characterAt(range.location - 2))) {
            range = TextRange(range.location - 1, range.length + 1);
            extended = true;
        }
    }
    if (!inWord && !extended)
        return TextRange::notFound();
    // Text after the range that is not whitespace means the caret is inside a word: the range
    // shrinks to nothing at its start.
    if (range.end() < storage.length() && !isSpace(storage.characterAt(range.end())))
        range.length = 0;
    return range;
}

QStringList TextView::completionsForPartialWordRange(TextRange range, int* index)
{
    QStringList words;
    if (TextStorage* s = textStorage()) {
        const QString partial = s->substring(range);
        static const QRegularExpression word(QStringLiteral("\\w+"));
        // Only the neighbourhood of the caret: a long text is not scanned whole.
        const TextRange near = TextRange(range.location - 20000, range.length + 40000).clamped(s->length());
        auto it = word.globalMatch(s->substring(near));
        // The limit of 50 counts in text order, before sorting; only distinct words longer than
        // the partial word and starting with it, in any case, are kept.
        while (it.hasNext() && words.size() < 50) {
            const QString w = it.next().captured();
            if (w.size() > partial.size() && w.startsWith(partial, Qt::CaseInsensitive) && !words.contains(w))
                words.append(w);
        }
        words.sort(Qt::CaseInsensitive);
    }
    // Index 0 proposes the first word; the delegate may change the list and the index.
    if (index)
        *index = 0;
    return m_delegate ? m_delegate->textViewCompletions(this, words, range, index) : words;
}

CompletionPopup* TextView::completionPopup() const
{
    return m_completion;
}

void TextView::complete()
{
    const TextRange range = rangeForUserCompletion();
    // Nothing to complete, or no candidates, shows no popup.
    if (range.isNotFound())
        return;
    int index = 0;
    const QStringList words = completionsForPartialWordRange(range, &index);
    if (words.isEmpty())
        return;
    // The popup is made on first use and kept.
    if (!m_completion)
        m_completion = new CompletionPopup(this);
    const QRectF caret = insertionPointRect();
    // Shown below the caret: its bottom left moved from view to viewport, then to global
    // coordinates.
    const QPoint at = viewport()->mapToGlobal(viewToViewport(caret.bottomLeft()).toPoint());
    // The chosen word replaces the range found now, at the time of asking.
    m_completion->showChoices(words, index, at, [this, range](const QString& w) { insertCompletion(w, range); });
}

void TextView::insertCompletion(const QString& word, TextRange range)
{
    // Through insertTextReplacing(), so the delegate's check, the selection move and undo apply to
    // a completion too.
    insertTextReplacing(word, range);
}
