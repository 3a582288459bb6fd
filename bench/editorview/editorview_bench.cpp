// The editor view showing a generated 100k-item outline (bench/support's generator) with the
// Light sheet, over the real editor script, in an 800x1000 view:
//
//   BM_DrawOneScreen          the screen at the outline's middle drawn again: guides, handles
//                             and text (laid out and filled before the timing).
//   BM_DrawOneScreenSelected  the same with the whole text selected, so every space, tab and
//                             line end on the screen gets its mark.
//   BM_ScrollByScreens        one step: scroll one screen further down and draw it; each screen
//                             is new, so its lines are filled from the script, laid out and drawn.
//
// Each reports the median, the 99th percentile and the worst step in milliseconds (one 60 Hz
// frame is 16.7 ms).
#include "benchcontext.h"
#include "benchmain.h"
#include "outlinegenerator.h"
#include "shownview.h"
#include "steptimes.h"

#include "editorview/outlineeditorview.h"
#include "editorview/outlineeditorviewinstaller.h"
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditortextstorage.h"
#include "services/defaultskeys.h"
#include "services/userdefaults.h"
#include "style/stylesheet.h"
#include "vetch/outline/outline.h"
#include "vetch/resources.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QUrl>
#include <benchmark/benchmark.h>

namespace {

constexpr int Items = 100000;

// One editor view over the outline for the whole run.
struct Shown : ShownEditorView {
    QImage image;

    Shown()
        : ShownEditorView(StyleSheet::create(QUrl::fromLocalFile(resourcePath(QStringLiteral("Light"), QStringLiteral("less"))),
                                             benchContext()),
                          OutlineGenerator(7).generate(Items))
    {
        image = QImage(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }

    void draw() { view.viewport()->render(&image); }
};

Shown& shown()
{
    static Shown* instance = new Shown; // lives to the end of the run
    return *instance;
}

void drawOneScreen(benchmark::State& state, bool selected)
{
    Shown& s = shown();
    s.view.setSelectedRange(selected ? TextRange(0, s.editor->textStorage()->length()) : TextRange(0, 0));
    s.view.scrollToPoint(QPointF(0, s.view.verticalScrollBar()->maximum() / 2));
    s.draw();
    StepTimes times;
    for (auto _ : state) {
        times.start();
        s.draw();
        times.stop();
    }
    times.report(state);
    state.counters["filled_items"] = double(s.editor->textStorage()->cachedStorageItemCount());
    s.view.setSelectedRange(TextRange(0, 0));
}

void BM_DrawOneScreen(benchmark::State& state)
{
    drawOneScreen(state, false);
}
BENCHMARK(BM_DrawOneScreen)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_DrawOneScreenSelected(benchmark::State& state)
{
    drawOneScreen(state, true);
}
BENCHMARK(BM_DrawOneScreenSelected)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ScrollByScreens(benchmark::State& state)
{
    Shown& s = shown();
    QScrollBar* bar = s.view.verticalScrollBar();
    // From a screen no earlier run has shown.
    s.view.scrollToPoint(QPointF(0, bar->maximum() / 4));
    s.draw();
    StepTimes times;
    for (auto _ : state) {
        times.start();
        s.view.scrollToPoint(QPointF(0, bar->value() + s.view.viewport()->height()));
        s.draw();
        times.stop();
    }
    times.report(state);
    state.counters["filled_items"] = double(s.editor->textStorage()->cachedStorageItemCount());
}
BENCHMARK(BM_ScrollByScreens)->Unit(benchmark::kMillisecond)->Iterations(500);

} // namespace

int main(int argc, char** argv)
{
    useOffscreenPlatform();
    QApplication app(argc, argv);
    userDefaults().registerDefaults(DefaultsKeys::registeredDefaults());
    return runBenchmarks(argc, argv);
}
