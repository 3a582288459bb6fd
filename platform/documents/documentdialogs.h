// The questions and messages the document layer puts to the user, behind one replaceable
// object so that tests answer them without modal dialogs.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

class Document;

class DocumentDialogs {
public:
    enum class SaveAnswer { Save, DontSave, Cancel };

    virtual ~DocumentDialogs() = default;

    virtual void presentError(Document* document, const QString& message) = 0;
    // Asked before an edited document closes (or the application quits).
    virtual SaveAnswer askToSaveChanges(Document* document) = 0;
    // The files to open; empty when cancelled.
    virtual QStringList chooseFilesToOpen() = 0;
    // Where to save the document; empty when cancelled.
    virtual QString chooseSaveLocation(Document* document) = 0;
    // Asked before unsaved changes are thrown away for the file's contents.
    virtual bool confirmRevert(Document* document) = 0;
    // Asked before a save replaces a file that another program changed since it was read.
    virtual bool confirmOverwriteChangedFile(Document* document) = 0;
};

// The dialogs in use: the Qt message boxes and file dialogs unless a test set its own.
DocumentDialogs& documentDialogs();
// nullptr brings back the Qt dialogs. The caller keeps ownership.
void setDocumentDialogs(DocumentDialogs* dialogs);

} // namespace platform
