// The application's document: one outline of the editor script, read from and written to a
// UTF-8 text file through the outline's serializer, with two extended attributes on the file
// (the outline's metadata and each user's editor view state), a change count kept equal with
// the outline's in both directions, and a reload after another program changes the file.
#pragma once

#include "platform/documents/document.h"
#include "platform/printing.h"
#include "services/debouncer.h"
#include "vetch/disposable.h"
#include "vetch/outline/outline.h"

#include <QTimer>

#include <memory>
#include <optional>

class OutlineEditorType;
class OutlineEditorWindowController;
class PathMonitor;

class OutlineDocument : public platform::Document {
    Q_OBJECT
public:
    // The outline is made in the shared script context with the runtime type.
    explicit OutlineDocument(const QString& outlineRuntimeType = QStringLiteral("notype"), QObject* parent = nullptr);
    ~OutlineDocument() override;

    const Outline& outline() const { return m_outline; }
    QString outlineRuntimeType() const { return m_outlineRuntimeType; }
    // The current user's view state as last read from the file (not by a revert); seeds new windows.
    const std::optional<QString>& editorDefaultRestorableState() const { return m_editorDefaultRestorableState; }
    bool isReverting() const { return m_isReverting; }

    // The attribute names: "user." + the identifier prefix + the suffix (+ the login name).
    static QString metadataAttributeName();
    static QString viewStateAttributeName(const QString& userName = loginName());
    static QString loginName();
    // How long the file must be quiet before another program's change is looked at (0.5 s).
    static constexpr int quietMilliseconds = 500;

    // --- The document layer's members
    std::optional<QString> readFromData(const QByteArray& data, const QString& type) override;
    std::optional<QByteArray> dataOfType(const QString& type, QString* error) override;
    std::optional<QString> readFromFile(const QString& path, const QString& type) override;
    // Hands the file's bytes to the outline a piece at a time.
    std::optional<QString> readFromDevice(QIODevice& file, const QString& type) override;
    std::optional<QString> writeToDevice(QIODevice& file, const QString& type) override;
    std::optional<QString> writeToFile(const QString& path, const QString& type) override;
    // With "BShowWelcomeText" on, the welcome text.
    std::optional<QString> initializeUntitled(const QString& type) override;
    std::optional<QString> revertToContentsOfFile(const QString& path, const QString& type) override;
    void updateChangeCount(platform::DocumentChange change) override;
    // Then the shared context's clean-up.
    void close() override;

    // The editor of the window sheets and saving address, when that window holds one.
    std::shared_ptr<OutlineEditorType> editorForSheet() const;

    // --- Windows (outlinedocumentwindows.cpp)
    // A new window controller, not added, with the pending view state: that of the editor of
    // the window sheets address, else the state read from the file.
    OutlineEditorWindowController* makeWindowController();
    // The document's first window, added and shown.
    OutlineEditorWindowController* makeWindowControllers();
    // Another window, added and shown, its editor focused on the item with `itemID` when the
    // outline has it.
    OutlineEditorWindowController* newWindowController(const std::optional<QString>& itemID = std::nullopt);
    // The whole text as a save writes it (of the document's type); writing replaces the outline.
    QString textContents();
    void setTextContents(const QString& text);

    // --- Printing (outlinedocumentprint.cpp)
    // The print info key under which a print holds its view controller (and so its editor).
    static inline const QString PrintedViewControllerKey = QStringLiteral("retainTheTextViewControllerUntilPrintOperationFinishes");
    // The document's print info; its first read in the document's life sets fit pagination
    // across, horizontal centring and no vertical centring, which later reads keep as changed.
    platform::PrintInfo& printInfo();
    void setPrintInfo(const platform::PrintInfo& info) { m_printInfo = info; }
    // A print of the outline as the window's editor shows it: a second editor over the outline
    // with that editor's view state and the window's style sheet, in a view controller that
    // the operation's print info keeps (editor, view and all) until the operation goes. The
    // dialog's accessory tab may choose another sheet, which the view's print hook applies.
    // `settings` are added to the print info's dictionary.
    std::unique_ptr<platform::PrintOperation> printOperationWithSettings(const QVariantMap& settings = {});
    // File > Print: the operation with its dialog over `window`; a failure is presented as the
    // document's error.
    void printDocument(QWidget* window);

    // Another program changed the file: looked at once it has been quiet for 0.5 s.
    void presentedItemDidChange();
    // The look at the file: reloads it when another program wrote it and the document has no
    // unautosaved changes.
    void manualRefreshDocumentFromDisk();
    // A look scheduled because the file was still being written.
    bool isRecheckScheduled() const { return m_recheckTimer.isActive(); }

    // Reads ahead what a first query on the outline will need, in idle turns of about 8 ms from
    // `delayMs` on: a keystroke waits for one turn at most. The window asks for it after its
    // first screen; a revert (a reload after an outside change too) does by itself.
    void readAheadWhenIdle(int delayMs);
    // How long after the first screen or a revert the reading ahead starts.
    static constexpr int readAheadDelayMilliseconds = 500;

private:
    void outlineDidUpdateChangeCount(ChangeKind kind);
    void revertIfChangedOnDisk(const QString& path);
    void watchFile();
    void readAheadTurn();

    QString m_outlineRuntimeType;
    Outline m_outline;
    platform::PrintInfo m_printInfo;
    bool m_setUpPrintInfoDefaults = false;
    std::unique_ptr<Debouncer> m_presentedItemDidChangeDebouncer;
    std::optional<QString> m_editorDefaultRestorableState;
    bool m_isUpdatingChangeCountFromOutline = false;
    bool m_isUpdatingChangeCountFromDocument = false;
    bool m_isReverting = false;
    Disposable m_disposable;
    QTimer m_recheckTimer;
    QTimer m_readAheadTimer;
    std::unique_ptr<PathMonitor> m_monitor;
};

// The document class the application declares: its outlines have the runtime type of the
// application's documents (the identifier prefix + ".text").
class QuilletDocument : public OutlineDocument {
    Q_OBJECT
public:
    explicit QuilletDocument(QObject* parent = nullptr);
    static QString runtimeType();
};
