// What a text view asks of its owner. Every method has a default that lets the view go on.
#pragma once

#include "platform/text/textrange.h"

#include <QStringList>
#include <QVariant>

class QContextMenuEvent;
class QMenu;
class QUndoStack;
class TextView;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;

    // True when the delegate performed the named command itself.
    virtual bool textViewDoCommand(TextView*, const QString& command) { Q_UNUSED(command) return false; }
    virtual bool textViewShouldChangeText(TextView*, TextRange, const QString&) { return true; }
    virtual void textViewDidChangeText(TextView*) { }
    virtual void textViewDidChangeSelection(TextView*) { }
    // The completions for the partial word in `range`, given the view's own proposals.
    virtual QStringList textViewCompletions(TextView*, const QStringList& words, TextRange range, int* index)
    {
        Q_UNUSED(range) Q_UNUSED(index) return words;
    }
    // The context menu to show (the proposed one, changed or not; null for none).
    virtual QMenu* textViewMenu(TextView*, QMenu* menu, QContextMenuEvent*, qsizetype characterIndex)
    {
        Q_UNUSED(characterIndex) return menu;
    }
    // True when the delegate handled the link.
    virtual bool textViewClickedOnLink(TextView*, const QVariant& link, qsizetype characterIndex)
    {
        Q_UNUSED(link) Q_UNUSED(characterIndex) return false;
    }
    // The undo stack the view records its changes on; null for no undo of the view's own.
    virtual QUndoStack* textViewUndoStack(TextView*, QUndoStack* proposed) { return proposed; }
};
