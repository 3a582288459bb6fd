/*
 * Builds the start window: the welcome text resource becomes an outline and an editor in the
 * shared script context, and the editor's view fills the window, or a centred label does when the
 * context or the editor is missing. When the dump variable is set, quitting writes the outline's
 * serialized text to the file it names. The first show emits firstShown once, after a queued turn
 * of the event loop.
 */
#include "shell/welcomewindow.h"

#include "editorview/outlineeditorview.h"
#include "editorview/outlineeditorviewcontroller.h"
#include "outlineeditor/outlineeditor.h"
#include "shell/mainmenu.h"
#include "style/stylesheet.h"
#include "vetch/outline/outline.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QSaveFile>
#include <QTimer>
#include <cstdio>

namespace {
QString welcomeText()
{
    QFile file(resourcePath(QStringLiteral("Welcome"), QStringLiteral("txt")));
    // A missing resource is logged and answers an empty text, from which the outline is still
    // made.
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Quillet: the welcome outline resource \"Welcome.txt\" is missing\n");
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}
} // namespace

WelcomeWindow::WelcomeWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("WelcomeWindow"));
    setWindowTitle(QStringLiteral("Welcome — Quillet"));
    if (MainMenu* menu = MainMenu::shared())
        menu->install(this);
    resize(720, 560);

    VetchScriptContext* context = VetchOutline::sharedContext();
    if (context) {
        m_outline = std::make_unique<Outline>(Vetch::makeOutline(*context, QStringLiteral("org.quillet.text"), welcomeText()));
        const std::shared_ptr<StyleSheet> sheet = StyleSheet::create(std::nullopt, *context);
        const OutlineEditorCreation made = OutlineEditor::create(*m_outline, sheet, *context);
        if (made.ok()) {
            m_editor = made.editor;
            m_controller = new OutlineEditorViewController(this);
            // The editor first, then its style sheet.
            m_controller->setOutlineEditor(m_editor);
            m_controller->setStyleSheet(sheet);
            setCentralWidget(m_controller->editorView());
            m_controller->editorView()->setFocus();
        } else {
            std::fprintf(stderr, "Quillet: %s\n", qPrintable(made.error->toString()));
        }
    }
    // Reached both when there is no shared context and when the editor could not be created.
    if (!m_controller) {
        auto* label = new QLabel(tr("<h2>Quillet</h2><p>The editor could not be started.</p>"));
        label->setAlignment(Qt::AlignCenter);
        setCentralWidget(label);
    }
    if (!qEnvironmentVariableIsEmpty(DumpOnQuitVariable))
        connect(qApp, &QCoreApplication::aboutToQuit, this, &WelcomeWindow::dumpOutline);
}

WelcomeWindow::~WelcomeWindow()
{
    // The view's text system goes before the editor it shows.
    delete m_controller;
    m_editor.reset();
}

QString WelcomeWindow::outlineText() const
{
    // Empty both without an editor and when serializing the outline gives no text.
    return m_editor ? m_editor->outline().serialize().value_or(QString()) : QString();
}

void WelcomeWindow::dumpOutline() const
{
    QSaveFile file(qEnvironmentVariable(DumpOnQuitVariable));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(outlineText().toUtf8()) < 0 || !file.commit())
        std::fprintf(stderr, "Quillet: cannot write the outline to %s\n", qPrintable(file.fileName()));
}

void WelcomeWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The flag keeps later shows of the window from emitting firstShown again.
    if (!m_shown) {
        m_shown = true;
        // Queued so the window has been laid out and painted once.
        QTimer::singleShot(0, this, &WelcomeWindow::firstShown);
    }
}
