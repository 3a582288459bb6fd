// A document: contents read from and written to a file of a type, a change count that tells
// whether the contents differ from the file, autosave in place, revert and the windows that
// show it. Subclasses give the contents (readFromData, dataOfType) and may extend the reads and
// writes of the file (readFromFile, writeToFile). Main thread only.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <vector>

class QIODevice;
class QWidget;

namespace platform {

class WindowController;

// What happened to a document's change count.
enum class DocumentChange {
    Done,              // an edit
    Undone,
    Redone,
    Cleared,           // saved or reverted: the document is clean
    ReadOtherContents, // contents read from elsewhere
    Autosaved,
    Discardable,       // an edit that need not be saved
};

class Document : public QObject {
    Q_OBJECT
public:
    explicit Document(QObject* parent = nullptr);
    ~Document() override;

    // The file, its absolute path as opened or saved (empty while untitled), and its type name.
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString& path);
    QString fileType() const { return m_fileType; }
    void setFileType(const QString& type) { m_fileType = type; }
    // The file's modification date when the document last read or wrote it; invalid when none.
    QDateTime fileModificationDate() const { return m_fileModificationDate; }
    void setFileModificationDate(const QDateTime& date) { m_fileModificationDate = date; }
    // The modification date of the file at `path` now (links followed); invalid when missing.
    static QDateTime modificationDateOnDisk(const QString& path);
    // The file name, or "Untitled" while there is none.
    QString displayName() const;

    // --- Change count
    virtual void updateChangeCount(DocumentChange change);
    bool isDocumentEdited() const { return m_changeCount != 0; }
    bool hasUnautosavedChanges() const { return m_hasUnautosavedChanges; }

    // --- Contents (the subclass's). Each answers why it failed, none on success.
    virtual std::optional<QString> readFromData(const QByteArray& data, const QString& type) = 0;
    virtual std::optional<QByteArray> dataOfType(const QString& type, QString* error) = 0;
    // Reads the file's bytes and hands them to readFromData; the message names the file.
    virtual std::optional<QString> readFromFile(const QString& path, const QString& type);
    // The open file's contents (readFromFile's read): by default all its bytes handed to
    // readFromData; a subclass may read it in pieces instead of holding it whole.
    virtual std::optional<QString> readFromDevice(QIODevice& file, const QString& type);
    // Writes writeToDevice's contents atomically (atomicsave.h).
    virtual std::optional<QString> writeToFile(const QString& path, const QString& type);
    // The contents written to the file being saved: by default dataOfType's bytes; a subclass
    // may write them in pieces instead of making them whole first.
    virtual std::optional<QString> writeToDevice(QIODevice& file, const QString& type);
    // A new untitled document of the type: empty unless the subclass fills it.
    virtual std::optional<QString> initializeUntitled(const QString& type);

    // --- Operations. Each answers why it failed; none on success.
    // Reads the file as the document's file (open).
    std::optional<QString> open(const QString& path, const QString& type);
    // Writes the document to `path` as its file from now on (Save and Save As).
    std::optional<QString> saveTo(const QString& path, const QString& type);
    // Saves in place when there is a file and unautosaved changes. A file another program
    // changed since the document last read or wrote it is never replaced this way: the answer
    // is then an error, and the contents stay unsaved.
    std::optional<QString> autosave();
    // Reads the file again, keeping the document's state apart from its contents.
    virtual std::optional<QString> revertToContentsOfFile(const QString& path, const QString& type);
    // True when the file on disk is newer than the document's date (another program wrote it).
    bool fileChangedOnDisk() const;
    // Ends the document: its windows' controllers are let go, then closed() is sent.
    virtual void close();
    bool isClosed() const { return m_closed; }

    // Autosave runs this long after the last edit (and never for an untitled document).
    void setAutosaveDelay(int milliseconds) { m_autosaveTimer.setInterval(milliseconds); }
    int autosaveDelay() const { return m_autosaveTimer.interval(); }

    void presentError(const QString& message);

    // --- Windows
    void addWindowController(WindowController* controller);
    void removeWindowController(WindowController* controller);
    const std::vector<QPointer<WindowController>>& windowControllers() const { return m_windowControllers; }
    // The controller whose window sheets, saving and scripting address: the active window's,
    // else a visible window's, else the first controller's; none without controllers.
    virtual WindowController* windowControllerForSheet() const;
    QWidget* windowForSheet() const;

signals:
    void changeCountChanged();
    void filePathChanged();
    void closed();

protected:
    // Windows are looked up from here while a controller is being added.
    WindowController* windowControllerBeingAdded() const { return m_windowControllerBeingAdded; }

private:
    void autosaveTimerFired();

    QString m_filePath;
    QString m_fileType;
    QDateTime m_fileModificationDate;
    int m_changeCount = 0;
    bool m_hasUnautosavedChanges = false;
    bool m_closed = false;
    bool m_reportedAutosaveConflict = false;
    QTimer m_autosaveTimer;
    std::vector<QPointer<WindowController>> m_windowControllers;
    WindowController* m_windowControllerBeingAdded = nullptr;
};

} // namespace platform
