/*
 * Implements DocumentDialogs with QMessageBox and QFileDialog, and holds the process-wide choice
 * that documentDialogs() answers. Each dialog is parented to the document's sheet window, falling
 * back to the active window, and runs modally; its button or path is then mapped onto the
 * interface's answer.
 */
#include "platform/documents/documentdialogs.h"

#include "platform/documents/document.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace platform {
namespace {

// A null document (the controller passes nullptr for errors that belong to no document) or one
// without a window falls back to the active window, which may itself be null; the dialog then has
// no parent.
QWidget* parentFor(Document* document)
{
    QWidget* window = document ? document->windowForSheet() : nullptr;
    return window ? window : QApplication::activeWindow();
}

class QtDocumentDialogs final : public DocumentDialogs {
public:
    void presentError(Document* document, const QString& message) override
    {
        QMessageBox::warning(parentFor(document), QString(), message);
    }

    // Save is the default button, and any result other than Save or Discard, for example closing
    // the box, counts as Cancel. Changes are therefore thrown away only on an explicit Discard.
    SaveAnswer askToSaveChanges(Document* document) override
    {
        QMessageBox box(QMessageBox::Warning, QString(),
                        QApplication::translate("Document", "Do you want to save the changes made to the document “%1”?")
                            .arg(document->displayName()),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parentFor(document));
        box.setInformativeText(QApplication::translate("Document", "Your changes will be lost if you don’t save them."));
        box.setDefaultButton(QMessageBox::Save);
        switch (box.exec()) {
        case QMessageBox::Save:
            return SaveAnswer::Save;
        case QMessageBox::Discard:
            return SaveAnswer::DontSave;
        default:
            return SaveAnswer::Cancel;
        }
    }

    QStringList chooseFilesToOpen() override
    {
        return QFileDialog::getOpenFileNames(QApplication::activeWindow());
    }

    QString chooseSaveLocation(Document* document) override
    {
        // The display name is suggested as the file name, so an untitled document proposes
        // "Untitled".
        return QFileDialog::getSaveFileName(parentFor(document), QString(), document->displayName());
    }

    bool confirmRevert(Document* document) override
    {
        // Only a Yes answer confirms; any other result counts as a refusal.
        return QMessageBox::question(parentFor(document), QString(),
                                     QApplication::translate("Document", "Discard the changes to “%1” and go back to the saved file?")
                                         .arg(document->displayName()))
            == QMessageBox::Yes;
    }

    bool confirmOverwriteChangedFile(Document* document) override
    {
        return QMessageBox::question(parentFor(document), QString(),
                                     QApplication::translate("Document", "“%1” was changed by another application. Save anyway and replace its changes?")
                                         .arg(document->displayName()))
            == QMessageBox::Yes;
    }
};

// Not owned; set by setDocumentDialogs, and null means the Qt dialogs.
DocumentDialogs* current = nullptr;

} // namespace

DocumentDialogs& documentDialogs()
{
    // Built on first use and answered whenever no replacement is set.
    static QtDocumentDialogs qtDialogs;
    return current ? *current : qtDialogs;
}

void setDocumentDialogs(DocumentDialogs* dialogs)
{
    current = dialogs;
}

} // namespace platform
