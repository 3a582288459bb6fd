// One user change of a text view on its undo stack: the replaced text and its replacement.
// Consecutive typing merges into one step.
#pragma once

#include "platform/text/textrange.h"

#include <QPointer>
#include <QUndoCommand>

class TextView;

class TextEditCommand : public QUndoCommand {
public:
    TextEditCommand(TextView* view, TextRange range, const QString& oldText, const QString& newText);

    void undo() override;
    void redo() override;
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    QPointer<TextView> m_view;
    qsizetype m_location;
    QString m_oldText;
    QString m_newText;
    bool m_firstRedo = true;
};
