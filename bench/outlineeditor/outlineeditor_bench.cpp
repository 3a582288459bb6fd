// The outline editor's text storage over the real editor script and base style sheet.
//
//   BM_TypedCharacterRoundTrip/N  one character typed into a line of an N-item outline and
//                                 deleted again: each edit stored, sent to the script editor,
//                                 processed (the line reset) and followed by the selection, then
//                                 the line read again (refilled). "per_round_trip" is one edit.
//   BM_FirstFillOfOneScreen/N     a newly opened N-item outline: the attributes of its first 50
//                                 lines read once, which fills them from the script's records.
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditortextstorage.h"
#include "outlinegenerator.h"
#include "style/stylesheet.h"
#include "vetch/outline/outline.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include <QApplication>
#include "benchcontext.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int ScreenLines = 50;

std::shared_ptr<StyleSheet> benchStyleSheet()
{
    static const std::shared_ptr<StyleSheet> sheet = StyleSheet::create(std::nullopt, benchContext());
    return sheet;
}

// An editor over a generated outline, styled as a window styles it.
std::shared_ptr<OutlineEditor> openEditor(int items)
{
    VetchScriptContext& context = benchContext();
    const Outline outline = Vetch::makeOutline(context, QStringLiteral("org.quillet.text"), OutlineGenerator(7).generate(items));
    const OutlineEditorCreation creation = OutlineEditor::create(outline, benchStyleSheet(), context);
    if (!creation.ok())
        qFatal("bench: %s", qPrintable(creation.error->toString()));
    std::shared_ptr<OutlineEditor> editor = creation.editor;
    editor->setStyleSheet(benchStyleSheet());
    editor->textStorage()->setOutlineEditorComputedStyle(editor->computedStyle());
    return editor;
}

// The start of the first line of at least 20 characters in the outline's middle.
qsizetype typingPlace(OutlineEditorTextStorage& storage)
{
    qsizetype place = -1;
    storage.enumerateParagraphRanges(TextRange(storage.length() / 2, storage.length() / 2), [&](TextRange p, bool& stop) {
        if (p.length > 20) {
            place = p.location + 10;
            stop = true;
        }
    });
    return place;
}

void BM_TypedCharacterRoundTrip(benchmark::State& state)
{
    const std::shared_ptr<OutlineEditor> editor = openEditor(int(state.range(0)));
    OutlineEditorTextStorage& storage = *editor->textStorage();
    const qsizetype place = typingPlace(storage);
    storage.attributesAt(place);
    for (auto _ : state) {
        storage.replaceCharacters(TextRange(place, 0), QStringLiteral("x"));
        editor->setSelectedRange(TextRange(place + 1, 0));
        benchmark::DoNotOptimize(storage.attributesAt(place));
        storage.replaceCharacters(TextRange(place, 1), QString());
        editor->setSelectedRange(TextRange(place, 0));
        benchmark::DoNotOptimize(storage.attributesAt(place));
    }
    state.counters["per_round_trip"] = benchmark::Counter(double(state.iterations()) * 2,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TypedCharacterRoundTrip)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_FirstFillOfOneScreen(benchmark::State& state)
{
    qsizetype filledLines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::shared_ptr<OutlineEditor> editor = openEditor(int(state.range(0)));
        OutlineEditorTextStorage& storage = *editor->textStorage();
        QList<qsizetype> starts;
        storage.enumerateParagraphRanges(TextRange(0, 0), [](TextRange, bool&) { });
        qsizetype at = 0;
        while (starts.size() < ScreenLines && at < storage.length()) {
            starts.append(at);
            at = storage.paragraphRange(TextRange(at, 0)).end();
        }
        state.ResumeTiming();
        for (const qsizetype start : starts)
            benchmark::DoNotOptimize(storage.attributesAt(start));
        state.PauseTiming();
        filledLines = storage.cachedStorageItemCount();
        editor.reset();
        benchContext().collectGarbage();
        state.ResumeTiming();
    }
    state.counters["lines_filled"] = double(filledLines);
}
BENCHMARK(BM_FirstFillOfOneScreen)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
