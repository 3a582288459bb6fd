// The application's open documents and the commands on them: New, Open, Open Recent, Close,
// Save, Save As, Revert and Quit. Questions and errors go through documentDialogs(); the
// recent list is kept in the settings it is given.
#pragma once

#include "platform/documents/document.h"

#include <QObject>
#include <QSettings>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class DocumentController : public QObject {
    Q_OBJECT
public:
    using DocumentFactory = std::function<std::unique_ptr<Document>()>;

    // `makeDocument` makes the documents, of `type`; `settings` keeps the recent list.
    DocumentController(DocumentFactory makeDocument, QString type, QSettings* settings, QObject* parent = nullptr);
    ~DocumentController() override;

    // The application's controller, which the windows' File commands go to; none in tests
    // that set none. Held weakly.
    static DocumentController* shared();
    static void setShared(DocumentController* controller);

    const std::vector<std::unique_ptr<Document>>& documents() const { return m_documents; }
    Document* documentForFile(const QString& path) const;
    QString documentType() const { return m_type; }

    // Each presents its failure and answers none (or false) then.
    Document* newDocument();
    // The document already open on the file, else a new one read from it.
    Document* openDocument(const QString& path);
    // Asks for files and opens each.
    std::vector<Document*> openDocuments();
    bool saveDocument(Document* document);   // Save As when untitled
    bool saveDocumentAs(Document* document); // asks where
    bool revertDocument(Document* document); // asks first when edited
    // Closes the document; an edited one is saved in place or asked about first. False when
    // cancelled or its save failed.
    bool closeDocument(Document* document);
    // Closes every document as closeDocument does; false (and the rest left open) on a cancel.
    bool closeAllForQuit();

    // Recent files, newest first, at most maxRecentDocuments.
    static constexpr int maxRecentDocuments = 10;
    QStringList recentDocuments() const;
    void noteRecentDocument(const QString& path);
    void clearRecentDocuments();
    // Opens a recent file; one that is gone is presented and taken off the list.
    Document* openRecentDocument(const QString& path);

signals:
    void documentAdded(platform::Document* document);
    void documentRemoved(platform::Document* document);
    void recentDocumentsChanged();

private:
    Document* add(std::unique_ptr<Document> document);
    void remove(Document* document);
    void setRecentDocuments(const QStringList& paths);

    DocumentFactory m_makeDocument;
    QString m_type;
    QSettings* m_settings;
    std::vector<std::unique_ptr<Document>> m_documents;
};

} // namespace platform
