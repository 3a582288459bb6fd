/*
 * Ties a window to the document it shows: it keeps the window's title and modified mark in step
 * with the document, and it leaves the document's controller list when it is destroyed.
 */
#include "platform/documents/windowcontroller.h"

#include "platform/documents/document.h"

namespace platform {

WindowController::WindowController(QWidget* window, QObject* parent) : QObject(parent), m_window(window) {}

WindowController::~WindowController()
{
    // m_document is a QPointer, so the document is told only while it still exists.
    if (m_document)
        m_document->removeWindowController(this);
}

QString WindowController::windowTitleForDocumentDisplayName(const QString& displayName) const
{
    return displayName;
}

void WindowController::synchronizeWindowTitleWithDocumentName()
{
    if (!m_window || !m_document)
        return;
    // "[*]" is where Qt shows the modified mark.
    m_window->setWindowTitle(windowTitleForDocumentDisplayName(m_document->displayName()) + QStringLiteral("[*]"));
    // Qt draws the modified mark at the "[*]" placeholder only while this flag is set.
    m_window->setWindowModified(m_document->isDocumentEdited());
}

void WindowController::documentDidChange()
{
    synchronizeWindowTitleWithDocumentName();
}

} // namespace platform
