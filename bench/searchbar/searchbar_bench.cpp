// The search bar's colouring of a query, which runs on every keystroke in the field, over the
// real editor script's ItemPath.parse. Queries: Short "@today" (6 characters), Medium a query of
// 49 characters with paths, a relation, Boolean words and a set operator, Long 321 characters.
//
//   BM_ColourQuery_FirstCallInFreshProcess/Q/P  the first colouring of a new process (one child
//                                      process an iteration; the bundle's load is not timed): the
//                                      engine compiles the script's parser on its first run.
//                                      P 1: after ItemPathHighlighter::prepare, which the bar runs
//                                      when its field takes the focus, before any keystroke
//   BM_ColourQuery_Warm/Q              the same query coloured again and again
//   BM_TypeCharacterInField/Q          a character typed at the end of the query in the bar's
//                                      field and deleted again: two edits, each coloured and laid
//                                      out; "per_keystroke" is one edit (the query is not sent)
//   BM_Floor_NativeColouring/Q         the floor: the same attributes made natively, the query
//                                      split at spaces and each word looked up in a keyword set
//
// The aim is under 1 ms a keystroke, cold and warm. The Long query holds a "matches" pattern,
// whose engine loads on the first pattern of the process (some 0.1 s, prepared or not).
#include "benchcontext.h"
#include "benchmain.h"

#include "platform/text/attributedstring.h"
#include "platform/text/drawing.h"
#include "platform/text/layoutmanager.h"
#include "platform/text/textattributes.h"
#include "platform/text/textstorage.h"
#include "sidebar/itempathhighlighter.h"
#include "sidebar/searchbarviewcontroller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QStringTokenizer>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

const QColor Text(Qt::black);
const QColor Secondary(Qt::blue);
const QColor Error(Qt::red);

const QString& query(int which)
{
    static const QString queries[] = {
        QStringLiteral("@today"),
        QStringLiteral("//project Inbox//@due < today and not @done union"),
        QStringLiteral("//project Inbox//@due < today and not @done union //task[@flag] except @waiting or "
                       "@text contains[i] \"groceries\" and @priority >[n] 2 union /ancestor::project/task "
                       "intersect @start <=[d] next week and @text beginswith call or @tags matches \"a.b\" "
                       "union //note except @done or @today and not @someday union @text endswith x")};
    return queries[which];
}

void queryArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"query"})->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
}

double colourMilliseconds(VetchScriptContext& context, const QString& text)
{
    AttributedString string(text);
    QElapsedTimer timer;
    timer.start();
    ItemPathHighlighter::highlightItemPathSyntax(string, Text, Secondary, Error, context);
    return double(timer.nsecsElapsed()) / 1e6;
}

// One child process per iteration: this program run with "--first-call QUERY PREPARED", which
// prints the milliseconds of its first colouring.
void BM_ColourQuery_FirstCallInFreshProcess(benchmark::State& state)
{
    const QStringList arguments{QStringLiteral("--first-call"), QString::number(state.range(0)), QString::number(state.range(1))};
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), arguments);
        bool ok = child.waitForFinished(60000) && child.exitCode() == 0;
        const double ms = child.readAllStandardOutput().trimmed().toDouble(&ok);
        if (!ok) {
            state.SkipWithError("the child process gave no time");
            break;
        }
        state.SetIterationTime(ms / 1e3);
    }
}
BENCHMARK(BM_ColourQuery_FirstCallInFreshProcess)
    ->ArgNames({"query", "prepared"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);

// The child's part: a context loaded, the parser prepared (as the field's focus does) when asked,
// then the first colouring timed.
int firstCall(int which, bool prepared)
{
    const std::unique_ptr<VetchScriptContext> context = newBenchContext();
    if (prepared)
        ItemPathHighlighter::prepare(*context);
    std::printf("%.4f\n", colourMilliseconds(*context, query(which)));
    return 0;
}

void BM_ColourQuery_Warm(benchmark::State& state)
{
    VetchScriptContext& context = benchContext();
    AttributedString text(query(int(state.range(0))));
    for (auto _ : state)
        ItemPathHighlighter::highlightItemPathSyntax(text, Text, Secondary, Error, context);
}
BENCHMARK(BM_ColourQuery_Warm)->Apply(queryArgs);

void BM_TypeCharacterInField(benchmark::State& state)
{
    SearchBarViewController bar(benchContext());
    SearchBarSearchField* field = bar.searchField();
    field->setSendsActionDelay(3600);
    bar.container()->resize(600, 40);
    bar.container()->show();
    field->setStringValue(query(int(state.range(0))));
    field->setSelectedRange(TextRange(field->stringValue().size(), 0));
    QApplication::processEvents();
    for (auto _ : state) {
        field->insertText(QStringLiteral("x"));
        field->doCommand(QStringLiteral("deleteBackward"));
        field->layoutManager()->ensureLayoutForCharacterRange(TextRange(0, field->textStorage()->length()));
    }
    state.counters["per_keystroke"] = benchmark::Counter(double(state.iterations()) * 2,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TypeCharacterInField)->Apply(queryArgs);

// What a native highlighter with a fixed keyword list would cost at least.
void BM_Floor_NativeColouring(benchmark::State& state)
{
    static const QSet<QString> keywords{
        QStringLiteral("and"),      QStringLiteral("or"),         QStringLiteral("not"),        QStringLiteral("union"),
        QStringLiteral("except"),   QStringLiteral("intersect"),  QStringLiteral("contains"),   QStringLiteral("beginswith"),
        QStringLiteral("endswith"), QStringLiteral("matches"),    QStringLiteral("<"),          QStringLiteral("<="),
        QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("="),          QStringLiteral("!=")};
    AttributedString text(query(int(state.range(0))));
    const QFont font = Drawing::systemFont();
    for (auto _ : state) {
        const QString string = text.string();
        text.beginEditing();
        text.setAttributes({{TextAttribute::Font, font}, {TextAttribute::ForegroundColor, Text}}, TextRange(0, text.length()));
        for (const QStringView word : QStringTokenizer(string, u' ')) {
            if (keywords.contains(word.toString()))
                text.addAttribute(TextAttribute::ForegroundColor, Secondary, TextRange(word.data() - string.data(), word.size()));
        }
        text.endEditing();
    }
}
BENCHMARK(BM_Floor_NativeColouring)->Apply(queryArgs);

} // namespace

int main(int argc, char** argv)
{
    useOffscreenPlatform();
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--first-call") == 0)
        return firstCall(std::atoi(argv[2]), std::atoi(argv[3]) != 0);
    return runBenchmarks(argc, argv);
}
