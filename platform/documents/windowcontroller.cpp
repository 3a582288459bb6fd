#include "platform/documents/windowcontroller.h"

#include "platform/documents/document.h"

namespace platform {

WindowController::WindowController(QWidget* window, QObject* parent) : QObject(parent), m_window(window) {}

WindowController::~WindowController()
{
    if (m_document)
        m_document->removeWindowController(this);
}

} // namespace platform
