// The application's documents at start and at quit: the document controller of outline
// documents, each opened document shown in a window, the windows open at quit written to the
// settings and opened again at the next launch, and New and Open for the File menu.
//
// Start-up: the files named on the command line, each in a window; with none, the files of the
// last session's windows; when none of those opens, a new untitled document (holding the
// welcome text while "BShowWelcomeText" is on, as every new untitled document does).
//
// For the end-to-end tests only: when QUILLET_DUMP_OUTLINE_ON_QUIT names a file, the front
// document's text is written there when the application is asked to quit, before any document
// closes.
#pragma once

#include "platform/documents/documentcontroller.h"

#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class OutlineDocument;
class OutlineEditorWarmUp;
class OutlineEditorWindowController;
class ScriptingService;

class DocumentSession : public QObject {
    Q_OBJECT
public:
    static inline const char* const DumpOnQuitVariable = "QUILLET_DUMP_OUTLINE_ON_QUIT";
    static inline const QString OpenWindowsKey = QStringLiteral("OpenDocumentWindows");
    // One restoration coder a window, in the order of OpenWindowsKey: the editor's view state.
    static inline const QString OpenWindowStatesKey = QStringLiteral("OpenDocumentWindowStates");
    // The editor's warm-up runs when the front window shows this many characters or more (about
    // 12k lines).
    static constexpr qsizetype WarmUpEditorCharacters = 1'000'000;

    // The recent list and the open windows are kept in `settings`.
    explicit DocumentSession(QSettings* settings, QObject* parent = nullptr);
    ~DocumentSession() override;

    platform::DocumentController& controller() { return *m_controller; }
    // Where each document shown in a window is registered for scripting (none: not scripted).
    void setScriptingService(ScriptingService* service) { m_scripting = service; }
    // The application's own: documents scripted over the session bus (org.quillet.Quillet).
    void publishOnSessionBus();

    // Opens the files, else restores, else makes an untitled document; answers the windows shown.
    std::vector<OutlineEditorWindowController*> start(const QStringList& files);
    // A file in a window (the open document's front window when it is open already); none
    // when it cannot be opened (the document layer has told why).
    OutlineEditorWindowController* openFile(const QString& path);
    OutlineEditorWindowController* newDocument();
    // Asks for files and opens each.
    void openDocuments();

    // The document of the active window, else of the first window.
    OutlineDocument* frontDocument() const;

    // For timing start-up: runs `step` once, right after the front window's editor first
    // paints (at once when there is no window).
    void afterFirstScreen(std::function<void()> step);
    // Saves the front document in place; answers "saved in N ms" or why it failed.
    QString saveFrontDocumentTimed();
    // Compiles what the user's first keystrokes will run (the palette's filter, the first query)
    // once the first window is on screen and the application is idle; then, a step a turn, the
    // commands a person starts with on a large outline (OutlineEditorWarmUp).
    void warmUpWhenIdle();

    // Quit: the dump hook, the open windows noted for the next launch, then every document
    // closed (an edited one asked about). False when the user cancelled.
    bool terminate();

private:
    OutlineEditorWindowController* show(OutlineDocument* document);
    void dumpFrontDocument() const;
    // Writes the files of the open windows, and each window's view state, for the next launch.
    void noteOpenWindows();
    // Runs the editor's warm-up a step, and schedules the next on the next turn.
    void warmUpEditorStep();

    QSettings* m_settings;
    std::unique_ptr<platform::DocumentController> m_controller;
    bool m_terminating = false;
    ScriptingService* m_scripting = nullptr;
    std::unique_ptr<OutlineEditorWarmUp> m_editorWarmUp; // while it runs
};
