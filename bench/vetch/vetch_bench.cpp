// Crossing the script boundary: script method calls made from C++ through ScriptValue, and
// native exported methods called from a script loop.
#include "vetch/exportedobject.h"
#include "vetch/outline/vetchexport.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include "benchcontext.h"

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

} // namespace
