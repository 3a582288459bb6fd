// What a layout manager needs from the view that shows its text, and nothing more: the colour
// of text without a colour attribute, the selection drawn behind the text and its colour, the
// attributes of an empty text's line, and the pixel grid images of the text are made for. The
// text view provides it through its container; a layout manager shown by no view draws black
// text without a selection, at one device pixel per point.
#pragma once

#include "platform/text/textattributes.h"
#include "platform/text/textrange.h"

#include <QColor>

class TextDisplay {
public:
    virtual QColor displayedTextColor() const = 0;
    // The range highlighted as selected (empty for none) and its colour.
    virtual TextRange displayedSelectedRange() const = 0;
    virtual QColor displayedSelectionColor() const = 0;
    // The attributes of the line of an empty text, and of the line after a final line break in
    // a text without characters to take them from.
    virtual TextAttributes displayedTypingAttributes() const = 0;
    // Device pixels per point, for images of the text and edges aligned to pixels.
    virtual qreal displayPixelRatio() const = 0;

protected:
    ~TextDisplay() = default;
};
