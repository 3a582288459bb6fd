/*
 * Implements the one-line query field on top of TextView. Every edit passes
 * shouldChangeTextInRange, and pastes pass readSelectionFromMimeData; both keep line breaks out.
 * Each accepted change reaches didChangeText, which schedules the action on the debouncer. Return
 * and Escape instead emit it at once through sendAction, which first cancels any scheduled call.
 * drawRect paints the placeholder while the field is empty, and the focus handlers track m_editing
 * and report it to the FirstResponderDelegate.
 */
#include "sidebar/searchbarsearchfield.h"

#include "platform/text/completionpopup.h"
#include "platform/text/drawing.h"
#include "platform/text/layoutmanager.h"
#include "platform/text/textcontainer.h"
#include "platform/text/textline.h"
#include "platform/text/textstorage.h"
#include "services/debouncer.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QUndoStack>
#include <cmath>

namespace {

// 0.2 seconds is the default typing pause. Inset is both the text container inset and the padding
// sizeHint adds above and below the line.
constexpr double DefaultActionDelay = 0.2;
const QSizeF Inset(2, 3);

// Line feed, carriage return, Unicode line and paragraph separators, and NEL all count as breaks.
bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\x85';
}

} // namespace

SearchBarSearchField::SearchBarSearchField(QWidget* parent) : TextView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWrapsLines(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextContainerInset(Inset);
    setFont(Drawing::systemFont());
    // The layout's default font and the typing attributes match the widget font, so typed text
    // looks like text set through setStringValue.
    layoutManager()->setDefaultFont(font());
    setTypingAttributes({{TextAttribute::Font, font()}});
    // No bezel or background of its own: the bar's background shows through.
    viewport()->setAutoFillBackground(false);
    setBackgroundColor(Qt::transparent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSendsActionDelay(DefaultActionDelay);
}

SearchBarSearchField::~SearchBarSearchField() = default;

void SearchBarSearchField::setStringValue(const QString& text)
{
    setAttributedStringValue(AttributedString(text, {{TextAttribute::Font, font()}}));
}

void SearchBarSearchField::setAttributedStringValue(const AttributedString& value)
{
    TextStorage* storage = textStorage();
    // With the same characters, attributes are reapplied range by range, so caret, selection,
    // marked text and undo history stay. The search bar's recolouring while typing relies on this.
    const bool sameCharacters = storage->string() == value.string();
    storage->beginEditing();
    if (sameCharacters) {
        value.enumerateAttributes(TextRange(0, value.length()), [storage](const TextAttributes& attributes, TextRange range, bool&) {
            storage->setAttributes(attributes, range);
        });
    } else {
        // A real text change drops marked text and clears undo, since older steps refer to text no
        // longer there. The caret then goes to the end and is scrolled into view.
        storage->replaceWithAttributedString(TextRange(0, storage->length()), value);
    }
    storage->endEditing();
    if (!sameCharacters) {
        unmarkText();
        undoStack()->clear();
        setSelectedRange(TextRange(storage->length(), 0));
        scrollRangeToVisible(selectedRange());
    }
    // Repaints in either case, since the placeholder depends on whether the field is empty.
    viewport()->update();
}

void SearchBarSearchField::setPlaceholderString(const QString& text)
{
    m_placeholder = text;
    setPlaceholderAttributedString(AttributedString(text, {{TextAttribute::Font, font()}}));
}

void SearchBarSearchField::setPlaceholderAttributedString(const AttributedString& text)
{
    m_placeholderAttributed = text;
    viewport()->update();
}

double SearchBarSearchField::sendsActionDelay() const
{
    return m_actionDebouncer->delay();
}

void SearchBarSearchField::setSendsActionDelay(double seconds)
{
    // Each call builds a new debouncer; negative delays clamp to 0. A delay of 0 makes
    // didChangeText send the action directly.
    m_actionDebouncer = std::make_unique<Debouncer>(std::max(seconds, 0.0), [this] { sendAction(); });
}

QSize SearchBarSearchField::sizeHint() const
{
    const qreal line = QFontMetricsF(font()).height();
    // With a 16-pixel line: ceil(16 + 2×3) = 22, plus twice frameWidth, which NoFrame makes 0.
    return QSize(200, int(std::ceil(line + 2 * Inset.height())) + 2 * frameWidth());
}

QSize SearchBarSearchField::minimumSizeHint() const
{
    return QSize(40, sizeHint().height());
}

// --- typing and commands

void SearchBarSearchField::insertText(const QString& text)
{
    // m_typing is true only for the length of this insertion, and the rollback restores it on
    // every exit. Pastes and completions do not come through here, so isTyping stays false for
    // them.
    const QScopedValueRollback typing(m_typing, true);
    TextView::insertText(text);
}

// Every newline command sends the action at once instead of inserting anything.
void SearchBarSearchField::insertNewline() { sendAction(); }
void SearchBarSearchField::insertNewlineIgnoringFieldEditor() { sendAction(); }
void SearchBarSearchField::insertLineBreak() { sendAction(); }

void SearchBarSearchField::cancelOperation()
{
    // A visible completion list or an empty field leaves Escape to TextView. Otherwise the whole
    // text is replaced by nothing, and the action is sent at once, cancelling the call that change
    // had scheduled.
    if ((completionPopup() && completionPopup()->isVisible()) || stringValue().isEmpty()) {
        TextView::cancelOperation();
        return;
    }
    insertTextReplacing(QString(), TextRange(0, textStorage()->length()));
    sendAction();
}

bool SearchBarSearchField::shouldChangeTextInRange(TextRange range, const QString& replacement)
{
    // A replacement containing any line break is refused whole. Pasted text avoids this because
    // readSelectionFromMimeData first turns each break into a space, so "a\nb" arrives as "a b".
    if (std::any_of(replacement.begin(), replacement.end(), isLineBreak))
        return false;
    return TextView::shouldChangeTextInRange(range, replacement);
}

bool SearchBarSearchField::readSelectionFromMimeData(const QMimeData* data)
{
    if (!data->hasText())
        return false;
    QString text = data->text();
    std::replace_if(text.begin(), text.end(), isLineBreak, u' ');
    return insertTextReplacing(text);
}

void SearchBarSearchField::didChangeText()
{
    TextView::didChangeText();
    // A positive delay restarts the pause on every change, so the action fires only once typing
    // stops.
    if (m_actionDebouncer->delay() > 0)
        m_actionDebouncer->call();
    else
        sendAction();
}

void SearchBarSearchField::sendAction()
{
    // Cancelling first keeps a pending debounced call from sending a second action for the same
    // text.
    m_actionDebouncer->cancel();
    emit action();
}

// --- drawing and focus

void SearchBarSearchField::drawRect(QPainter* painter, const QRectF& rect)
{
    TextView::drawRect(painter, rect);
    // Drawn only when the storage is empty, no marked (composing) text is shown, and there is a
    // placeholder. It is laid out as one line in the attributes of its first character, at the
    // container origin plus line padding, with the baseline lowered by its ascent.
    if (textStorage()->length() > 0 || hasMarkedText() || m_placeholderAttributed.length() == 0)
        return;
    const TextLine line(m_placeholderAttributed.string(), m_placeholderAttributed.attributesAt(0));
    const QPointF origin = textContainerOrigin() + QPointF(textContainer()->lineFragmentPadding(), 0);
    line.draw(painter, origin + QPointF(0, line.ascent()));
}

void SearchBarSearchField::focusInEvent(QFocusEvent* event)
{
    TextView::focusInEvent(event);
    // Focus can return while m_editing is still true, after a popup or window switch that did not
    // end editing. The guard keeps the delegate from being told twice.
    if (m_editing)
        return;
    m_editing = true;
    if (m_firstResponderDelegate)
        m_firstResponderDelegate->controlDidBecomeFirstResponder(this);
}

void SearchBarSearchField::focusOutEvent(QFocusEvent* event)
{
    TextView::focusOutEvent(event);
    // The completion list and a switch to another window take the focus only for a while: the
    // field stays the one being edited.
    if (!m_editing || event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    m_editing = false;
    if (m_firstResponderDelegate)
        m_firstResponderDelegate->controlDidResignFirstResponder(this);
}
