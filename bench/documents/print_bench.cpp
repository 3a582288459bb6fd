// Printing a generated 10k-item outline to a PDF file (offscreen), over the real editor script
// and the default sheet:
//
//   printOutline/cold   the process's first print (registered first, one iteration): fonts,
//                          the PDF writer and the script's print paths used for the first time.
//   printOutline/first  a newly opened document's first print: the print editor made over the
//                          outline, its text laid out to the page width, split into pages and
//                          written to the PDF file.
//   printOutline/warm   the same document printed again and again (each print makes its own
//                          print editor, as File > Print does).
//   BM_TextDocumentFloor   the native floor: the outline's text, one paragraph a line, printed
//                          by QTextDocument::print to a PDF file.
#include "benchcontext.h"
#include "outlinegenerator.h"

#include "documents/outlinedocument.h"
#include "vetch/outline/vetchexport.h"
#include "vetch/vetchscriptcontext.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

constexpr int Items = 10000;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

const QString& outlineFile()
{
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("outline.txt"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file));
        out.write(OutlineGenerator(7).generate(Items).toUtf8());
        return file;
    }();
    return path;
}

std::unique_ptr<QuilletDocument> openDocument()
{
    if (!VetchOutline::hasSharedContext())
        VetchOutline::setSharedContext(newBenchContext().release());
    auto document = std::make_unique<QuilletDocument>();
    if (const std::optional<QString> error = document->open(outlineFile(), QuilletDocument::runtimeType()))
        qFatal("cannot open the outline: %s", qPrintable(*error));
    return document;
}

// One print to PDF; answers its page count.
int print(QuilletDocument& document)
{
    std::unique_ptr<platform::PrintOperation> operation = document.printOperationWithSettings();
    operation->setShowsPrintPanel(false);
    operation->printInfo().setOutputFileName(folder().filePath(QStringLiteral("outline.pdf")));
    const platform::PrintResult result = operation->runOperation();
    if (!result.printed)
        qFatal("the print failed: %s", qPrintable(result.error.value_or(QString())));
    return operation->pageCount();
}

void printOutline(benchmark::State& state, bool first)
{
    std::unique_ptr<QuilletDocument> document = openDocument();
    int pages = 0;
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            document->close();
            document = openDocument();
            state.ResumeTiming();
        }
        pages = print(*document);
    }
    document->close();
    state.counters["pages"] = pages;
}
BENCHMARK_CAPTURE(printOutline, cold, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(printOutline, first, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(printOutline, warm, false)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TextDocumentFloor(benchmark::State& state)
{
    QFile in(outlineFile());
    if (!in.open(QIODevice::ReadOnly))
        qFatal("cannot read the outline");
    const QString text = QString::fromUtf8(in.readAll());
    int pages = 0;
    for (auto _ : state) {
        QTextDocument textDocument;
        textDocument.setPlainText(text);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder().filePath(QStringLiteral("floor.pdf")));
        // Paginated on the paper's page, so the page count is the print's.
        textDocument.setPageSize(printer.pageRect(QPrinter::Point).size());
        textDocument.print(&printer);
        pages = textDocument.pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_TextDocumentFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
