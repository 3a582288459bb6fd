// Where caret moves land: by character, word, line (keeping a horizontal goal), paragraph,
// page and document, from the layout manager's geometry and the text's boundaries. Without a
// text system (no layout manager or no storage) every move answers 0.
#pragma once

#include "platform/text/textrange.h"

#include <QtGlobal>

class LayoutManager;
class TextStorage;

class CaretNavigator {
public:
    explicit CaretNavigator(LayoutManager* layoutManager) : m_layoutManager(layoutManager) { }

    qsizetype left(qsizetype index) const;
    qsizetype right(qsizetype index) const;
    qsizetype wordLeft(qsizetype index) const;
    qsizetype wordRight(qsizetype index) const;
    qsizetype lineStart(qsizetype index) const;
    qsizetype lineEnd(qsizetype index) const;
    qsizetype paragraphStart(qsizetype index) const;
    qsizetype paragraphEnd(qsizetype index) const;
    // The caret x of `index`, the goal that vertical moves keep.
    qreal goalX(qsizetype index) const;
    // One line up (-1) or down (+1) at `goal`; the text's start or end past its first or last line.
    qsizetype lineUpDown(qsizetype index, int direction, qreal goal) const;
    // `distance` down (positive) or up at `goal`.
    qsizetype verticalBy(qsizetype index, qreal distance, qreal goal) const;

private:
    qsizetype length() const;
    // Null without a layout manager or storage: every move then stays at 0.
    const TextStorage* storage() const;
    LayoutManager* m_layoutManager;
};
