/*
 * Keeps a document's file path, type, change count and modification date, and drives the windows
 * that show it. Open, save and revert read or write through the chains readFromFile,
 * readFromDevice, readFromData and writeToFile, writeToDevice, dataOfType, then reset the change
 * count. Every change-count update restarts or stops a single-shot autosave timer. Window
 * controllers are held as QPointers, and each holds a raw back pointer to its document, which both
 * sides keep in step.
 */
#include "platform/documents/document.h"

#include "platform/documents/atomicsave.h"
#include "platform/documents/documentdialogs.h"
#include "platform/documents/windowcontroller.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>

namespace platform {

Document::Document(QObject* parent) : QObject(parent)
{
    // Single shot and restarted on each change, so an autosave runs 5 seconds after the last edit
    // rather than every 5 seconds.
    m_autosaveTimer.setSingleShot(true);
    m_autosaveTimer.setInterval(5000);
    connect(&m_autosaveTimer, &QTimer::timeout, this, &Document::autosaveTimerFired);
    // Window titles follow the file's name and the edited mark.
    const auto retitle = [this] {
        for (const QPointer<WindowController>& controller : m_windowControllers) {
            if (controller)
                controller->synchronizeWindowTitleWithDocumentName();
        }
    };
    connect(this, &Document::filePathChanged, this, retitle);
    connect(this, &Document::changeCountChanged, this, retitle);
}

Document::~Document()
{
    // Controllers may outlive the document; clearing their back pointer stops them from reaching a
    // deleted object.
    for (const QPointer<WindowController>& controller : m_windowControllers) {
        if (controller)
            controller->m_document = nullptr;
    }
}

void Document::setFilePath(const QString& path)
{
    // Relative paths are made absolute so the comparison does not depend on the working directory;
    // an unchanged path emits nothing.
    const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (absolute == m_filePath)
        return;
    m_filePath = absolute;
    emit filePathChanged();
}

QDateTime Document::modificationDateOnDisk(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.fileTime(QFileDevice::FileModificationTime) : QDateTime();
}

QString Document::displayName() const
{
    return m_filePath.isEmpty() ? QApplication::translate("Document", "Untitled") : QFileInfo(m_filePath).fileName();
}

void Document::updateChangeCount(DocumentChange change)
{
    switch (change) {
    case DocumentChange::Done:
    case DocumentChange::Redone:
    case DocumentChange::Discardable:
        ++m_changeCount;
        m_hasUnautosavedChanges = true;
        break;
    // Undoing past a save makes the count negative, so the document still differs from its saved
    // state.
    case DocumentChange::Undone:
        --m_changeCount;
        m_hasUnautosavedChanges = true;
        break;
    case DocumentChange::Cleared:
    case DocumentChange::ReadOtherContents:
        m_changeCount = 0;
        m_hasUnautosavedChanges = false;
        break;
    // Autosaved leaves the change count as it is and only stops the timer.
    case DocumentChange::Autosaved:
        m_hasUnautosavedChanges = false;
        break;
    }
    // Untitled documents are never autosaved: with no path the timer is stopped.
    if (m_hasUnautosavedChanges && !m_filePath.isEmpty())
        m_autosaveTimer.start();
    else
        m_autosaveTimer.stop();
    emit changeCountChanged();
}

std::optional<QString> Document::readFromFile(const QString& path, const QString& type)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("“%1” could not be opened: %2").arg(path, file.errorString());
    const std::optional<QString> error = readFromDevice(file, type);
    // A read error on the file is checked before the parser's answer, so an I/O failure is
    // reported as such even when parsing also failed.
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("“%1” could not be read: %2").arg(path, file.errorString());
    if (error)
        return QStringLiteral("“%1” could not be opened: %2").arg(path, *error);
    return std::nullopt;
}

std::optional<QString> Document::readFromDevice(QIODevice& file, const QString& type)
{
    const QByteArray data = file.readAll();
    // Only file devices report read errors here; data from other devices goes straight to
    // readFromData.
    if (auto* device = qobject_cast<QFileDevice*>(&file); device && device->error() != QFileDevice::NoError)
        return device->errorString();
    return readFromData(data, type);
}

std::optional<QString> Document::writeToFile(const QString& path, const QString& type)
{
    return writeFileAtomically(path, [&](QIODevice& file) { return writeToDevice(file, type); });
}

std::optional<QString> Document::writeToDevice(QIODevice& file, const QString& type)
{
    QString error;
    const std::optional<QByteArray> data = dataOfType(type, &error);
    if (!data)
        return error;
    if (file.write(*data) != data->size())
        return file.errorString();
    return std::nullopt;
}

std::optional<QString> Document::initializeUntitled(const QString& type)
{
    m_fileType = type;
    return std::nullopt;
}

std::optional<QString> Document::open(const QString& path, const QString& type)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The date is taken before reading, so a change made during the read shows as newer on disk
    // later.
    const QDateTime date = modificationDateOnDisk(absolute);
    if (std::optional<QString> error = readFromFile(absolute, type))
        return error;
    m_fileType = type;
    m_fileModificationDate = date;
    setFilePath(absolute);
    updateChangeCount(DocumentChange::Cleared);
    return std::nullopt;
}

std::optional<QString> Document::saveTo(const QString& path, const QString& type)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (std::optional<QString> error = writeToFile(absolute, type))
        return error;
    m_fileType = type;
    // Taken after the write, so the document's own save does not count as a change by another
    // application.
    m_fileModificationDate = modificationDateOnDisk(absolute);
    // A successful save clears the conflict flag, so a later conflict is reported again.
    m_reportedAutosaveConflict = false;
    setFilePath(absolute);
    updateChangeCount(DocumentChange::Cleared);
    return std::nullopt;
}

bool Document::fileChangedOnDisk() const
{
    if (m_filePath.isEmpty() || !m_fileModificationDate.isValid())
        return false;
    const QDateTime onDisk = modificationDateOnDisk(m_filePath);
    // A file that is gone (invalid date) is not a conflict; only a newer modification date is.
    return onDisk.isValid() && onDisk > m_fileModificationDate;
}

std::optional<QString> Document::autosave()
{
    if (m_filePath.isEmpty() || !m_hasUnautosavedChanges)
        return std::nullopt;
    if (fileChangedOnDisk()) {
        return QStringLiteral("“%1” was changed by another application; your changes are not saved yet. "
                              "Save to replace the file, or Revert to take its contents.")
            .arg(displayName());
    }
    return saveTo(m_filePath, m_fileType);
}

void Document::autosaveTimerFired()
{
    const std::optional<QString> error = autosave();
    // A conflict is told once; the edits wait for Save or Revert.
    if (error && !m_reportedAutosaveConflict) {
        m_reportedAutosaveConflict = true;
        presentError(*error);
    }
}

std::optional<QString> Document::revertToContentsOfFile(const QString& path, const QString& type)
{
    const QDateTime date = modificationDateOnDisk(path);
    if (std::optional<QString> error = readFromFile(path, type))
        return error;
    m_fileModificationDate = date;
    m_reportedAutosaveConflict = false;
    updateChangeCount(DocumentChange::Cleared);
    return std::nullopt;
}

void Document::close()
{
    // Closing twice does nothing, so closed is emitted only once.
    if (m_closed)
        return;
    m_closed = true;
    m_autosaveTimer.stop();
    // Iterates a copy because removeWindowController erases entries from m_windowControllers while
    // the loop runs.
    const std::vector<QPointer<WindowController>> controllers = m_windowControllers;
    for (const QPointer<WindowController>& controller : controllers) {
        if (controller)
            removeWindowController(controller);
    }
    emit closed();
}

void Document::presentError(const QString& message)
{
    documentDialogs().presentError(this, message);
}

void Document::addWindowController(WindowController* controller)
{
    if (!controller || controller->m_document == this)
        return;
    // A controller belongs to one document at a time, so it is taken from its old document first.
    if (controller->m_document)
        controller->m_document->removeWindowController(controller);
    // While the controller's documentDidChange runs, sheets go to this new controller even though
    // its window may not be shown yet.
    m_windowControllerBeingAdded = controller;
    controller->m_document = this;
    m_windowControllers.emplace_back(controller);
    controller->documentDidChange();
    m_windowControllerBeingAdded = nullptr;
}

void Document::removeWindowController(WindowController* controller)
{
    // Also drops entries whose controllers have already been destroyed.
    std::erase_if(m_windowControllers, [controller](const QPointer<WindowController>& c) { return !c || c == controller; });
    if (controller && controller->m_document == this) {
        controller->m_document = nullptr;
        controller->documentDidChange();
    }
}

WindowController* Document::windowControllerForSheet() const
{
    // Order of preference: the controller being added, then the one with the active window, then
    // the first with a visible window, then the first still alive.
    if (m_windowControllerBeingAdded)
        return m_windowControllerBeingAdded;
    WindowController* visible = nullptr;
    WindowController* first = nullptr;
    for (const QPointer<WindowController>& controller : m_windowControllers) {
        if (!controller)
            continue;
        if (!first)
            first = controller;
        QWidget* window = controller->window();
        if (!window)
            continue;
        if (window->isActiveWindow())
            return controller;
        if (!visible && window->isVisible())
            visible = controller;
    }
    return visible ? visible : first;
}

QWidget* Document::windowForSheet() const
{
    WindowController* controller = windowControllerForSheet();
    return controller ? controller->window() : nullptr;
}

} // namespace platform
