// Style sheets: compiling the base sheet with Light through the native StyleSheet, and the key
// paths and computed styles (native conversion included) of a 10k-item outline's lines and runs.
// The per-lookup figure is the "per_lookup" counter (seconds, so 1.2u = 1.2 µs).
#include "services/defaultskeys.h"
#include "services/userdefaults.h"
#include "style/stylesheet.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include <QFile>
#include <QGuiApplication>
#include <QSet>
#include <QTemporaryDir>
#include "benchcontext.h"
#include "benchmain.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int outlineItems = 10000;

VetchScriptContext& benchContext()
{
    static std::unique_ptr<VetchScriptContext> context = newBenchContext(QStringLiteral(STYLE_BENCH_BUNDLE));
    return *context;
}

QUrl lightSheet()
{
    return QUrl::fromLocalFile(resourcePath(QStringLiteral("Light"), QStringLiteral("less")));
}

// The elements of every line and run of a generated outline: projects, tasks and notes nested up
// to six deep, with done, due (past, near and far), priority, flag and context tags, folded
// items, links and bold text, built with the script's own item-element builders.
const QList<ScriptValue>& outlineElements()
{
    static const QList<ScriptValue> elements = [] {
        VetchScriptContext& context = benchContext();
        const ScriptValue make = context.evaluate(QStringLiteral(R"JS((vetcheditor, count) => {
  const { itemStyleElement, runStyleElement, EDITOR_ELEMENT } = vetcheditor;
  const rand = vetcheditor.random(12345);
  const now = new Date(2024, 4, 15, 12);
  const day = (offset) => {
    const d = new Date(2024, 4, 15 + offset);
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  };
  const elements = [];
  const parents = [EDITOR_ELEMENT];
  let depth = 1;
  for (let i = 0; i < count; i++) {
    if (i > 0) depth = Math.max(1, Math.min(6, depth + [-1, 0, 0, 1][Math.floor(rand() * 4)], parents.length));
    const r = rand();
    const type = r < 0.1 ? 'project' : r < 0.75 ? 'task' : 'note';
    const tags = {};
    if (type === 'task' && rand() < 0.15) tags.done = day(-Math.floor(rand() * 30));
    if (rand() < 0.2) tags.due = day(Math.floor(rand() * 30) - 10);
    if (rand() < 0.1) tags.priority = String(1 + Math.floor(rand() * 3));
    if (rand() < 0.05) tags.flag = '';
    if (rand() < 0.1) tags.context = 'home';
    const attributes = { 'data-type': type };
    for (const [name, value] of Object.entries(tags)) attributes[`data-${name}`] = value;
    const line = itemStyleElement(attributes, { parent: parents[depth - 1], depth, collapsed: rand() < 0.05, now });
    parents[depth] = line;
    parents.length = depth + 1;
    elements.push(line);
    if (type !== 'note') elements.push(runStyleElement(line, 'syntax'));
    elements.push(runStyleElement(line));
    if (rand() < 0.05) elements.push(runStyleElement(line, 'link', { 'data-link': 'https://example.com' }));
    if (rand() < 0.05) elements.push(runStyleElement(line, 'bold'), runStyleElement(line, 'markup'));
    for (const [name, value] of Object.entries(tags)) {
      elements.push(runStyleElement(line, 'tag', { 'data-tag': name, 'data-value': value }));
      if (value) elements.push(runStyleElement(line, 'tag-value', { 'data-tag': name, 'data-value': value }));
    }
  }
  return elements;
})JS"));
        return make.call({context.exports(), context.number(outlineItems)}).toArray();
    }();
    return elements;
}

void setPerLookup(benchmark::State& state, qsizetype lookups)
{
    state.counters["lookups"] = double(lookups);
    state.counters["per_lookup"] = benchmark::Counter(double(lookups),
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Base plus Light: reading, assembling, compiling with the LESS compiler and building the rules.
void BM_CompileBaseAndLight(benchmark::State& state)
{
    VetchScriptContext& context = benchContext();
    const QUrl light = lightSheet();
    for (auto _ : state) {
        StyleSheet sheet(light, context);
        benchmark::DoNotOptimize(sheet.jsStyleSheet().get());
    }
}
BENCHMARK(BM_CompileBaseAndLight)->Unit(benchmark::kMillisecond);

// The key path of every line and run element, each a native call into the script, on a sheet
// that has not seen the elements (as after a display change).
void BM_KeyPathsOfOutline(benchmark::State& state)
{
    VetchScriptContext& context = benchContext();
    const QList<ScriptValue>& elements = outlineElements();
    for (auto _ : state) {
        state.PauseTiming();
        StyleSheet sheet(lightSheet(), context);
        state.ResumeTiming();
        for (const ScriptValue& element : elements)
            benchmark::DoNotOptimize(sheet.computedStyleKeyPath(element));
    }
    setPerLookup(state, elements.size());
}
BENCHMARK(BM_KeyPathsOfOutline)->Unit(benchmark::kMillisecond);

QStringList outlineKeyPaths(const StyleSheet& sheet, qsizetype* distinct = nullptr)
{
    QStringList paths;
    for (const ScriptValue& element : outlineElements())
        paths.append(sheet.computedStyleKeyPath(element));
    if (distinct)
        *distinct = QSet<QString>(paths.begin(), paths.end()).size();
    return paths;
}

// Computed styles of every line and run on a new sheet: each distinct key path costs one script
// call and one conversion, the rest are cache hits.
void BM_ComputedStylesOfOutlineFirstTime(benchmark::State& state)
{
    VetchScriptContext& context = benchContext();
    qsizetype distinct = 0;
    const QStringList paths = outlineKeyPaths(StyleSheet(lightSheet(), context), &distinct);
    for (auto _ : state) {
        state.PauseTiming();
        StyleSheet sheet(lightSheet(), context);
        state.ResumeTiming();
        for (const QString& path : paths)
            benchmark::DoNotOptimize(sheet.computedStyle(path).allValues().size());
    }
    setPerLookup(state, paths.size());
    state.counters["distinct"] = double(distinct);
}
BENCHMARK(BM_ComputedStylesOfOutlineFirstTime)->Unit(benchmark::kMillisecond);

// One script call and one conversion per distinct key path, nothing cached yet.
void BM_ConvertDistinctStyles(benchmark::State& state)
{
    VetchScriptContext& context = benchContext();
    StyleSheet probe(lightSheet(), context);
    const QStringList all = outlineKeyPaths(probe);
    const QStringList paths(QSet<QString>(all.begin(), all.end()).values());
    for (auto _ : state) {
        state.PauseTiming();
        StyleSheet sheet(lightSheet(), context);
        state.ResumeTiming();
        for (const QString& path : paths)
            benchmark::DoNotOptimize(sheet.computedStyle(path).allValues().size());
    }
    setPerLookup(state, paths.size());
}
BENCHMARK(BM_ConvertDistinctStyles)->Unit(benchmark::kMillisecond);

// The steady state of typing and drawing: every key path already converted.
void BM_ComputedStylesOfOutlineCached(benchmark::State& state)
{
    VetchScriptContext& context = benchContext();
    StyleSheet sheet(lightSheet(), context);
    const QStringList paths = outlineKeyPaths(sheet);
    for (const QString& path : paths)
        sheet.computedStyle(path);
    for (auto _ : state) {
        for (const QString& path : paths)
            benchmark::DoNotOptimize(sheet.computedStyle(path).allValues().size());
    }
    setPerLookup(state, paths.size());
}
BENCHMARK(BM_ComputedStylesOfOutlineCached)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Fonts need a GUI application; the sheets' folder and defaults live in a scratch folder.
    useOffscreenPlatform();
    QTemporaryDir scratch;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        qputenv(name, QFile::encodeName(scratch.filePath(QLatin1String(name))));
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillet"));
    userDefaults().setInteger(14, DefaultsKeys::UserFontSize);
    return runBenchmarks(argc, argv);
}
