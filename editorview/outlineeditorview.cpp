// OutlineEditorView: its settings, the inset computation, the caret and the drawing. Typing and
// typewriter scrolling are in outlineeditorviewtyping.cpp.
#include "editorview/outlineeditorview.h"

#include "editorview/outlineeditortextclipview.h"
#include "outlineeditor/outlineeditortextcontainer.h"
#include "platform/text/layoutmanager.h"
#include "platform/text/textline.h"
#include "platform/text/textstorage.h"

#include <QPainter>
#include <QResizeEvent>
#include <cmath>

Q_LOGGING_CATEGORY(lcEditorView, "quillet.editorview")

OutlineEditorView::OutlineEditorView(QWidget* parent) : TextView(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The clip view is made before the settings below, since it is the viewport they and the drop
    // handling use.
    m_clipView = new OutlineEditorTextClipView(this);
    setViewport(m_clipView);
    setInsertionPointWidth(DefaultInsertionPointWidth);
    setTextContainerInset(QSizeF(0, 0));
    setUpTextChecking();
    // Drops land on the clip view, which the view watches (eventFilter).
    viewport()->setAcceptDrops(true);
    viewport()->installEventFilter(this);
}

OutlineEditorView::~OutlineEditorView() = default;

OutlineEditorTextContainer* OutlineEditorView::outlineContainer() const
{
    // Null when the installed container is not an outline container; every caller then skips the
    // container and only keeps its own value.
    return dynamic_cast<OutlineEditorTextContainer*>(textContainer());
}

// --- settings

void OutlineEditorView::applySettingsToTextContainer()
{
    if (OutlineEditorTextContainer* container = outlineContainer()) {
        container->setItemIndentPerLevel(m_itemIndentPerLevel);
        // A wrap width of 0 means no wrap, which the container takes as its unlimited width.
        container->setItemTextWrapWidth(m_itemWrapToWidth == 0 ? OutlineEditorTextContainer::UnlimitedItemTextWrapWidth
                                                                : m_itemWrapToWidth);
    }
}

void OutlineEditorView::setItemIndentPerLevel(qreal indent)
{
    m_itemIndentPerLevel = indent;
    // The value is kept even without a container, so applySettingsToTextContainer() can hand it
    // over once one is installed.
    if (OutlineEditorTextContainer* container = outlineContainer())
        container->setItemIndentPerLevel(indent);
}

qreal OutlineEditorView::checkedFraction(qreal fraction, const char* what)
{
    // NaN becomes 0 and anything else is clamped: 1.4 gives 1 and -0.2 gives 0.
    if (std::isnan(fraction) || fraction < 0 || fraction > 1) {
        const qreal clamped = std::isnan(fraction) ? 0 : std::clamp<qreal>(fraction, 0, 1);
        qCWarning(lcEditorView, "%s %g is not a fraction of the visible height; %g is used", what, fraction, clamped);
        return clamped;
    }
    return fraction;
}

void OutlineEditorView::setTypewriterScrollingPercent(qreal fraction)
{
    // 0 or less switches it off; beyond 1 the caret line would leave the visible part.
    if (std::isnan(fraction) || fraction > 1)
        fraction = checkedFraction(fraction, "typewriter-scroll-percent");
    m_typewriterScrollingPercent = fraction;
}

void OutlineEditorView::setTopMarginViewportPaddingPercent(qreal fraction)
{
    fraction = checkedFraction(fraction, "top-padding-percent");
    // An unchanged value skips the full relayout.
    if (fraction == m_topMarginViewportPaddingPercent)
        return;
    m_topMarginViewportPaddingPercent = fraction;
    relayout();
}

void OutlineEditorView::setBottomMarginViewportPaddingPercent(qreal fraction)
{
    fraction = checkedFraction(fraction, "bottom-padding-percent");
    if (fraction == m_bottomMarginViewportPaddingPercent)
        return;
    m_bottomMarginViewportPaddingPercent = fraction;
    relayout();
}

qint64 OutlineEditorView::averageCharacterWidth() const
{
    const TextLine sample(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), typingAttributes());
    // The sample is 26 letters over 27, rounded up: a sample 170 points wide gives 6.3, so 7.
    return qint64(std::ceil(sample.width() / 27.0));
}

void OutlineEditorView::setEditorWrapToColumn(qint64 columns)
{
    if (columns < 0) {
        qCWarning(lcEditorView, "editor-wrap-to-column %lld is negative; 0 (no wrap) is used", qlonglong(columns));
        columns = 0;
    }
    m_editorWrapToColumn = columns;
    qint64 width = 0;
    // The product is checked for overflow before the limit: 80 columns of 7 points give 560, while
    // a huge column count gives MaximumWrapWidth.
    if (__builtin_mul_overflow(averageCharacterWidth(), columns, &width) || width > MaximumWrapWidth) {
        qCWarning(lcEditorView, "editor-wrap-to-column %lld is wider than a text can be; %lld points are used",
                  qlonglong(columns), qlonglong(MaximumWrapWidth));
        width = MaximumWrapWidth;
    }
    // The width setter still raises a small non-zero width to the narrowest line.
    setEditorWrapToWidth(width);
}

void OutlineEditorView::setEditorWrapToWidth(qint64 width)
{
    const qint64 floor = qint64(OutlineEditorTextContainer::MinItemTextWrapWidth);
    // A negative width becomes 0 (no wrap), and one between 1 and the floor is raised to the
    // floor.
    if (width < 0 || (width > 0 && width < floor)) {
        const qint64 checked = width < 0 ? 0 : floor;
        qCWarning(lcEditorView, "editor wrap width %lld is narrower than a line can be; %lld is used", qlonglong(width),
                  qlonglong(checked));
        width = checked;
    }
    if (width == m_editorWrapToWidth)
        return;
    m_editorWrapToWidth = width;
    // Without a wrap width there is no side margin, so the inset is cleared before the relayout
    // recomputes it.
    if (width == 0)
        setTextContainerInset(QSizeF(0, 0));
    relayout();
}

void OutlineEditorView::setItemWrapToColumn(qint64 columns)
{
    if (columns < 0) {
        qCWarning(lcEditorView, "item-wrap-to-column %lld is negative; 0 (no wrap) is used", qlonglong(columns));
        columns = 0;
    }
    m_itemWrapToColumn = columns;
    // Computed in floating point with no limit: 60 columns of 7 points give 420.
    setItemWrapToWidth(qreal(columns) * qreal(averageCharacterWidth()));
}

void OutlineEditorView::setItemWrapToWidth(qreal width)
{
    if (std::isnan(width) || width < 0)
        width = 0;
    if (width == m_itemWrapToWidth)
        return;
    m_itemWrapToWidth = width;
    // A width below the narrowest line is stored as given; only a warning is logged.
    if (width > 0 && width < OutlineEditorTextContainer::MinItemTextWrapWidth)
        qCWarning(lcEditorView, "item wrap width %g is narrower than a line can be; lines are %g wide", width,
                  OutlineEditorTextContainer::MinItemTextWrapWidth);
    if (OutlineEditorTextContainer* container = outlineContainer())
        container->setItemTextWrapWidth(width == 0 ? OutlineEditorTextContainer::UnlimitedItemTextWrapWidth : width);
    relayout();
}

void OutlineEditorView::setDropTargetIndicator(const std::optional<QPainterPath>& path)
{
    m_dropTargetIndicator = path;
    viewport()->update();
}

// --- geometry

void OutlineEditorView::relayout()
{
    // The whole text range is invalidated, then setFrame() is forced past its unchanged-frame
    // check so the insets are recomputed too.
    invalidateTextContainerOrigin();
    if (LayoutManager* lm = layoutManager())
        lm->invalidateLayoutForCharacterRange(TextRange(0, textStorage() ? textStorage()->length() : 0));
    m_forceProcessSetFrame = true;
    setFrame(m_frame);
}

void OutlineEditorView::invalidateAndForceLayout()
{
    relayout();
}

void OutlineEditorView::resizeEvent(QResizeEvent* event)
{
    TextView::resizeEvent(event);
    // The frame is always at the origin with the viewport's size, so only its size drives the
    // inset computation.
    setFrame(QRectF(QPointF(0, 0), viewport()->size()));
}

void OutlineEditorView::setFrame(const QRectF& frame)
{
    const qreal visibleHeight = viewport()->height();
    const QRectF integral(frame.toAlignedRect());
    // The aligned rectangle hides sub-point changes; when it and the visible height are unchanged,
    // only the exact frame is stored.
    if (!m_forceProcessSetFrame && integral == m_frame && visibleHeight == m_lastContentHeight) {
        m_frame = frame;
        return;
    }
    m_forceProcessSetFrame = false;

    // Padding is a fraction of the visible height: 0.25 of 800 gives 200.
    qreal top = m_topMarginViewportPaddingPercent == 0 ? 0 : visibleHeight * m_topMarginViewportPaddingPercent;
    const qreal bottom = m_bottomMarginViewportPaddingPercent == 0 ? 0 : visibleHeight * m_bottomMarginViewportPaddingPercent;
    qreal side = 0;
    if (m_editorWrapToWidth != 0) {
        // The side margin is half the width beyond the wrap width, at least the minimum margin:
        // 1000 wide with a 600 wrap gives 200.
        side = std::max((integral.width() - qreal(m_editorWrapToWidth)) * 0.5, m_minSideMargin);
        // A side margin narrower than a quarter of the visible height shrinks the top padding.
        const qreal ratio = side / (visibleHeight * 0.25);
        // With side 100 and height 800 the quarter is 200, the ratio 0.5, and the top padding
        // halves.
        if (ratio < 1)
            top *= ratio;
    }
    // Half of the top and bottom padding and the indent: 200, 100 and 20 give 160.
    const qreal insetHeight = std::round((top + bottom + m_itemIndentPerLevel) * 0.5);
    qreal insetWidth = std::round(side);
    const qreal rest = integral.width() - 2 * std::round(side);
    if (rest == std::trunc(rest))
        insetWidth -= 0.5;
    // A side of 0 would otherwise give a negative inset of -0.5.
    insetWidth = std::max<qreal>(insetWidth, 0);
    // Half an indent plus the top padding: 10 + 200 gives an origin y of 210.
    const qreal originY = std::round(m_itemIndentPerLevel * 0.5 + top);
    const bool originMoved = originY != m_originOffset.y();
    m_originOffset.setY(originY);
    m_lastContentHeight = visibleHeight;
    m_frame = frame;

    const QSizeF inset(insetWidth, insetHeight);
    // The origin is invalidated separately only when the inset stayed equal but the y offset
    // moved.
    if (inset != textContainerInset())
        setTextContainerInset(inset); // which moves the container's origin
    else if (originMoved)
        invalidateTextContainerOrigin();
}

QPointF OutlineEditorView::textContainerOrigin() const
{
    // x is the base origin shifted by the offset, while y ignores the base and is the offset
    // alone.
    return QPointF(TextView::textContainerOrigin().x() + m_originOffset.x(), m_originOffset.y());
}

// --- the caret

QRectF OutlineEditorView::cursorRect(const QRectF& proposed) const
{
    // Of a selection, its start: the rectangle of a whole selection would lay out all of it
    // (the whole text, after Select All), and no caret is drawn for it anyway.
    QRectF r = rectForRange(TextRange(selectedRange().location, 0));
    // An empty rectangle means nothing could be measured, so the proposed position is used with
    // zero width.
    if (r.width() == 0 && r.height() == 0)
        r = QRectF(proposed.x(), proposed.y(), 0, proposed.height());
    const qreal width = insertionPointWidth();
    // The caret is centred on the character edge: a width of 2 starts one point to the left.
    return centerScanRect(QRectF(r.x() - width * 0.5, r.y(), width, r.height()));
}

QRectF OutlineEditorView::insertionPointRect() const
{
    // The measured rectangle doubles as the proposal, so an unmeasured caret falls back to it
    // unchanged.
    return cursorRect(rectForRange(TextRange(selectedRange().location, 0)));
}

void OutlineEditorView::setNeedsDisplayInRect(const QRectF& rect)
{
    // A rectangle at y 100 and 20 high gives a band from 60, 100 high, across the document's full
    // width.
    const QRectF band(0, rect.y() - 2 * rect.height(), documentSize().width(), rect.height() * 5);
    TextView::setNeedsDisplayInRect(centerScanRect(band));
}

// --- drawing

void OutlineEditorView::drawRect(QPainter* painter, const QRectF& rect)
{
    // What is drawn is checked first, so its spelling marks are drawn with it.
    if (m_textChecking.value(TextCheckingSwitch::SpellingAsYouType) && layoutManager() && textContainer())
        checkSpellingInRange(layoutManager()->glyphRangeForBoundingRect(rect.translated(-textContainerOrigin()),
                                                                        textContainer()));
    TextView::drawRect(painter, rect);
    // The indicator is drawn over the text after the base drawing, and only when its bounds meet
    // the rectangle being drawn.
    if (!m_dropTargetIndicator || !m_dropTargetIndicator->boundingRect().intersects(rect))
        return;
    painter->save();
    // Clipping to the document keeps the stroke from spilling beyond the text area.
    painter->setClipRect(QRectF(QPointF(0, 0), documentSize()));
    // The line width follows the UI scale: 2 points at scale 1, 4 at scale 2.
    painter->strokePath(*m_dropTargetIndicator, QPen(m_dropTargetIndicatorColor, m_uiScale * 2));
    painter->restore();
}
