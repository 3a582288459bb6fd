#include "platform/text/texteditcommand.h"

#include "platform/text/textview.h"

TextEditCommand::TextEditCommand(TextView* view, TextRange range, const QString& oldText, const QString& newText)
    : m_view(view), m_location(range.location), m_oldText(oldText), m_newText(newText)
{
}

void TextEditCommand::undo()
{
    if (!m_view)
        return;
    m_view->replaceCharactersInRange(TextRange(m_location, m_newText.size()), m_oldText);
    m_view->setSelectedRange(TextRange(m_location + m_oldText.size(), 0));
    m_view->didChangeText();
}

void TextEditCommand::redo()
{
    // The change is already made when the command is pushed.
    if (m_firstRedo) {
        m_firstRedo = false;
        return;
    }
    if (!m_view)
        return;
    m_view->replaceCharactersInRange(TextRange(m_location, m_oldText.size()), m_newText);
    m_view->setSelectedRange(TextRange(m_location + m_newText.size(), 0));
    m_view->didChangeText();
}

bool TextEditCommand::mergeWith(const QUndoCommand* other)
{
    const auto* o = static_cast<const TextEditCommand*>(other);
    // Typing: a pure insertion right after this one's insertion, within one word, in the same
    // view (views may share one undo stack).
    if (o->m_view != m_view || !o->m_oldText.isEmpty() || !m_oldText.isEmpty()
        || o->m_location != m_location + m_newText.size() || o->m_newText.contains(QLatin1Char(' '))
        || o->m_newText.contains(QLatin1Char('\n')))
        return false;
    m_newText += o->m_newText;
    return true;
}
