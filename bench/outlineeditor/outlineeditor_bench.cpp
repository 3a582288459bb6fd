// The outline editor's text storage over the real editor script and base style sheet.
//
//   BM_TypedCharacterRoundTrip/N  one character typed into a line of an N-item outline and
//                                 deleted again: each edit stored, sent to the script editor,
//                                 processed (the line reset) and followed by the selection, then
//                                 the line read again (refilled). "per_round_trip" is one edit.
//   BM_FirstFillOfOneScreen/N     a newly opened N-item outline: the attributes of its first 50
//                                 lines read once, which fills them from the script's records.
//
// Batches: each operation below makes the script editor send its change as one batch of
// replacements (thousands at 100k items). The storage is shown by a layout manager, and the
// operation ends with one screen laid out again (refilled where it changed), as a window would.
//
//   BM_FilterSet/N                the item-path filter "re" set on an unfiltered outline, which was
//                                 last searched for another word (see filterChange)
//   BM_FilterOneMoreCharacter/N   the filter "re" changed to "rep"
//   BM_FilterOneLessCharacter/N   the filter "rep", typed on from "re", changed back to "re"
//   BM_FilterClear/N              the filter "re" cleared
//   BM_SelectAllToggleDone/N      everything selected, then done toggled
//   BM_SelectAllToggleBold/N      everything selected, then bold toggled
//   BM_SelectAllToggleBoldWithSidebar/N  the same with the editor's sidebar made, as a window
//                                 shows it: the sidebar follows every line's change (a project's
//                                 title among them); BM_SelectAllToggleDoneWithSidebar/N the same
//                                 for done (every line's tags change), and
//                                 BM_SelectAllToggleDoneOffWithSidebar/N for done toggled on, then
//                                 off (only that is timed)
//   BM_SelectAllToggleBoldOff/N   the same, then everything selected again and bold toggled
//                                 off (only that is timed): the lines hold marks to read, and
//                                 the undo history the first toggle's changes
//   BM_SelectAllToggleBoldAgain/N everything selected and bold toggled, on and off, 24 times in
//                                 one editor; BM_SelectAllToggleDoneAgain/N the same for done
//   BM_RestoreFoldedProjects/N    an outline of N lines, 40% of them projects with children, all
//                                 folded by a restorable state read before
//   BM_DeepestLinesOfAChain/N     a chain N deep (each item the only child of the one before, made
//                                 by a script), newly opened: the attributes of its deepest 60
//                                 lines read once, which builds the style of every item above
//                                 them on the way
//   BM_FreshMemoryFloor           the native floor of fresh memory: 16 MB mapped, each of its
//                                 pages written once, and unmapped. "per_fault_us" is what one
//                                 page fault costs on this machine: times the faults counted
//                                 below, it is the part of a step that fresh memory takes
//
//   BM_FilterSetAfterWarmUp/N, BM_SelectAllToggleDoneAfterWarmUp/N  BM_FilterSet/N and
//                                 BM_SelectAllToggleDone/N after the editor's warm-up the
//                                 application runs when idle after its first screen (see below)
//
// The filter and toggle benchmarks also give "first_ms", the first change they time, and
// "rest_median_ms", the median of the others. Run alone (--benchmark_filter) in a fresh process,
// the first is what a person feels the first time in a session: the engine compiles the code as
// it runs, and the process takes fresh memory; in a run of every benchmark, those before it have
// warmed it. Run alone, the AfterWarmUp ones give the first after the application's idle
// warm-up: what a person feels who did not start the command within a second of the first
// screen. "first_faults" and "rest_median_faults" count the page faults of the same steps on
// the thread that runs them: where the first is slow, they tell fresh memory from compilation.
// Between two toggles the benchmarks pause half a second, untimed, as a person does: the
// application's idle work due by then runs (the collection a command over many lines leaves).
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditortextstorage.h"
#include "outlineeditor/outlineeditorwarmup.h"
#include "outlinegenerator.h"
#include "platform/text/layoutmanager.h"
#include "platform/text/textcontainer.h"
#include "style/stylesheet.h"
#include "vetch/outline/outline.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include "benchcontext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ScreenLines = 50;

std::shared_ptr<StyleSheet> benchStyleSheet()
{
    static const std::shared_ptr<StyleSheet> sheet = StyleSheet::create(std::nullopt, benchContext());
    return sheet;
}

// The editor's warm-up, as the application runs it when idle after its first screen (once a
// process, when first asked for).
void warmUpOnce()
{
    static const bool warmed = [] {
        OutlineEditorWarmUp(benchContext(), benchStyleSheet()).run();
        return true;
    }();
    benchmark::DoNotOptimize(warmed);
}

// An editor over an outline, styled as a window styles it.
std::shared_ptr<OutlineEditor> openEditor(const Outline& outline)
{
    VetchScriptContext& context = benchContext();
    const OutlineEditorCreation creation = OutlineEditor::create(outline, benchStyleSheet(), context);
    if (!creation.ok())
        qFatal("bench: %s", qPrintable(creation.error->toString()));
    std::shared_ptr<OutlineEditor> editor = creation.editor;
    editor->setStyleSheet(benchStyleSheet());
    // As the window's text system applies the editor's style: the base style set on the storage
    // and given to the whole text, which every line keeps until it is filled.
    OutlineEditorTextStorage* storage = editor->textStorage();
    storage->setOutlineEditorComputedStyle(editor->computedStyle());
    storage->beginEditing();
    storage->setAttributes(editor->computedStyle()->inheritedAttributedStringValues(), TextRange(0, storage->length()));
    storage->endEditing();
    return editor;
}

std::shared_ptr<OutlineEditor> openEditor(const QString& text)
{
    // Read as the application reads a file: as UTF-8, through the script context's reading of a
    // document's text (which, for a large one, also decides how the engine takes its memory).
    const Outline outline = Vetch::makeOutline(benchContext(), QStringLiteral("org.quillet.text"));
    if (const std::optional<QString> error = outline.replaceContentsWithUtf8(text.toUtf8()))
        qFatal("bench: %s", qPrintable(*error));
    return openEditor(outline);
}

std::shared_ptr<OutlineEditor> openEditor(int items, std::uint32_t seed = 7)
{
    return openEditor(OutlineGenerator(seed).generate(items));
}

// The wall time of each timed step, reported as the first and the median of the rest, and the
// same for the page faults the step took (fresh memory the thread touched: on some machines
// each costs tens of microseconds).
class FirstAndRest {
public:
    void start()
    {
        m_faults = minorFaults();
        m_timer.start();
    }
    void stop()
    {
        m_times.push_back(double(m_timer.nsecsElapsed()) / 1e6);
        m_faultCounts.push_back(double(minorFaults() - m_faults));
    }
    void report(benchmark::State& state)
    {
        if (m_times.empty())
            return;
        state.counters["first_ms"] = m_times.front();
        state.counters["first_faults"] = m_faultCounts.front();
        if (m_times.size() < 2)
            return;
        state.counters["rest_median_ms"] = restMedian(m_times);
        state.counters["rest_median_faults"] = restMedian(m_faultCounts);
    }

    // This thread's: the engine's compiler threads take fresh memory of their own meanwhile,
    // which the step does not wait for.
    static long minorFaults()
    {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    }

private:
    static double restMedian(const std::vector<double>& values)
    {
        std::vector<double> rest(values.begin() + 1, values.end());
        std::sort(rest.begin(), rest.end());
        return rest[rest.size() / 2];
    }

    QElapsedTimer m_timer;
    long m_faults = 0;
    std::vector<double> m_times;
    std::vector<double> m_faultCounts;
};

// An editor shown in a window's text container; screen() lays out (and so fills) what the
// window shows at the top.
class ShownEditor {
public:
    explicit ShownEditor(std::shared_ptr<OutlineEditor> editor) : m_editor(std::move(editor))
    {
        m_layoutManager.addTextContainer(&m_container);
        m_layoutManager.setTextStorage(m_editor->textStorage());
    }
    ~ShownEditor()
    {
        m_layoutManager.setTextStorage(nullptr);
        m_editor.reset();
        benchContext().collectGarbage();
    }

    OutlineEditor& editor() { return *m_editor; }
    OutlineEditorTextStorage& storage() { return *m_editor->textStorage(); }
    void screen() { benchmark::DoNotOptimize(m_layoutManager.glyphRangeForBoundingRect(QRectF(0, 0, 800, 600))); }

private:
    std::shared_ptr<OutlineEditor> m_editor;
    TextContainer m_container{QSizeF(800, TextContainer::UnlimitedHeight)};
    LayoutManager m_layoutManager;
};

// A person's pause between two commands, half a second, in which the application's idle work
// due by then (a collection after a command over many lines) runs, untimed. A command over
// every line of a large outline again at once, with no pause, is not what anyone does.
void pauseBetweenCommands()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 500 || (benchContext().isIdleCollectionPending() && waited.elapsed() < 10000))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Times changing the filter from `from` to `to` (each measured step starts from `from`, set after
// the filters of `typedBefore`). Before each step the outline is searched for twelve other
// words, none of which a line holds: a search keeps its last answers (eight), narrows one for a
// longer word typed on and answers a word asked again with its answer. Without those searches
// each step after the first would find the words of the step before answered, where a person
// sets a word the outline was not just searched for.
void filterChange(benchmark::State& state, const QString& from, const QString& to, const QStringList& typedBefore = {},
                  bool warmUp = false)
{
    if (warmUp)
        warmUpOnce();
    ShownEditor shown(openEditor(int(state.range(0)), 3));
    QList<ScriptValue> otherWords;
    for (int k = 0; k < 12; ++k)
        otherWords.append(benchContext().string(QStringLiteral("zqxj%1").arg(k)));
    const auto searchOtherWords = [&] {
        for (const ScriptValue& word : otherWords)
            if (shown.editor().outline().jsOutline().invoke(QStringLiteral("evaluateItemPath"), {word}).length() != 0)
                qFatal("bench: a line holds a word searched between steps");
    };
    const auto setFrom = [&] {
        for (const QString& word : typedBefore) {
            shown.editor().setItemPathFilter(word);
            shown.screen();
        }
        shown.editor().setItemPathFilter(from);
        shown.screen();
    };
    searchOtherWords();
    setFrom();
    FirstAndRest times;
    for (auto _ : state) {
        times.start();
        shown.editor().setItemPathFilter(to);
        shown.screen();
        times.stop();
        state.PauseTiming();
        state.counters["characters"] = double(shown.storage().length());
        searchOtherWords();
        setFrom();
        state.ResumeTiming();
    }
    times.report(state);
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

// The engine compiles a filter change's code over its first few steps, and collects its garbage
// now and then: with 9 steps, the median of the rest fell on a step still compiling in one run
// and on a compiled one in the next.
constexpr int FilterSteps = 17;

void BM_FilterSet(benchmark::State& state)
{
    filterChange(state, QString(), QStringLiteral("re"));
}
BENCHMARK(BM_FilterSet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(FilterSteps);

void BM_FilterSetAfterWarmUp(benchmark::State& state)
{
    filterChange(state, QString(), QStringLiteral("re"), {}, true);
}
BENCHMARK(BM_FilterSetAfterWarmUp)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(FilterSteps);

void BM_FilterOneMoreCharacter(benchmark::State& state)
{
    filterChange(state, QStringLiteral("re"), QStringLiteral("rep"));
}
BENCHMARK(BM_FilterOneMoreCharacter)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(FilterSteps);

// Backspace in the search field: the word typed back was searched on the way.
void BM_FilterOneLessCharacter(benchmark::State& state)
{
    filterChange(state, QStringLiteral("rep"), QStringLiteral("re"), {QString(), QStringLiteral("re")});
}
BENCHMARK(BM_FilterOneLessCharacter)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(FilterSteps);

void BM_FilterClear(benchmark::State& state)
{
    filterChange(state, QStringLiteral("re"), QString());
}
BENCHMARK(BM_FilterClear)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(FilterSteps);

// Everything selected, then one command over every line (after `untimed` times the same,
// everything selected again each time, and a person's pause after each). With `sidebar`, the
// editor's sidebar is made first, as a window shows it: the command's time includes the
// sidebar following the change.
void selectAllThen(benchmark::State& state, const QString& command, int untimed = 0, bool sidebar = false, bool warmUp = false)
{
    if (warmUp)
        warmUpOnce();
    const QString text = OutlineGenerator(11).generate(int(state.range(0)));
    FirstAndRest times;
    for (auto _ : state) {
        state.PauseTiming();
        {
            ShownEditor shown(openEditor(text));
            if (sidebar)
                benchmark::DoNotOptimize(shown.editor().outlineSidebar());
            shown.screen();
            for (int i = 0; i < untimed; ++i) {
                shown.editor().setSelectedRange(TextRange(0, shown.storage().length()));
                shown.editor().performCommand(command);
                shown.screen();
                pauseBetweenCommands();
            }
            shown.editor().setSelectedRange(TextRange(0, shown.storage().length()));
            state.ResumeTiming();
            times.start();
            shown.editor().performCommand(command);
            shown.screen();
            times.stop();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    times.report(state);
}

void BM_SelectAllToggleDone(benchmark::State& state)
{
    selectAllThen(state, QStringLiteral("outline-editor:toggle-done"));
}
BENCHMARK(BM_SelectAllToggleDone)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_SelectAllToggleDoneAfterWarmUp(benchmark::State& state)
{
    selectAllThen(state, QStringLiteral("outline-editor:toggle-done"), 0, false, true);
}
BENCHMARK(BM_SelectAllToggleDoneAfterWarmUp)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_SelectAllToggleBold(benchmark::State& state)
{
    selectAllThen(state, QStringLiteral("outline-editor:toggle-bold"));
}
BENCHMARK(BM_SelectAllToggleBold)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_SelectAllToggleBoldWithSidebar(benchmark::State& state)
{
    selectAllThen(state, QStringLiteral("outline-editor:toggle-bold"), 0, true);
}
BENCHMARK(BM_SelectAllToggleBoldWithSidebar)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_SelectAllToggleDoneWithSidebar(benchmark::State& state)
{
    selectAllThen(state, QStringLiteral("outline-editor:toggle-done"), 0, true);
}
BENCHMARK(BM_SelectAllToggleDoneWithSidebar)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_SelectAllToggleDoneOffWithSidebar(benchmark::State& state)
{
    selectAllThen(state, QStringLiteral("outline-editor:toggle-done"), 1, true);
}
BENCHMARK(BM_SelectAllToggleDoneOffWithSidebar)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_SelectAllToggleBoldOff(benchmark::State& state)
{
    selectAllThen(state, QStringLiteral("outline-editor:toggle-bold"), 1);
}
BENCHMARK(BM_SelectAllToggleBoldOff)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(7);

// A command over everything again and again in one editor (a toggle: on and off), as a person
// would: each keeps its undo step and leaves the garbage of the last (what the pause after it
// collects), where the benchmarks above start each step from a fresh editor and a collected
// heap.
void selectAllAgain(benchmark::State& state, const QString& command)
{
    ShownEditor shown(openEditor(OutlineGenerator(11).generate(int(state.range(0)))));
    shown.screen();
    FirstAndRest times;
    for (auto _ : state) {
        shown.editor().setSelectedRange(TextRange(0, shown.storage().length()));
        times.start();
        shown.editor().performCommand(command);
        shown.screen();
        times.stop();
        state.PauseTiming();
        pauseBetweenCommands();
        state.ResumeTiming();
    }
    times.report(state);
}

void BM_SelectAllToggleBoldAgain(benchmark::State& state)
{
    selectAllAgain(state, QStringLiteral("outline-editor:toggle-bold"));
}
BENCHMARK(BM_SelectAllToggleBoldAgain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(24);

void BM_SelectAllToggleDoneAgain(benchmark::State& state)
{
    selectAllAgain(state, QStringLiteral("outline-editor:toggle-done"));
}
BENCHMARK(BM_SelectAllToggleDoneAgain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(24);

// `count` lines: projects holding one or two tasks.
QString projects(int count)
{
    QStringList lines;
    for (int i = 0; lines.size() < count; ++i) {
        lines.append(QStringLiteral("Project %1:").arg(i));
        if (i % 2 == 0)
            lines << QStringLiteral("\t- a task @today") << QStringLiteral("\t- another");
        else
            lines << QStringLiteral("\t- one task");
    }
    lines.resize(count);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void BM_RestoreFoldedProjects(benchmark::State& state)
{
    ShownEditor shown(openEditor(projects(int(state.range(0)))));
    shown.editor().performCommand(QStringLiteral("outline-editor:collapse-all"));
    const QString folded = shown.editor().serializedRestorableState();
    for (auto _ : state) {
        state.PauseTiming();
        shown.editor().performCommand(QStringLiteral("outline-editor:expand-all"));
        shown.screen();
        state.ResumeTiming();
        shown.editor().setSerializedRestorableState(folded);
        shown.screen();
    }
    state.counters["characters"] = double(shown.storage().length());
}
BENCHMARK(BM_RestoreFoldedProjects)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// An outline of `depth` items, each the only child of the one before (too deep to write as
// text: made by a script, as a paste or a script makes items), each tagged.
Outline chain(int depth)
{
    VetchScriptContext& context = benchContext();
    const ScriptValue make = context.evaluate(QStringLiteral(
        "(function (outline, depth) {\n"
        "  const items = [];\n"
        "  for (let i = 0; i < depth; i++) items.push(outline.createItem(`- level ${i} @tag(${i % 5})`));\n"
        "  for (let i = depth - 1; i > 0; i--) items[i - 1].appendChildren([items[i]]);\n"
        "  outline.root.appendChildren([items[0]]);\n"
        "})"));
    const Outline outline = Vetch::makeOutline(context, QStringLiteral("org.quillet.text"));
    make.call({outline.jsOutline(), context.number(depth)});
    return outline;
}

// A newly opened chain N deep scrolled to its end: the attributes of its deepest 60 lines read
// once, which fills them from the script's records, each built on its line's ancestors' (every
// item above it) as they are built the first time.
void BM_DeepestLinesOfAChain(benchmark::State& state)
{
    FirstAndRest times;
    for (auto _ : state) {
        state.PauseTiming();
        std::shared_ptr<OutlineEditor> editor = openEditor(chain(int(state.range(0))));
        OutlineEditorTextStorage& storage = *editor->textStorage();
        QList<qsizetype> starts;
        for (qsizetype end = storage.length(); end > 0 && starts.size() < 60;) {
            const qsizetype start = storage.paragraphRange(TextRange(end - 1, 0)).location;
            starts.append(start);
            end = start;
        }
        state.ResumeTiming();
        times.start();
        for (const qsizetype start : starts)
            benchmark::DoNotOptimize(storage.attributesAt(start));
        times.stop();
        state.PauseTiming();
        editor.reset();
        benchContext().collectGarbage();
        state.ResumeTiming();
    }
    times.report(state);
}
BENCHMARK(BM_DeepestLinesOfAChain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Fresh memory alone: where a page fault costs tens of microseconds (some virtual machines), the
// thousands a command over a large outline takes are a large part of its time.
void BM_FreshMemoryFloor(benchmark::State& state)
{
    constexpr std::size_t Size = std::size_t(16) << 20;
    const long pageSize = sysconf(_SC_PAGESIZE);
    long faults = 0;
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const long before = FirstAndRest::minorFaults();
        void* memory = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            qFatal("bench: no fresh memory");
        auto* bytes = static_cast<volatile char*>(memory);
        for (std::size_t at = 0; at < Size; at += std::size_t(pageSize))
            bytes[at] = 1;
        faults += FirstAndRest::minorFaults() - before;
        munmap(memory, Size);
        nanoseconds += timer.nsecsElapsed();
    }
    state.counters["faults"] = double(faults) / double(state.iterations());
    state.counters["per_fault_us"] = faults > 0 ? double(nanoseconds) / 1e3 / double(faults) : 0.0;
}
BENCHMARK(BM_FreshMemoryFloor)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
