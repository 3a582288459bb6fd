// editordemo: shows an outline in the editor view, styled by a style sheet, over the real
// editor script.
//
//   editordemo [FILE] [--sheet LESS] [--fold TEXT] [--select TEXT] [--caret TEXT]
//              [--size WxH] [--screenshot OUT.png]
//
// FILE is read as UTF-8 (a sample outline without it); --sheet picks a sheet (the Light sheet
// without it). --fold folds the first item whose line holds TEXT, --select selects the first
// TEXT (its invisible characters show), --caret puts the caret before it; either is scrolled
// into view. --screenshot saves the window once shown and exits.
#include "editorview/outlineeditorview.h"
#include "editorview/outlineeditorviewinstaller.h"
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditortextstorage.h"
#include "services/defaultskeys.h"
#include "services/userdefaults.h"
#include "style/stylesheet.h"
#include "vetch/outline/outline.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QMainWindow>
#include <QTimer>
#include <QUrl>
#include <cstdio>

namespace {

const char* const sample =
    "Inbox:\n"
    "\t- Call the plumber about the leak under the kitchen sink before the weekend @due(2024-05-03)\n"
    "\t- Buy milk @done(2024-05-01)\n"
    "\tA note\twith a tab, and a line long enough to wrap onto a second line in the editor\n"
    "Garden:\n"
    "\t- Plant the tomatoes @today\n"
    "\tBeds:\n"
    "\t\t- Dig the north bed\n"
    "\t\t- Spread compost on the south bed\n"
    "\t\tNotes on the soil, the light and the watering\n"
    "\tShed:\n"
    "\t\t- Fix the door\n"
    "\t\t- Sort the tools\n"
    "Reading:\n"
    "\t- The book club's next pick @flag\n"
    "\tSee https://example.com for the list\n";

int show(QApplication& app, const QCommandLineParser& parser, const QString& text);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillet"));
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A UTF-8 outline to show."));
    parser.addOption({QStringLiteral("sheet"), QStringLiteral("A LESS style sheet."), QStringLiteral("less")});
    parser.addOption({QStringLiteral("fold"), QStringLiteral("Fold the first item holding TEXT."), QStringLiteral("text")});
    parser.addOption({QStringLiteral("select"), QStringLiteral("Select the first TEXT."), QStringLiteral("text")});
    parser.addOption({QStringLiteral("caret"), QStringLiteral("Put the caret before the first TEXT."), QStringLiteral("text")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("The window's size."), QStringLiteral("WxH"), QStringLiteral("720x560")});
    parser.addOption({QStringLiteral("screenshot"), QStringLiteral("Save the window to a PNG and exit."), QStringLiteral("png")});
    parser.addHelpOption();
    parser.process(app);
    userDefaults().registerDefaults(DefaultsKeys::registeredDefaults());

    QString text = QString::fromUtf8(sample);
    if (const QString path = parser.positionalArguments().value(0); !path.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "editordemo: cannot read %s\n", qPrintable(path));
            return 1;
        }
        text = QString::fromUtf8(file.readAll());
    }
    const int result = show(app, parser, text);
    // The proxies the engine let go of as it ended go with the next turn of the loop.
    QCoreApplication::processEvents();
    return result;
}

namespace {

// Shows the text in the view until the window closes (or the screenshot is saved).
int show(QApplication& app, const QCommandLineParser& parser, const QString& text)
{
    VetchScriptContext context(resourcePath(QStringLiteral("vetcheditor"), QStringLiteral("js")));
    if (context.loadError()) {
        std::fprintf(stderr, "editordemo: %s\n", qPrintable(context.loadError()->toString()));
        return 1;
    }
    const QString sheetPath = parser.isSet(QStringLiteral("sheet")) ? parser.value(QStringLiteral("sheet"))
                                                                    : resourcePath(QStringLiteral("Light"), QStringLiteral("less"));
    const std::shared_ptr<StyleSheet> sheet = StyleSheet::create(QUrl::fromLocalFile(sheetPath), context);
    const Outline outline = Vetch::makeOutline(context, QStringLiteral("org.quillet.text"), text);
    const OutlineEditorCreation made = OutlineEditor::create(outline, sheet, context);
    if (!made.ok()) {
        std::fprintf(stderr, "editordemo: %s\n", qPrintable(made.error->toString()));
        return 1;
    }
    const std::shared_ptr<OutlineEditor> editor = made.editor;
    auto find = [&](const QString& option) {
        const OutlineEditorTextStorage* storage = editor->textStorage();
        return storage->substring(TextRange(0, storage->length())).indexOf(parser.value(option));
    };
    if (parser.isSet(QStringLiteral("fold")) && find(QStringLiteral("fold")) >= 0) {
        editor->setSelectedRange(TextRange(find(QStringLiteral("fold")), 0));
        editor->performCommand(QStringLiteral("outline-editor:collapse"));
    }

    QMainWindow window;
    auto* view = new OutlineEditorView(&window);
    OutlineEditorViewInstaller installer(*view);
    installer.setOutlineEditor(editor);
    installer.setStyleSheet(sheet);
    window.setCentralWidget(view);
    const QStringList size = parser.value(QStringLiteral("size")).split(u'x');
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    window.setWindowTitle(QStringLiteral("editordemo"));
    window.show();
    window.activateWindow(); // the caret shows only in a focused view, also without a window manager
    view->setFocus();
    if (parser.isSet(QStringLiteral("select")) && find(QStringLiteral("select")) >= 0)
        view->setSelectedRange(TextRange(find(QStringLiteral("select")), parser.value(QStringLiteral("select")).size()));
    else if (parser.isSet(QStringLiteral("caret")) && find(QStringLiteral("caret")) >= 0)
        view->setSelectedRange(TextRange(find(QStringLiteral("caret")), 0));
    view->scrollRangeToVisible(view->selectedRange());

    if (parser.isSet(QStringLiteral("screenshot"))) {
        const QString out = parser.value(QStringLiteral("screenshot"));
        QTimer::singleShot(300, &window, [&, out] {
            if (!window.grab().save(out))
                std::fprintf(stderr, "editordemo: cannot save %s\n", qPrintable(out));
            app.quit();
        });
    }
    const int result = app.exec();
    installer.setOutlineEditor(nullptr);
    return result;
}

} // namespace
