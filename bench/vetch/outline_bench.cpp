// Outlines inside the script engine, driven through the native handles: reading a generated
// outline file into an outline and writing it back, against the floor of reading the same
// file natively and splitting it into lines; item-path queries over 100k items; and
// the script heap an item costs.
//
//   cmake --build build --target bench_vetch_outline && build/bin/bench_vetch_outline
//
// Every outline text comes from OutlineGenerator (the same text as bench/outline/generate.mjs)
// and is written to a temporary file once per size.
#include "outlinegenerator.h"
#include "scriptheap.h"

#include "vetch/outline/outline.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include "benchcontext.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString documentType = QStringLiteral("org.quillet.text");

// The generated outline file of each size, made once.
QString outlineFile(int items)
{
    static QTemporaryDir folder;
    static QHash<int, QString> files;
    if (!files.contains(items)) {
        const QString path = folder.filePath(QStringLiteral("outline-%1.txt").arg(items));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(OutlineGenerator().generate(items).toUtf8()) < 0)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        files.insert(items, path);
    }
    return files.value(items);
}

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The floor: what any native program pays to have the file's lines.
qsizetype readAndSplit(const QString& path)
{
    const QStringList lines = readText(path).split(QLatin1Char('\n'));
    return lines.size();
}

Outline readOutline(VetchScriptContext& context, const QString& path)
{
    Outline outline = Vetch::makeOutline(context, documentType);
    outline.replaceContentsWithSerialization(readText(path), {{QStringLiteral("type"), documentType}});
    return outline;
}

QByteArray writeOutline(const Outline& outline)
{
    return outline.serialize({{QStringLiteral("type"), documentType}}).value_or(QString()).toUtf8();
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Median of a few floor runs, for the ratio counters.
double floorSeconds(const QString& path)
{
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readAndSplit(path));
        runs.push_back(secondsSince(start));
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void setSizeCounters(benchmark::State& state, const QString& path)
{
    state.counters["items"] = double(state.range(0));
    state.counters["MB"] = double(QFile(path).size()) / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(path).size());
}

void BM_Floor_ReadAndSplitLines(benchmark::State& state)
{
    const QString path = outlineFile(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(readAndSplit(path));
    setSizeCounters(state, path);
}

// Each timed part starts from a collected heap, as the first document of a session would.
void BM_ReadIntoOutline(benchmark::State& state)
{
    VetchScriptContext& context = benchContext();
    const QString path = outlineFile(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        context.collectGarbage();
        state.ResumeTiming();
        benchmark::DoNotOptimize(readOutline(context, path).jsOutline().get());
    }
    setSizeCounters(state, path);
}

void BM_WriteOutlineBack(benchmark::State& state)
{
    VetchScriptContext& context = benchContext();
    const QString path = outlineFile(int(state.range(0)));
    const Outline outline = readOutline(context, path);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    if (writeOutline(outline) != file.readAll())
        state.SkipWithError("the written text differs from the file");
    for (auto _ : state)
        benchmark::DoNotOptimize(writeOutline(outline).size());
    setSizeCounters(state, path);
}

// Read and write back, with the ratio to the floor measured beside it.
void BM_ReadAndWriteBack(benchmark::State& state)
{
    VetchScriptContext& context = benchContext();
    const QString path = outlineFile(int(state.range(0)));
    const double floor = floorSeconds(path);
    double timed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        context.collectGarbage();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(writeOutline(readOutline(context, path)).size());
        timed += secondsSince(start);
    }
    setSizeCounters(state, path);
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["x_floor"] = timed / double(state.iterations()) / floor;
}

const char* const queries[] = {
    "/project//task not @done/*",
    "//project//task @due <[d] 2024-06-01//note",
    "project review//task[0]/ancestor::project",
    // Regular expressions tested on every item's text; the second takes a backtracking engine
    // minutes on a single line that does not match.
    "matches \"(review|report) \\w+ (plan|draft)\"",
    "matches \"(\\w+\\s?)+$\"",
};

// Queries over 100k items (three steps, or a regular expression). range(1) = 1: an edit
// before each query, as when a filter stays on while the user types. range(2) = 1: through
// Outline::evaluateItemPath, the answer read into an item list (one handle a selected item);
// 0: the engine's own evaluation, the script counting the answer, as the tag completion uses it.
void BM_QueryThreeSteps(benchmark::State& state)
{
    VetchScriptContext& context = benchContext();
    static const Outline outline = readOutline(context, outlineFile(100000));
    static const ScriptValue count = context.evaluate(QStringLiteral("(o, q) => o.evaluateItemPath(q).length"));
    const QString query = QString::fromLatin1(queries[state.range(0)]);
    const bool edit = state.range(1) == 1;
    const bool handles = state.range(2) == 1;
    const ScriptValue jsQuery = context.string(query);
    const auto evaluate = [&] {
        return handles ? double(outline.evaluateItemPath(query).size()) : count.call({outline.jsOutline(), jsQuery}).toNumber();
    };
    const ItemType edited = outline.root().lastChild().value_or(ItemType());
    qint64 round = 0;
    for (int i = 0; i < 3; ++i) // warm-up: compiled code and the outline's query snapshot
        evaluate();
    double selected = 0;
    for (auto _ : state) {
        if (edit) {
            state.PauseTiming();
            edited.setAttribute(QStringLiteral("data-bench"), ++round);
            state.ResumeTiming();
        }
        selected = evaluate();
    }
    state.SetLabel(QStringLiteral("%1%2%3")
                       .arg(query, edit ? QStringLiteral(", after an edit") : QString(),
                            handles ? QStringLiteral(", into item handles") : QString())
                       .toStdString());
    state.counters["selected"] = selected;
}

// The script heap an item costs: the engine's live heap (and, beside it, the process's resident
// memory) after a full collection, before and after reading the outline into a fresh context;
// then again once every item's line syntax (type and tags) is cached, as after a query.
void BM_ScriptHeapPerItem(benchmark::State& state)
{
    const int items = int(state.range(0));
    const QString path = outlineFile(items);
    for (auto _ : state) {
        std::unique_ptr<VetchScriptContext> context = newBenchContext();
        const ScriptValue touch = context->evaluate(
            QStringLiteral("(o) => { let n = 0; for (let i = o.root.firstChild; i; i = i.nextItem) n += i.type.length; return n; }"));
        const ScriptHeap::Statistics before = ScriptHeap::collectAndMeasure(*context);
        const qint64 residentBefore = ScriptHeap::residentBytes();
        const Outline outline = readOutline(*context, path);
        const ScriptHeap::Statistics read = ScriptHeap::collectAndMeasure(*context);
        const qint64 residentRead = ScriptHeap::residentBytes();
        touch.call({outline.jsOutline()});
        const ScriptHeap::Statistics parsed = ScriptHeap::collectAndMeasure(*context);
        state.counters["heap_B_per_item"] = (read.heapSize - before.heapSize) / items;
        state.counters["of_which_outside_B"] = (read.extraMemorySize - before.extraMemorySize) / items;
        state.counters["objects_per_item"] = (read.objectCount - before.objectCount) / items;
        state.counters["heap_B_with_line_info"] = (parsed.heapSize - before.heapSize) / items;
        state.counters["rss_B_per_item"] = double(residentRead - residentBefore) / items;
        state.counters["file_B_per_item"] = double(QFile(path).size()) / items;
    }
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Floor_ReadAndSplitLines)->Apply(sizes);
BENCHMARK(BM_ReadIntoOutline)->Apply(sizes);
BENCHMARK(BM_WriteOutlineBack)->Apply(sizes);
BENCHMARK(BM_ReadAndWriteBack)->Apply(sizes);
BENCHMARK(BM_QueryThreeSteps)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptHeapPerItem)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
