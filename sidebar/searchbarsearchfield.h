// The search bar's one-line query field: a text view of the text layer (so ranges of the query
// can carry their own colours, which QLineEdit cannot draw) that behaves as a search field.
//
//   - One line: Return sends the field's action instead of a line break, pasted line breaks
//     become spaces, nothing wraps; the text scrolls sideways under the caret.
//   - The action: sent at once on Return, and after a pause in typing (sendsActionDelay(), 0 for
//     every change at once), so a query filters as it is typed.
//   - Escape is first offered to the delegate; left to the field, it closes the completion list
//     or, with text, clears the text and sends the action, as search fields do.
//   - The field is its own field editor: it is "being edited" from taking the keyboard focus to
//     giving it up (not when a popup or another window takes it for a while), and it tells its
//     FirstResponderDelegate of both.
//   - A placeholder, drawn in its own attributes while the field is empty.
#pragma once

#include "platform/text/attributedstring.h"
#include "platform/text/textview.h"

#include <QString>
#include <memory>

class Debouncer;

// Told when a control takes or gives up the keyboard focus.
class FirstResponderDelegate {
public:
    virtual ~FirstResponderDelegate() = default;
    virtual void controlDidBecomeFirstResponder(QWidget* control) = 0;
    virtual void controlDidResignFirstResponder(QWidget* control) = 0;
};

class SearchBarSearchField : public TextView {
    Q_OBJECT
public:
    explicit SearchBarSearchField(QWidget* parent = nullptr);
    ~SearchBarSearchField() override;

    // The text; setting it replaces the text and its attributes with the field's font.
    QString stringValue() const { return string(); }
    void setStringValue(const QString& text);
    // Sets the text with its attributes. When the characters are those shown, only the attributes
    // change and the caret stays; otherwise the caret goes to the end and the undo history starts
    // again.
    void setAttributedStringValue(const AttributedString& value);

    QString placeholderString() const { return m_placeholder; }
    void setPlaceholderString(const QString& text);
    const AttributedString& placeholderAttributedString() const { return m_placeholderAttributed; }
    void setPlaceholderAttributedString(const AttributedString& text);

    // True from taking the keyboard focus until giving it up.
    bool isEditing() const { return m_editing; }
    // True while a typed text is being inserted (not a paste or a chosen completion).
    bool isTyping() const { return m_typing; }
    FirstResponderDelegate* firstResponderDelegate() const { return m_firstResponderDelegate; }
    void setFirstResponderDelegate(FirstResponderDelegate* delegate) { m_firstResponderDelegate = delegate; }

    // Seconds of typing pause before a change sends the action; 0 sends it on every change.
    double sendsActionDelay() const;
    void setSendsActionDelay(double seconds);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // --- TextView
    void insertText(const QString& text) override;
    void insertNewline() override;
    void insertNewlineIgnoringFieldEditor() override;
    void insertLineBreak() override;
    void cancelOperation() override;
    bool shouldChangeTextInRange(TextRange range, const QString& replacement) override;
    void didChangeText() override;
    bool readSelectionFromMimeData(const QMimeData* data) override;

signals:
    // The field's action: its text is the query.
    void action();

protected:
    void drawRect(QPainter* painter, const QRectF& rect) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void sendAction();

    QString m_placeholder;
    AttributedString m_placeholderAttributed;
    FirstResponderDelegate* m_firstResponderDelegate = nullptr;
    std::unique_ptr<Debouncer> m_actionDebouncer;
    bool m_editing = false;
    bool m_typing = false;
};
