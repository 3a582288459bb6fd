// A palette's keystroke over N native palette items (command-like titles in groups of 500):
//
//   BM_SetItems/N              the items written to a new script palette (a palette opening)
//   BM_Keystroke/N/q           the query set to q from the empty query (every item scanned),
//                              then what the host reads after a keystroke: the row count, the
//                              top row, and the items of one screen of rows (20)
//   BM_NextKeystroke/N/q       the same from q without its last character (narrowing)
//   BM_FirstKeystrokeFreshProcess/N/w
//                              the first keystroke of a fresh process (engine just started):
//                              this binary run again with --first-keystroke N, which reports
//                              its own time; w=0 nothing compiled yet, w=1 after the warm-up
//                              the application runs when idle (--first-keystroke-warm N)
//   BM_NativeSubsequenceFloor/N/q
//                              a plain C++ case-insensitive subsequence scan of the same titles
#include "benchcontext.h"
#include "benchmain.h"
#include "palettes/scriptchoicepalette.h"
#include "seededrandom.h"
#include "vetch/vetchscriptcontext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

constexpr int ScreenRows = 20;
const char* const queries[] = {"p", "pro", "mtp", "zzz"};

QStringList titles(int count)
{
    static const char* const verbs[] = {"Move", "Go to", "Toggle", "Open", "Show", "Hide", "Select", "Copy", "Archive", "Focus"};
    static const char* const things[] = {"Project", "Done", "Tag", "Search", "Sidebar", "Item", "Note", "Task", "Date", "Filter",
                                         "Window", "Reminder", "Style Sheet", "Selection", "Branch"};
    SeededRandom random(11);
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("%1 %2 %3").arg(QLatin1String(random.pick(verbs)), QLatin1String(random.pick(things))).arg(i));
    return list;
}

ChoicePaletteItemList items(int count)
{
    ChoicePaletteItemList groups;
    const QStringList all = titles(count);
    for (int i = 0; i < count; ++i) {
        if (i % 500 == 0)
            groups.append(ChoicePaletteItem::make(ChoicePaletteItem::groupType, QStringLiteral("Group %1").arg(i / 500)));
        groups.last()->appendChild(ChoicePaletteItem::make(QStringLiteral("command"), all.at(i)));
    }
    return ChoicePaletteItem::itemsWithDescendents(groups);
}

// What a keystroke costs the host: the query written, then the reads a redraw makes.
int keystroke(ScriptChoicePalette& palette, const QString& query)
{
    palette.setFilterQuery(query);
    const int count = palette.count();
    int seen = palette.topIndex();
    for (int row = 0; row < std::min(count, ScreenRows); ++row)
        seen += palette.itemAt(row) ? 1 : 0;
    return seen;
}

void BM_SetItems(benchmark::State& state)
{
    const ChoicePaletteItemList list = items(int(state.range(0)));
    for (auto _ : state) {
        ScriptChoicePalette palette(benchContext());
        palette.setItems(list);
        benchmark::DoNotOptimize(palette.count());
    }
}
BENCHMARK(BM_SetItems)->Arg(10000)->Unit(benchmark::kMillisecond);

void keystrokeFrom(benchmark::State& state, bool narrowing)
{
    const QString query = QString::fromLatin1(queries[state.range(1)]);
    const QString from = narrowing ? query.chopped(1) : QString();
    ScriptChoicePalette palette(benchContext());
    palette.setItems(items(int(state.range(0))));
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        palette.setFilterQuery(from);
        state.ResumeTiming();
        benchmark::DoNotOptimize(keystroke(palette, query));
        rows = palette.count();
    }
    state.SetLabel(query.toStdString());
    state.counters["rows"] = rows;
}

void BM_Keystroke(benchmark::State& state)
{
    keystrokeFrom(state, false);
}
BENCHMARK(BM_Keystroke)->ArgsProduct({{10000}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);

void BM_NextKeystroke(benchmark::State& state)
{
    keystrokeFrom(state, true);
}
BENCHMARK(BM_NextKeystroke)->ArgsProduct({{10000}, {1, 2}})->Unit(benchmark::kMillisecond);

// Processor time of the whole process (the engine compiles on threads of its own), in ms: on a
// shared machine the clock also counts what other processes take.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The child's side: a new engine, the items written, one keystroke; prints the times.
int firstKeystroke(int count, bool warmedUp)
{
    std::unique_ptr<VetchScriptContext> context = newBenchContext();
    // As the application does half a second after its first screen.
    if (warmedUp)
        ScriptChoicePalette::warmUp(*context);
    const ChoicePaletteItemList list = items(count);
    QElapsedTimer timer;
    timer.start();
    ScriptChoicePalette palette(*context);
    palette.setItems(list);
    const qint64 opened = timer.nsecsElapsed();
    timer.restart();
    const double cpu = processCpuMs();
    const int seen = keystroke(palette, QStringLiteral("p"));
    const qint64 typed = timer.nsecsElapsed();
    std::printf("open_ms %.3f keystroke_ms %.3f keystroke_cpu_ms %.3f rows %d\n", opened / 1e6, typed / 1e6,
                processCpuMs() - cpu, seen);
    return 0;
}

QString selfPath;

// Arguments: item count, and 1 when the process warmed the palette up first (as the
// application does when idle after its first screen), 0 when it did not.
void BM_FirstKeystrokeFreshProcess(benchmark::State& state)
{
    double opened = 0;
    double cpu = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(selfPath, {state.range(1) ? QStringLiteral("--first-keystroke-warm") : QStringLiteral("--first-keystroke"),
                               QString::number(state.range(0))});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            state.SkipWithError("the child run failed");
            return;
        }
        const QStringList fields = QString::fromUtf8(child.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
        if (fields.size() < 6) {
            state.SkipWithError("the child reported nothing");
            return;
        }
        opened += fields.at(1).toDouble();
        cpu += fields.at(5).toDouble();
        state.SetIterationTime(fields.at(3).toDouble() / 1e3);
    }
    state.counters["open_ms"] = benchmark::Counter(opened, benchmark::Counter::kAvgIterations);
    state.counters["keystroke_cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstKeystrokeFreshProcess)->ArgsProduct({{10000}, {0, 1}})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_NativeSubsequenceFloor(benchmark::State& state)
{
    QList<std::u16string> lowered;
    for (const QString& title : titles(int(state.range(0))))
        lowered.append(title.toLower().toStdU16String());
    const std::u16string query = QString::fromLatin1(queries[state.range(1)]).toStdU16String();
    std::vector<int> matches;
    for (auto _ : state) {
        matches.clear();
        for (int i = 0; i < lowered.size(); ++i) {
            const std::u16string& title = lowered[i];
            std::size_t at = 0;
            bool found = true;
            for (char16_t c : query) {
                at = title.find(c, at);
                if (at == std::u16string::npos) {
                    found = false;
                    break;
                }
                ++at;
            }
            if (found)
                matches.push_back(i);
        }
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["rows"] = double(matches.size());
}
BENCHMARK(BM_NativeSubsequenceFloor)->ArgsProduct({{10000}, {0, 1, 2, 3}})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--first-keystroke") == 0)
        return firstKeystroke(std::atoi(argv[2]), false);
    if (argc == 3 && std::strcmp(argv[1], "--first-keystroke-warm") == 0)
        return firstKeystroke(std::atoi(argv[2]), true);
    selfPath = QCoreApplication::applicationFilePath();
    return runBenchmarks(argc, argv);
}
