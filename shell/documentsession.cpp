/*
 * Wraps the shared document controller for the outline editor. It opens, creates and shows
 * documents in windows, records each open window's file and view state in the settings so the next
 * launch can restore them, and drives quitting. show is where a window is raised, focused,
 * registered with the scripting service and noted, and openFile, newDocument and start reach it.
 * The open-window list is rewritten after a show, after a document removal outside a quit, and
 * around the quit itself. Warm-up work waits for the front window's first paint so it does not
 * hold up that paint.
 */
#include "shell/documentsession.h"

#include "palettes/scriptchoicepalette.h"

#include "documents/scriptingservice.h"

#include "documents/firstpaint.h"
#include "documents/outlinedocument.h"
#include "documents/outlineeditorsplitviewcontroller.h"
#include "documents/outlineeditorwindowcontroller.h"
#include "editorview/outlineeditorview.h"
#include "editorview/outlineeditorviewcontroller.h"
#include "outlineeditor/outlineeditortextstorage.h"
#include "outlineeditor/outlineeditortype.h"
#include "outlineeditor/outlineeditorwarmup.h"
#include "palettes/scriptchoicepalette.h"
#include "platform/documents/documentdialogs.h"
#include "sidebar/itempathhighlighter.h"
#include "shell/mainmenu.h"
#include "style/vetcheditor.h"
#include "vetch/outline/outline.h"
#include "vetch/vetchscriptcontext.h"

#include <QApplication>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QTimer>

#include <cstdio>
#include <utility>

DocumentSession::DocumentSession(QSettings* settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_controller(std::make_unique<platform::DocumentController>([] { return std::make_unique<QuilletDocument>(); },
                                                                    QuilletDocument::runtimeType(), settings))
{
    // Makes this session's controller the shared one. The destructor clears it only while it is
    // still this one.
    platform::DocumentController::setShared(m_controller.get());
    // Each window controller built from now on gets the main menu installed on its window, when a
    // shared menu exists.
    OutlineEditorWindowController::setWindowDecorator([](QMainWindow* window) {
        if (MainMenu* menu = MainMenu::shared())
            menu->install(window);
    });
    // A document closed by its last window is not reopened at the next launch.
    connect(m_controller.get(), &platform::DocumentController::documentRemoved, this, [this] {
        // During terminate, each document closed for the quit must not rewrite the list terminate
        // saved first, or the next launch would find those windows missing.
        if (!m_terminating)
            noteOpenWindows();
    });
}

void DocumentSession::noteOpenWindows()
{
    // One walk: the file of each window of a saved document, and its restoration coder.
    QStringList files;
    QVariantList states;
    for (const std::unique_ptr<platform::Document>& document : m_controller->documents()) {
        // An untitled document has no path to reopen, so it is left out.
        if (document->filePath().isEmpty())
            continue;
        for (const QPointer<platform::WindowController>& controller : document->windowControllers()) {
            if (!controller || !controller->window())
                continue;
            // A window that is not an outline editor window still gets an entry, with an empty
            // map, so files and states stay index-aligned.
            QVariantMap coder;
            if (auto* window = qobject_cast<OutlineEditorWindowController*>(controller.data()))
                window->splitViewController()->encodeRestorableState(coder);
            files.append(document->filePath());
            states.append(coder);
        }
    }
    // With no saved windows, both keys are removed rather than stored empty, and start then reads
    // an empty list.
    if (files.isEmpty()) {
        m_settings->remove(OpenWindowsKey);
        m_settings->remove(OpenWindowStatesKey);
    } else {
        m_settings->setValue(OpenWindowsKey, files);
        m_settings->setValue(OpenWindowStatesKey, states);
    }
    // Writes the settings to storage now rather than at some later point.
    m_settings->sync();
}

DocumentSession::~DocumentSession()
{
    if (platform::DocumentController::shared() == m_controller.get())
        platform::DocumentController::setShared(nullptr);
}

void DocumentSession::publishOnSessionBus()
{
    setScriptingService(&ScriptingService::session());
}

OutlineEditorWindowController* DocumentSession::show(OutlineDocument* document)
{
    OutlineEditorWindowController* controller = document->makeWindowControllers();
    // Scripts reach the document through its front window's editor; a closed document leaves
    // the service by itself.
    if (m_scripting)
        m_scripting->registerDocument(document, [document = QPointer<OutlineDocument>(document)] {
            return document ? document->editorForSheet() : nullptr;
        });
    QWidget* window = controller->window();
    window->show();
    window->raise();
    window->activateWindow(); // the caret shows and keys arrive also without a window manager
    controller->editorViewController()->editorView()->setFocus();
    // The remembered list now includes this window.
    noteOpenWindows();
    // Reading ahead waits for the editor's first paint and then for idle time. It is skipped when
    // the document was closed meanwhile.
    FirstPaint::after(controller->editorViewController()->editorView(), [document = QPointer<OutlineDocument>(document)] {
        if (document)
            document->readAheadWhenIdle(OutlineDocument::readAheadDelayMilliseconds);
    });
    return controller;
}

OutlineEditorWindowController* DocumentSession::openFile(const QString& path)
{
    // Asked before openDocument, so that a document this call opens is not taken for one that was
    // already open.
    const bool wasOpen = m_controller->documentForFile(path) != nullptr;
    auto* document = qobject_cast<OutlineDocument*>(m_controller->openDocument(path));
    if (!document)
        return nullptr;
    // An already open document has its front window raised instead of getting a second one. One
    // that is open but has no window falls through to show.
    if (wasOpen && !document->windowControllers().empty()) {
        auto* front = qobject_cast<OutlineEditorWindowController*>(document->windowControllerForSheet());
        if (front && front->window()) {
            // window() of the controller's window is the top-level window that holds it, and that
            // is what gets raised.
            front->window()->window()->raise();
            front->window()->window()->activateWindow();
            return front;
        }
    }
    return show(document);
}

OutlineEditorWindowController* DocumentSession::newDocument()
{
    auto* document = qobject_cast<OutlineDocument*>(m_controller->newDocument());
    return document ? show(document) : nullptr;
}

void DocumentSession::openDocuments()
{
    for (const QString& path : platform::documentDialogs().chooseFilesToOpen())
        openFile(path);
}

std::vector<OutlineEditorWindowController*> DocumentSession::start(const QStringList& files)
{
    std::vector<OutlineEditorWindowController*> shown;
    // Explicit files replace the remembered list, and their windows get no restored state.
    const QStringList toOpen = files.isEmpty() ? m_settings->value(OpenWindowsKey).toStringList() : files;
    // The last session's windows come back with their view (hoist, focus, filter, folds).
    const QVariantList states = files.isEmpty() ? m_settings->value(OpenWindowStatesKey).toList() : QVariantList();
    for (qsizetype i = 0; i < toOpen.size(); ++i) {
        const QString& path = toOpen.at(i);
        OutlineEditorWindowController* controller = nullptr;
        // A path listed twice meant two windows of one document. The second gets a new window
        // instead of openFile's raising of the first.
        if (m_controller->documentForFile(path)) {
            // A second window of one document in the last session.
            auto* document = qobject_cast<OutlineDocument*>(m_controller->documentForFile(path));
            controller = document->newWindowController();
        } else {
            controller = openFile(path);
        }
        if (!controller)
            continue;
        // Indexed by i even when an earlier path failed to open, so each state still meets its own
        // file.
        if (i < states.size())
            controller->splitViewController()->restoreState(states.at(i).toMap());
        shown.push_back(controller);
    }
    // Only a launch without files that restored nothing opens an empty document. Explicit files
    // that all fail to open leave no window.
    if (files.isEmpty() && shown.empty()) {
        if (OutlineEditorWindowController* controller = newDocument())
            shown.push_back(controller);
    }
    return shown;
}

OutlineDocument* DocumentSession::frontDocument() const
{
    // The document of the active window wins. Otherwise it is the document of the first controller
    // with a window, in controller order.
    OutlineDocument* first = nullptr;
    for (const std::unique_ptr<platform::Document>& document : m_controller->documents()) {
        for (const QPointer<platform::WindowController>& controller : document->windowControllers()) {
            if (!controller || !controller->window())
                continue;
            if (controller->window()->isActiveWindow())
                return qobject_cast<OutlineDocument*>(document.get());
            if (!first)
                first = qobject_cast<OutlineDocument*>(document.get());
        }
    }
    return first;
}

void DocumentSession::dumpFrontDocument() const
{
    // Acts only when the environment variable names a file. With no front document, an empty file
    // is written.
    const QString path = qEnvironmentVariable(DumpOnQuitVariable);
    if (path.isEmpty())
        return;
    OutlineDocument* document = frontDocument();
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed dump leaves any earlier file as it
    // was.
    if (!file.open(QIODevice::WriteOnly) || file.write(document ? document->textContents().toUtf8() : QByteArray()) < 0 || !file.commit())
        std::fprintf(stderr, "Quillet: cannot write the outline to %s\n", qPrintable(file.fileName()));
}

bool DocumentSession::terminate()
{
    // The dump and the window list are taken before closing, while every window still exists.
    dumpFrontDocument();
    noteOpenWindows();
    m_terminating = true;
    const bool closed = m_controller->closeAllForQuit();
    m_terminating = false;
    // A quit that did not close everything leaves some windows open, so the list is rewritten to
    // match those that remain.
    if (!closed)
        noteOpenWindows();
    return closed;
}

void DocumentSession::afterFirstScreen(std::function<void()> step)
{
    OutlineDocument* document = frontDocument();
    auto* front = document ? qobject_cast<OutlineEditorWindowController*>(document->windowControllerForSheet()) : nullptr;
    // Without a front editor window, the step runs on the next turn of the event loop instead.
    if (!front) {
        QTimer::singleShot(0, this, std::move(step));
        return;
    }
    QWidget* view = front->editorViewController()->editorView();
    FirstPaint::after(view, std::move(step));
}

void DocumentSession::warmUpWhenIdle()
{
    // Half a second after the first screen: the palette's first keystroke, the search bar's
    // colouring and the first query then find their code compiled, and the window was not kept
    // waiting for it.
    afterFirstScreen([this] {
        QTimer::singleShot(500, this, [this] {
            // The shared script context may not exist when the timer fires, and then nothing is
            // warmed.
            if (!VetchOutline::hasSharedContext())
                return;
            VetchScriptContext& context = *VetchOutline::sharedContext();
            ScriptChoicePalette::warmUp(context);
            ItemPathHighlighter::prepare(context);
            Vetch::warmUpItemPaths(context);
            // The editor's commands, for a large outline only: the first command over every
            // line of a small one is quick anyway, and the warm-up keeps some memory (the code
            // it compiled). Over the front window's style sheet, which the first real command
            // styles its lines with.
            OutlineDocument* document = frontDocument();
            auto* front = document ? qobject_cast<OutlineEditorWindowController*>(document->windowControllerForSheet()) : nullptr;
            const std::shared_ptr<OutlineEditorType> editor = front ? front->outlineEditor() : nullptr;
            // WarmUpEditorCharacters is the threshold: a front outline shorter than that skips the
            // editor warm-up.
            if (!editor || !editor->textStorage() || editor->textStorage()->length() < WarmUpEditorCharacters)
                return;
            std::shared_ptr<StyleSheet> sheet = front->styleSheet();
            // A window without its own sheet warms up over the default one.
            if (!sheet)
                sheet = VetchEditor::defaultStyleSheet();
            m_editorWarmUp = std::make_unique<OutlineEditorWarmUp>(context, std::move(sheet));
            // The editor warm-up runs one step per event-loop turn, so input is handled between
            // steps.
            QTimer::singleShot(0, this, &DocumentSession::warmUpEditorStep);
        });
    });
}

void DocumentSession::warmUpEditorStep()
{
    if (!m_editorWarmUp)
        return;
    // step returns true while work remains. After the last step, the warm-up object and what it
    // holds are released.
    if (m_editorWarmUp->step())
        QTimer::singleShot(0, this, &DocumentSession::warmUpEditorStep);
    else
        m_editorWarmUp.reset();
}

QString DocumentSession::saveFrontDocumentTimed()
{
    OutlineDocument* document = frontDocument();
    // A failure comes back as a message, like the timing, rather than as an error value.
    if (!document || document->filePath().isEmpty())
        return QStringLiteral("nothing saved: no document with a file");
    QElapsedTimer timer;
    timer.start();
    const std::optional<QString> error = document->saveTo(document->filePath(), document->fileType());
    // The time measured covers saveTo alone.
    return error ? QStringLiteral("save failed: ") + *error : QStringLiteral("saved in %1 ms").arg(timer.elapsed());
}
