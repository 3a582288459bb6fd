// Crossing the script boundary: script method calls made from C++ through ScriptValue, and
// native exported methods called from a script loop; a long script text taken as a QString
// (a document's displayed text, a filter's replacements), the first time in the process and
// again, beside the floor of copying as many UTF-16 code units natively.
#include "vetch/exportedobject.h"
#include "vetch/outline/vetchexport.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include "benchcontext.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// C++ -> script: invoke("add", [a, b]) on a plain script object, argument values made per call.
void BM_InvokeScriptMethod(benchmark::State& state)
{
    VetchScriptContext& context = benchContext();
    const ScriptValue adder = context.evaluate(QStringLiteral("({ add(a, b) { return a + b; } })"));
    const QString add = QStringLiteral("add");
    double total = 0;
    int i = 0;
    for (auto _ : state) {
        total += adder.invoke(add, {context.number(i), context.number(1)}).toNumber();
        ++i;
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InvokeScriptMethod);

// C++ -> script, a real editor-script member: Vetch.commands.findCommands("*") on an empty registry.
void BM_InvokeBundleMember(benchmark::State& state)
{
    VetchScriptContext& context = benchContext();
    const ScriptValue commands = Vetch::member(context, QStringLiteral("commands"));
    const ScriptValue all = context.string(QStringLiteral("*"));
    for (auto _ : state)
        benchmark::DoNotOptimize(commands.invoke(QStringLiteral("findCommands"), {all}).length());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InvokeBundleMember);

class Accumulator : public ExportedObject {
public:
    double sum = 0;

protected:
    const ExportTable& exportTable() const override
    {
        static const ExportTable table{
            QStringLiteral("Accumulator"),
            {ExportTable::method<Accumulator>(QStringLiteral("addValue:"),
                                              [](Accumulator& self, const QList<ScriptValue>& args, VetchScriptContext& context) {
                                                  self.sum += args.value(0).toNumber();
                                                  return context.number(self.sum);
                                              })},
            {},
        };
        return table;
    }
};

// Script -> native: a script loop calling an exported method; one item is one native call.
void BM_ScriptCallsNativeMethod(benchmark::State& state)
{
    VetchScriptContext& context = benchContext();
    Accumulator accumulator;
    const ScriptValue loop = context.evaluate(QStringLiteral("(target, n) => { for (let i = 0; i < n; ++i) target.addValue(i); }"));
    const ScriptValue target = accumulator.scriptObject(context);
    const int perLoop = 1000;
    const ScriptValue count = context.number(perLoop);
    for (auto _ : state)
        loop.call({target, count});
    benchmark::DoNotOptimize(accumulator.sum);
    state.SetItemsProcessed(state.iterations() * perLoop);
}
BENCHMARK(BM_ScriptCallsNativeMethod);

// A text of N code units, joined from lines as the editor joins its lines (a rope, with
// characters beyond Latin-1, so two bytes a unit).
ScriptValue longText(VetchScriptContext& context, int units)
{
    const ScriptValue make = context.evaluate(QStringLiteral(
        "(n) => { let t = ''; for (let i = 0; t.length < n; i++) t += '- line ' + i + ' caf\\u00e9 \\u2192 @due(2026-12-20)\\n'; return t.slice(0, n); }"));
    return make.call({context.number(units)});
}

// toQString of the text; the first iteration is the process's first long text.
void BM_LongTextToQString(benchmark::State& state)
{
    VetchScriptContext& context = benchContext();
    const ScriptValue text = longText(context, int(state.range(0)));
    bool first = true;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(context.toQString(text).size());
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        if (first)
            state.counters["first_ms"] = seconds * 1000;
        first = false;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LongTextToQString)->Arg(100000)->Arg(8000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The floor: as many code units copied from one native buffer into a new QString.
void BM_Floor_CopyUtf16(benchmark::State& state)
{
    const QString source(qsizetype(state.range(0)), QChar(0x2192));
    for (auto _ : state) {
        QString copy(source.constData(), source.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Floor_CopyUtf16)->Arg(100000)->Arg(8000000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
