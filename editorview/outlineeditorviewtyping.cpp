// OutlineEditorView: the selection's end-of-text rule, typing, keys and typewriter scrolling.
#include "editorview/outlineeditorview.h"

#include "editorview/outlineeditortextclipview.h"
#include "outlineeditor/outlineeditortype.h"
#include "platform/text/layoutmanager.h"
#include "platform/text/textstorage.h"
#include "services/defaultskeys.h"
#include "services/userdefaults.h"

#include <QKeyEvent>
#include <cmath>

void OutlineEditorView::setSelectedRanges(TextRange range, SelectionAffinity affinity, bool stillSelecting)
{
    // A text that is not empty ends with a line break; the caret never stands after it.
    const qsizetype length = textStorage() ? textStorage()->length() : 0;
    if (range.isEmpty() && range.location > 0 && range.location == length)
        range.location -= 1;
    TextView::setSelectedRanges(range, affinity, stillSelecting);
}

void OutlineEditorView::insertText(const QString& text)
{
    const bool marked = hasMarkedText();
    const qsizetype location = selectedRange().location;
    const auto substitution = marked ? std::nullopt : substitutionForTyping(text);
    if (substitution) {
        // One edit types the text and makes the substitution, so undo and the script see one.
        insertTextReplacing(substitution->second, substitution->first);
        setSelectedRange(TextRange(substitution->first.location + substitution->second.size(), 0));
    } else {
        TextView::insertText(text);
        // After the text, wherever the editor's handling of the edit left the selection.
        if (!marked)
            setSelectedRange(TextRange(location + text.size(), 0));
    }
    if (m_typewriterScrollingPercent > 0)
        doTypewriterSrolling();
    m_didInsertText = true;
}

void OutlineEditorView::doCommand(const QString& command)
{
    TextView::doCommand(command);
    if (m_typewriterScrollingPercent > 0
        && (command.startsWith(QLatin1String("insert")) || command.startsWith(QLatin1String("delete"))))
        doTypewriterSrolling();
}

void OutlineEditorView::keyPressEvent(QKeyEvent* event)
{
    m_didInsertText = false;
    TextView::keyPressEvent(event);
    if (m_didInsertText && !hasMarkedText() && userDefaults().boolForKey(DefaultsKeys::AutocompleteTagsAsYouType)) {
        const TextRange range = rangeForUserCompletion();
        if (!range.isNotFound() && textStorage() && textStorage()->substring(range).startsWith(u'@'))
            complete();
    }
    if (const std::shared_ptr<OutlineEditorType> editor = outlineEditor())
        editor->setMouseOverItem(std::nullopt);
}

void OutlineEditorView::scrollToPoint(QPointF point)
{
    m_clipView->scrollToPoint(point);
}

QPointF OutlineEditorView::scrollPointForTypewriterScrolling() const
{
    const TextRange selected = selectedRange();
    // The document never sits lower than the clip view's top, so the top is y 0.
    if (selected.location < 1)
        return QPointF(0, 0);
    const QRectF caretLine = rectForRange(selected);
    const qreal visibleHeight = viewport()->height();
    return QPointF(std::round(caretLine.x()),
                   std::round(caretLine.y() + caretLine.height() * 0.5 - std::round(visibleHeight * m_typewriterScrollingPercent)));
}

void OutlineEditorView::doTypewriterSrolling()
{
    // Compared where the clip view would go: the caret's x never moves it sideways, so a
    // target that differs only in x is where it is already.
    QPointF target(0, scrollPointForTypewriterScrolling().y());
    // Laying out what the scroll will show replaces estimates above the caret with measured
    // heights, which moves the caret: aim again until it stays put.
    LayoutManager* lm = layoutManager();
    for (int attempt = 0; lm && attempt < 4; ++attempt) {
        lm->ensureLayoutForBoundingRect(QRectF(target, viewport()->size()).translated(-textContainerOrigin()), textContainer());
        const QPointF next(0, scrollPointForTypewriterScrolling().y());
        if (next == target)
            break;
        target = next;
    }
    if (target != m_clipView->boundsOrigin())
        m_clipView->animateBoundsOrigin(target);
}
