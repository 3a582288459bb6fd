// Copy and paste of a 10k-item branch in the editor view, over the real editor script and the
// base sheet, through the clipboard (offscreen):
//
//   BM_CopyBranch/first   the branch selected in a newly opened editor and copied once: the
//                         script serializes it for both text types and the clipboard takes them.
//   BM_CopyBranch/warm    the same copy again and again in one editor.
//   BM_PasteBranch/first  the branch's text pasted under a nested item of a newly opened editor:
//                         the script reads it into items and inserts them, the view follows.
//   BM_PasteBranch/warm   the same paste again and again (each undone outside the timing).
//   BM_ClipboardFloor     the native floor: the same text put on the clipboard as UTF-8 and read
//                         back as text.
#include "benchcontext.h"
#include "outlinegenerator.h"
#include "shownview.h"

#include "editorview/outlineeditorview.h"
#include "editorview/outlineeditorviewinstaller.h"
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditortextstorage.h"
#include "style/stylesheet.h"
#include "vetch/outline/outline.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <benchmark/benchmark.h>

namespace {

constexpr int BranchItems = 10000;

// "Branch:" with the generated items below it, then a nested place to paste into.
const QString& outlineText()
{
    static const QString text = [] {
        QStringList lines{QStringLiteral("Branch:")};
        for (const QString& line : OutlineGenerator(5).generate(BranchItems - 1).split(u'\n', Qt::SkipEmptyParts))
            lines.append(u'\t' + line);
        lines << QStringLiteral("Target:") << QStringLiteral("\tDeep:") << QStringLiteral("\t\t- here");
        return lines.join(u'\n') + u'\n';
    }();
    return text;
}

struct Shown : ShownEditorView {
    Shown()
        : ShownEditorView(StyleSheet::create(std::nullopt, benchContext()), outlineText())
    {
    }
    ~Shown()
    {
        installer.setOutlineEditor(nullptr);
        editor.reset();
        outline.reset();
        benchContext().collectGarbage();
    }

    void selectBranch() { view.setSelectedRange(TextRange(0, text().indexOf(QStringLiteral("\nTarget:")) + 1)); }
    void caretInNestedPlace() { view.setSelectedRange(TextRange(text().indexOf(QStringLiteral("- here")) + 6, 0)); }
    QString text() const { return editor->textStorage()->string(); }
};

void copyBranch(benchmark::State& state, bool first)
{
    auto shown = std::make_unique<Shown>();
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            shown = std::make_unique<Shown>();
            state.ResumeTiming();
        }
        shown->selectBranch();
        shown->view.copy();
    }
    state.counters["characters"] = double(QApplication::clipboard()->text().size());
}
BENCHMARK_CAPTURE(copyBranch, first, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(copyBranch, warm, false)->Unit(benchmark::kMillisecond);

void pasteBranch(benchmark::State& state, bool first)
{
    auto shown = std::make_unique<Shown>();
    shown->selectBranch();
    shown->view.copy();
    for (auto _ : state) {
        state.PauseTiming();
        if (first)
            shown = std::make_unique<Shown>();
        shown->caretInNestedPlace();
        state.ResumeTiming();
        shown->view.paste();
        state.PauseTiming();
        if (!first)
            shown->editor->performCommand(QStringLiteral("outline-editor:undo"));
        state.ResumeTiming();
    }
    state.counters["characters"] = double(shown->text().size());
}
BENCHMARK_CAPTURE(pasteBranch, first, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(pasteBranch, warm, false)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ClipboardFloor(benchmark::State& state)
{
    Shown shown;
    shown.selectBranch();
    shown.view.copy();
    const QString text = QApplication::clipboard()->text();
    for (auto _ : state) {
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/plain;charset=utf-8"), text.toUtf8());
        QApplication::clipboard()->setMimeData(data);
        benchmark::DoNotOptimize(
            QString::fromUtf8(QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain;charset=utf-8"))).size());
    }
    state.counters["characters"] = double(text.size());
}
BENCHMARK(BM_ClipboardFloor)->Unit(benchmark::kMillisecond);

} // namespace
