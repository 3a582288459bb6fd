// The input method's composition (preedit): text shown at the caret while it is composed and not
// stored until the input method commits it, so the text's owner, and its undo, see only
// committed text.
#pragma once

#include "platform/text/textrange.h"

#include <QColor>
#include <QFont>
#include <QString>

class QInputMethodEvent;
class QPainter;
class QRectF;

class InputComposition {
public:
    bool isEmpty() const { return m_text.isEmpty(); }
    const QString& text() const { return m_text; }
    // The range the composition takes at the caret `caret`; not found when there is none.
    TextRange range(qsizetype caret) const;
    // Ends the composition; answers whether there was one.
    bool clear();
    // Takes the event's preedit text, with its cursor at the end unless the event places it.
    void setPreedit(const QInputMethodEvent& event);

    // Whether the event commits text (or removes some around the caret).
    static bool commits(const QInputMethodEvent& event);
    // The range the event's commit replaces: the selection, or for a caret the event's
    // replacement range around it.
    static TextRange commitRange(const QInputMethodEvent& event, TextRange selection);

    struct Style {
        QFont font;
        QColor text;
        QColor background;
        QColor caret;
        qreal caretWidth = 1;
    };
    // Draws the composition over the caret rectangle `caret`: its text on the background,
    // underlined, with its own caret.
    void draw(QPainter* painter, const QRectF& caret, const Style& style) const;

private:
    QString m_text;
    int m_cursor = 0;
};
