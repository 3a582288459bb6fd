// Typing into the editor pane (run by bench_editorview, whose main is in editorview_bench.cpp): the view controller showing a generated 100k-item outline
// (bench/support's generator) with the Light sheet, over the real editor script, in an
// 800x1000 window.
//
//   BM_TypeOneCharacter   one step: a key press of a letter sent to the view (the text view's
//                         key handling, the edit through the storage into the script editor,
//                         the caret and the selection sent back to it) and the repaint of the
//                         viewport that follows, until it ends. The caret stands in an item in
//                         the outline's middle; every 40 letters a space is typed instead.
//
// Reports the median, the 99th percentile and the worst step in milliseconds against one 60 Hz
// frame (16.7 ms).
#include "benchcontext.h"
#include "outlinegenerator.h"
#include "steptimes.h"

#include "editorview/outlineeditorview.h"
#include "editorview/outlineeditorviewcontroller.h"
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditortextstorage.h"
#include "style/stylesheet.h"
#include "vetch/outline/outline.h"
#include "vetch/resources.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QUrl>
#include <benchmark/benchmark.h>

namespace {

constexpr int Items = 100000;

void BM_TypeOneCharacter(benchmark::State& state)
{
    VetchScriptContext& context = benchContext();
    const std::shared_ptr<StyleSheet> sheet =
        StyleSheet::create(QUrl::fromLocalFile(resourcePath(QStringLiteral("Light"), QStringLiteral("less"))), context);
    const Outline outline = Vetch::makeOutline(context, QStringLiteral("org.quillet.text"), OutlineGenerator(7).generate(Items));
    const OutlineEditorCreation made = OutlineEditor::create(outline, sheet, context);
    if (!made.ok())
        qFatal("bench: %s", qPrintable(made.error->toString()));

    QMainWindow window;
    auto* controller = new OutlineEditorViewController(&window);
    controller->setOutlineEditor(made.editor);
    controller->setStyleSheet(sheet);
    OutlineEditorView* view = controller->editorView();
    window.setCentralWidget(view);
    window.resize(800, 1000);
    window.show();
    view->setFocus();
    // The end of the line of the item in the middle.
    const OutlineEditorTextStorage* storage = made.editor->textStorage();
    const QString text = storage->substring(TextRange(0, storage->length()));
    const qsizetype lineEnd = text.indexOf(u'\n', text.size() / 2);
    view->setSelectedRange(TextRange(lineEnd, 0));
    view->scrollRangeToVisible(view->selectedRange());
    QApplication::processEvents();
    view->viewport()->repaint();

    const qsizetype lengthBefore = storage->length();
    StepTimes times;
    int typed = 0;
    for (auto _ : state) {
        const bool space = ++typed % 40 == 0;
        const QString character = space ? QStringLiteral(" ") : QString(QChar(u'a' + typed % 26));
        QKeyEvent press(QEvent::KeyPress, space ? Qt::Key_Space : Qt::Key_A + typed % 26, Qt::NoModifier, character);
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, character);
        times.start();
        QApplication::sendEvent(view, &press);
        QApplication::sendEvent(view, &release);
        // What the key asked to redraw, drawn now: the step ends with the repaint.
        QApplication::sendPostedEvents();
        view->viewport()->repaint();
        times.stop();
    }
    times.report(state);
    if (storage->length() != lengthBefore + typed)
        state.SkipWithError("the keys did not all type a character");
    controller->setOutlineEditor(nullptr);
}
BENCHMARK(BM_TypeOneCharacter)->Unit(benchmark::kMillisecond)->Iterations(500);

} // namespace
