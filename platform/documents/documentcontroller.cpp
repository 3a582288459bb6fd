/*
 * Keeps the open documents, owning each through a unique_ptr in m_documents, and carries out the
 * File commands on them. Each command calls the document's own open, saveTo,
 * revertToContentsOfFile or close, presents any failure through documentDialogs(), and adds or
 * removes the document, emitting documentAdded or documentRemoved. Paths that are opened or saved
 * under a new name go to the recent list in the given settings, newest first and cut to
 * maxRecentDocuments. A path is matched to an open document by its absolute form, so opening a
 * file that is already open answers that document instead of reading the file again.
 */
#include "platform/documents/documentcontroller.h"

#include "platform/documents/documentdialogs.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace platform {
namespace {

// The settings key for the recent list; the key is removed entirely when the list becomes empty.
const QString recentKey = QStringLiteral("RecentDocuments");
// A QPointer, so shared() answers null once the registered controller is destroyed instead of
// leaving a dangling pointer.
QPointer<DocumentController> sharedController;

} // namespace

DocumentController::DocumentController(DocumentFactory makeDocument, QString type, QSettings* settings, QObject* parent)
    : QObject(parent), m_makeDocument(std::move(makeDocument)), m_type(std::move(type)), m_settings(settings)
{
}

DocumentController::~DocumentController() = default;

DocumentController* DocumentController::shared()
{
    return sharedController;
}

void DocumentController::setShared(DocumentController* controller)
{
    sharedController = controller;
}

Document* DocumentController::documentForFile(const QString& path) const
{
    // Both sides are compared in absolute form: with /home/u as the current directory, "notes.txt"
    // matches a document whose path is "/home/u/notes.txt".
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const std::unique_ptr<Document>& document : m_documents) {
        if (document->filePath() == absolute)
            return document.get();
    }
    return nullptr;
}

Document* DocumentController::add(std::unique_ptr<Document> document)
{
    // The raw pointer is taken before the move, because the unique_ptr is empty after it.
    Document* added = document.get();
    m_documents.push_back(std::move(document));
    emit documentAdded(added);
    return added;
}

void DocumentController::remove(Document* document)
{
    auto found = std::find_if(m_documents.begin(), m_documents.end(),
                              [document](const std::unique_ptr<Document>& d) { return d.get() == document; });
    if (found == m_documents.end())
        return;
    // The document is moved out before the erase so that it is still alive while documentRemoved
    // is emitted; it is destroyed when `removed` goes out of scope at the end of the function.
    std::unique_ptr<Document> removed = std::move(*found);
    m_documents.erase(found);
    emit documentRemoved(document);
}

Document* DocumentController::newDocument()
{
    std::unique_ptr<Document> document = m_makeDocument();
    // If initialization fails, the new document is destroyed with its unique_ptr and nothing is
    // added.
    if (std::optional<QString> error = document->initializeUntitled(m_type)) {
        documentDialogs().presentError(nullptr, *error);
        return nullptr;
    }
    return add(std::move(document));
}

Document* DocumentController::openDocument(const QString& path)
{
    // A second open of the same file answers the existing document without touching the disk, even
    // when that document has unsaved edits.
    if (Document* open = documentForFile(path))
        return open;
    std::unique_ptr<Document> document = m_makeDocument();
    if (std::optional<QString> error = document->open(path, m_type)) {
        documentDialogs().presentError(nullptr, *error);
        return nullptr;
    }
    // The path is noted only after a successful open; the document's path is used instead of
    // `path` so the list holds the absolute form.
    noteRecentDocument(document->filePath());
    return add(std::move(document));
}

std::vector<Document*> DocumentController::openDocuments()
{
    std::vector<Document*> opened;
    // A cancelled dialog gives an empty list and so an empty result; a file that fails is
    // presented and left out, and the remaining files are still opened.
    for (const QString& path : documentDialogs().chooseFilesToOpen()) {
        if (Document* document = openDocument(path))
            opened.push_back(document);
    }
    return opened;
}

bool DocumentController::saveDocument(Document* document)
{
    if (document->filePath().isEmpty())
        return saveDocumentAs(document);
    // The question is asked only when the file on disk is newer than the document's date; a No
    // answers false and nothing is written.
    if (document->fileChangedOnDisk() && !documentDialogs().confirmOverwriteChangedFile(document))
        return false;
    if (std::optional<QString> error = document->saveTo(document->filePath(), document->fileType())) {
        document->presentError(*error);
        return false;
    }
    return true;
}

bool DocumentController::saveDocumentAs(Document* document)
{
    const QString path = documentDialogs().chooseSaveLocation(document);
    if (path.isEmpty())
        return false;
    // The document keeps its own type; only a document that has none takes the controller's type.
    const QString type = document->fileType().isEmpty() ? m_type : document->fileType();
    if (std::optional<QString> error = document->saveTo(path, type)) {
        document->presentError(*error);
        return false;
    }
    // Noted after saveTo so that filePath() is already the new location.
    noteRecentDocument(document->filePath());
    return true;
}

bool DocumentController::revertDocument(Document* document)
{
    // An untitled document has no file to go back to, so this answers false without asking.
    if (document->filePath().isEmpty())
        return false;
    // A clean document is reverted without a question.
    if (document->isDocumentEdited() && !documentDialogs().confirmRevert(document))
        return false;
    if (std::optional<QString> error = document->revertToContentsOfFile(document->filePath(), document->fileType())) {
        document->presentError(*error);
        return false;
    }
    return true;
}

bool DocumentController::closeDocument(Document* document)
{
    if (document->isDocumentEdited()) {
        // A file's edits are saved in place, as autosave would; anything else is asked about.
        const bool savedInPlace = !document->filePath().isEmpty() && !document->fileChangedOnDisk()
            && !document->saveTo(document->filePath(), document->fileType());
        if (!savedInPlace) {
            switch (documentDialogs().askToSaveChanges(document)) {
            case DocumentDialogs::SaveAnswer::Save:
                // saveDocument may itself ask where to save or whether to overwrite; a refusal or
                // failure there keeps the document open.
                if (!saveDocument(document))
                    return false;
                break;
            case DocumentDialogs::SaveAnswer::DontSave:
                break;
            case DocumentDialogs::SaveAnswer::Cancel:
                return false;
            }
        }
    }
    // close() has to run before remove(), because remove() destroys the document and `document`
    // must not be used after it.
    document->close();
    remove(document);
    return true;
}

bool DocumentController::closeAllForQuit()
{
    // The front document is always the next one, since each successful closeDocument removes it;
    // on a refusal that document and every later one stay open.
    while (!m_documents.empty()) {
        if (!closeDocument(m_documents.front().get()))
            return false;
    }
    return true;
}

QStringList DocumentController::recentDocuments() const
{
    // Without settings the list is always empty, and setRecentDocuments does nothing.
    return m_settings ? m_settings->value(recentKey).toStringList() : QStringList();
}

void DocumentController::setRecentDocuments(const QStringList& paths)
{
    if (!m_settings)
        return;
    if (paths.isEmpty())
        m_settings->remove(recentKey);
    else
        m_settings->setValue(recentKey, paths);
    emit recentDocumentsChanged();
}

void DocumentController::noteRecentDocument(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList paths = recentDocuments();
    // Removing before prepending moves a path to the front instead of duplicating it: noting b in
    // [a, b, c] gives [b, a, c], and an eleventh distinct path drops the oldest entry.
    paths.removeAll(absolute);
    paths.prepend(absolute);
    setRecentDocuments(paths.mid(0, maxRecentDocuments));
}

void DocumentController::clearRecentDocuments()
{
    setRecentDocuments({});
}

Document* DocumentController::openRecentDocument(const QString& path)
{
    // A missing file is removed from the list (compared exactly as stored) before the error is
    // presented, so it stays off the list.
    if (!QFileInfo::exists(path)) {
        QStringList paths = recentDocuments();
        paths.removeAll(path);
        setRecentDocuments(paths);
        documentDialogs().presentError(nullptr, QStringLiteral("“%1” could not be opened: the file no longer exists.").arg(path));
        return nullptr;
    }
    return openDocument(path);
}

} // namespace platform
