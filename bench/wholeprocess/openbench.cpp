// One document's life in a fresh process, timed phase by phase: what a person opening a file
// feels. Each run is one process, so every figure is cold (first call, engine just started).
//
//   quillet-bench-open open  FILE            start the engine, read the file, parse it (a large
//                                            file's common tags read meanwhile on threads of
//                                            their own, as the document layer reads it)
//   quillet-bench-open query FILE [QUERY] [--warm] [--copy]
//                                            ... then a query, and the same query again;
//                                            --warm: first the warm-up the application runs
//                                            when idle after its first screen, its reading ahead
//                                            for the document's first query, and 300 ms idle
//                                            (the engine's compiler threads finish what it
//                                            started, as they do before a person's first query);
//                                            --copy: then the file read into a second outline
//                                            and the query on it, the engine's code warm and
//                                            the data cold (what the first query owes warm-up)
//   quillet-bench-open save  FILE [--edit] [--pieces] [--out OUT]
//                                            ... then serialize and write atomically (OUT: FILE.saved);
//                                            --edit: after changing one line; --pieces: through
//                                            serializePieces() (the text as a list of strings)
//   quillet-bench-open floor FILE [--out OUT] the native floor: read, split into lines, join, write
//   quillet-bench-open engine FILE           the engine's own floor: a context with no script,
//                                            an empty script evaluated, then the bundle's text
//                                            parsed without running it (FILE is not read)
//
// --bundle PATH runs another build of the editor script (run.py compares two that way).
//
// Prints one "phase ms" line per phase, milliseconds since the process was started (the
// runner passes its start time in QUILLET_BENCH_START_NS, CLOCK_REALTIME nanoseconds; without
// it /proc gives the start to 10 ms), then the resident memory. bench/wholeprocess/run.py runs
// the modes side by side.
//
// The file travels as the document layer carries it (VetchScriptContext::stringFromUtf8): its
// bytes are read a piece at a time, checked and decoded (a file that is not UTF-8 is refused,
// naming the offset), a leading byte-order mark included; the serialized text comes back
// from the engine as UTF-8 a slice at a time and is written as it is. No QString copy of the
// document is made.
#include "benchcontext.h"

#include "vetch/outline/outline.h"
#include "vetch/outline/tagcolumnsreading.h"
#include "vetch/resources.h"
#include "vetch/utf8text.h"
#include "vetch/vetchscriptcontext.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QThread>
#include <jsc/jsc.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

const char* const defaultQuery = "//@due <[d] 2026-12-20 and not @done";

qint64 nowNs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// When the process started, on CLOCK_REALTIME.
qint64 processStartNs()
{
    if (const char* given = std::getenv("QUILLET_BENCH_START_NS"))
        return QByteArray(given).toLongLong();
    // Field 22 of /proc/self/stat: start time in clock ticks after boot.
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return nowNs(CLOCK_REALTIME);
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const qint64 ticks = fields.value(19).toLongLong();
    const qint64 sinceBoot = ticks * (1000000000 / sysconf(_SC_CLK_TCK));
    return nowNs(CLOCK_REALTIME) - (nowNs(CLOCK_BOOTTIME) - sinceBoot);
}

// A "kB" line of /proc/self/status, in MB.
double statusMB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// Wall-clock time since the process started, the process's CPU time (all threads, user and
// system: on a busy machine the steadier figure) and its resident memory, in MB.
class Clock {
public:
    Clock() : m_start(processStartNs()) {}
    void phase(const char* name)
    {
        // Page faults so far, of the process and of this (the script's) thread: fresh memory,
        // which costs tens of microseconds a page on some machines.
        rusage process{};
        rusage thread{};
        getrusage(RUSAGE_SELF, &process);
        getrusage(RUSAGE_THREAD, &thread);
        std::printf("%-11s %9.1f ms  cpu %9.1f ms  rss %7.1f MB  faults %7ld  main %7ld\n", name,
                    double(nowNs(CLOCK_REALTIME) - m_start) / 1e6, double(nowNs(CLOCK_PROCESS_CPUTIME_ID)) / 1e6,
                    statusMB("VmRSS:"), process.ru_minflt, thread.ru_minflt);
        std::fflush(stdout);
    }

private:
    qint64 m_start;
};

// "--out PATH" among the options, else FILE.saved.
QString outputPath(const QStringList& options, const QString& path)
{
    const qsizetype at = options.indexOf(QStringLiteral("--out"));
    return at >= 0 && at + 1 < options.size() ? options[at + 1] : path + QStringLiteral(".saved");
}

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "quillet-bench-open: %s\n", qPrintable(message));
    std::exit(1);
}

// The file's bytes, mapped (a native program's cheapest read); fails when it cannot be read.
QByteArray mapFile(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
    const qsizetype size = file.size();
    const uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !mapped)
        fail(QStringLiteral("cannot map %1: %2").arg(file.fileName(), file.errorString()));
    return QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size);
}

void writeFile(const QString& path, const char* data, qsizetype size)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data, size) != size || !file.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

// The file's text as one script string, as the document layer reads it (bytes that are not
// UTF-8 are refused); a leading byte-order mark stays. As there, a large file's common tags are
// read on another thread meanwhile, for the caller to hand to the rows once the text is read.
ScriptValue readScriptText(VetchScriptContext& context, const QString& path, std::shared_ptr<TagColumnsReading>& columns)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    columns = TagColumnsReading::start(file);
    QString error;
    ScriptValue text = context.stringFromUtf8(file, &error);
    if (text.isEmpty())
        fail(QStringLiteral("%1: %2").arg(path, error));
    return text;
}

int runFloor(const QString& path, const QString& out, Clock& clock)
{
    QFile file(path);
    const QByteArray bytes = mapFile(file);
    if (const qsizetype offset = invalidUtf8Offset(bytes); offset >= 0) // as a text editor checks its files
        fail(QStringLiteral("%1 is not UTF-8 text (at byte %2)").arg(path).arg(offset));
    clock.phase("read");
    std::vector<std::string_view> lines;
    const std::string_view text(bytes.constData(), size_t(bytes.size()));
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        const size_t stop = end == std::string_view::npos ? text.size() : end;
        lines.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    clock.phase("split");
    std::string joined;
    joined.reserve(text.size());
    for (const std::string_view line : lines) {
        joined.append(line);
        joined.push_back('\n');
    }
    if (!text.empty() && text.back() != '\n')
        joined.pop_back();
    clock.phase("joined");
    writeFile(out, joined.data(), qsizetype(joined.size()));
    clock.phase("written");
    std::printf("lines       %9zu\n", lines.size());
    return joined == text ? 0 : 1;
}

// Writes script strings as UTF-8 one after another, a slice of each at a time, so no second
// copy of the document is made.
void writeScriptTexts(VetchScriptContext& context, const QList<ScriptValue>& texts, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    QString error;
    for (const ScriptValue& text : texts)
        if (!context.writeUtf8(text, file, &error))
            fail(QStringLiteral("cannot write %1: %2").arg(path, error));
    if (!file.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

// Whether two files hold the same bytes, read a little at a time (after the timed phases,
// and without raising the peak memory they measured).
bool sameFiles(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    for (;;) {
        const QByteArray x = first.read(1 << 16);
        if (x != second.read(1 << 16))
            return false;
        if (x.isEmpty())
            return true;
    }
}

// What the engine costs before the bundle runs: its context (with the host's globals), an
// empty script, and the bundle's text parsed as a syntax check, which runs none of it.
int runEngineFloor(const QString& bundle, Clock& clock)
{
    VetchScriptContext context(std::nullopt);
    clock.phase("context");
    (void)context.evaluate(QString());
    clock.phase("empty");
    QFile file(bundle.isEmpty() ? resourcePath(QStringLiteral("vetcheditor"), QStringLiteral("js")) : bundle);
    const QByteArray code = mapFile(file);
    JSCException* exception = nullptr;
    const JSCCheckSyntaxResult result = jsc_context_check_syntax(context.jsContext(), code.constData(), code.size(),
                                                                 JSC_CHECK_SYNTAX_MODE_SCRIPT, nullptr, 1, &exception);
    if (exception)
        g_object_unref(exception);
    if (result != JSC_CHECK_SYNTAX_RESULT_SUCCESS)
        fail(QStringLiteral("%1 does not parse").arg(file.fileName()));
    clock.phase("parsed");
    return 0;
}

int runEngine(const QString& mode, const QString& path, const QStringList& options, const QString& bundle, Clock& clock)
{
    std::unique_ptr<VetchScriptContext> context = newBenchContext(bundle);
    if (context->loadError())
        return 1;
    clock.phase("engine");
    const double emptyMB = statusMB("VmRSS:");

    std::shared_ptr<TagColumnsReading> columns;
    ScriptValue text = readScriptText(*context, path, columns);
    clock.phase("read");

    const Outline outline = Vetch::makeOutline(*context, QStringLiteral("org.quillet.text"));
    const ScriptResult loaded = outline.jsOutline().tryInvoke(QStringLiteral("replaceContentsWithSerialization"),
                                                              {text, context->object()});
    if (loaded.error)
        fail(loaded.error->toString());
    if (columns)
        columns->handTo(*context, outline);
    text = ScriptValue();
    clock.phase("parsed");

    int status = 0;
    if (mode == QLatin1String("query")) {
        const QString given = options.value(0);
        const ScriptValue query = context->string(given.isEmpty() || given.startsWith(QLatin1String("--")) ? QString::fromLatin1(defaultQuery) : given);
        const auto evaluate = [&](const Outline& on) {
            const ScriptValue items = on.jsOutline().invoke(QStringLiteral("evaluateItemPath"), {query});
            if (items.property(QStringLiteral("error")).isObject())
                fail(items.property(QStringLiteral("error")).property(QStringLiteral("message")).toString());
            return items.length();
        };
        if (options.contains(QStringLiteral("--warm"))) {
            if (!context->jsExport(QStringLiteral("ItemPath")).property(QStringLiteral("warmUp")).isFunction()) {
                std::printf("no ItemPath.warmUp\n");
                return 3;
            }
            Vetch::warmUpItemPaths(*context);
            clock.phase("warmed");
            // The application's idle turns after opening, each about 8 ms, back to back.
            if (context->jsExport(QStringLiteral("ItemPath")).property(QStringLiteral("readAhead")).isFunction()) {
                while (Vetch::readAheadItemPaths(*context, outline, 8)) {
                }
                clock.phase("read ahead");
            }
            QThread::msleep(300);
            clock.phase("idle");
        }
        const int first = evaluate(outline);
        clock.phase("query");
        const int again = evaluate(outline);
        clock.phase("query again");
        std::printf("selected    %9d\n", first);
        status = first == again ? 0 : 1;
        if (options.contains(QStringLiteral("--copy"))) {
            const Outline copy = Vetch::makeOutline(*context, QStringLiteral("org.quillet.text"));
            std::shared_ptr<TagColumnsReading> copyColumns;
            const ScriptResult read = copy.jsOutline().tryInvoke(QStringLiteral("replaceContentsWithSerialization"),
                                                                 {readScriptText(*context, path, copyColumns), context->object()});
            if (read.error)
                fail(read.error->toString());
            if (copyColumns)
                copyColumns->handTo(*context, copy);
            clock.phase("parsed copy");
            if (evaluate(copy) != first)
                status = 1;
            clock.phase("query copy");
        }
    } else if (mode == QLatin1String("save")) {
        const bool edit = options.contains(QStringLiteral("--edit"));
        if (edit) { // one line in the middle changes, as before most saves
            context->evaluate(QStringLiteral("(o) => { let item = o.root.firstChild; for (let i = 0; i < 3 && item.nextSibling; i++)"
                                             " item = item.nextSibling; item.setAttribute('data-saved', 'yes'); }"))
                .call({outline.jsOutline()});
            clock.phase("edited");
        }
        // serialize() answers one string; serializePieces() the same text in pieces.
        const bool pieces = options.contains(QStringLiteral("--pieces"));
        const QString method = pieces ? QStringLiteral("serializePieces") : QStringLiteral("serialize");
        if (!outline.jsOutline().property(method).isFunction()) {
            std::printf("no %s\n", qPrintable(method));
            return 3;
        }
        const ScriptResult written = outline.jsOutline().tryInvoke(method, {context->object()});
        if (written.error || !(pieces ? written.value.isArray() : written.value.isString()))
            fail(QStringLiteral("%1 failed").arg(method));
        clock.phase("serialized");
        const QString out = outputPath(options, path);
        writeScriptTexts(*context, pieces ? written.value.toArray() : QList<ScriptValue>{written.value}, out);
        clock.phase("written");
        if (!edit) {
            const bool same = sameFiles(out, path);
            std::printf("round trip  %9s\n", same ? "same" : "DIFFERS");
            status = same ? 0 : 1;
        }
    }
    std::printf("empty RSS   %9.1f MB\n", emptyMB);
    // The process ends at once after this; tearing the engine down is not part of the figures,
    // unless asked (the engine's sampling profiler writes its samples at teardown).
    if (qEnvironmentVariableIsSet("QUILLET_BENCH_TEARDOWN"))
        context.reset();
    else
        (void)context.release();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    Clock clock;
    clock.phase("main");
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString bundle;
    if (const qsizetype at = args.indexOf(QStringLiteral("--bundle")); at >= 0 && at + 1 < args.size()) {
        bundle = args.takeAt(at + 1);
        args.removeAt(at);
    }
    const QString mode = args.value(0);
    if (args.size() < 2 || !QStringList{"open", "query", "save", "floor", "engine"}.contains(mode)) {
        std::fprintf(stderr, "usage: quillet-bench-open open|query|save|floor|engine FILE [QUERY] [--edit] [--pieces] [--out OUT] [--bundle PATH]\n");
        return 2;
    }
    const QString path = args.value(1);
    const int status = mode == QLatin1String("floor")    ? runFloor(path, outputPath(args.mid(2), path), clock)
                       : mode == QLatin1String("engine") ? runEngineFloor(bundle, clock)
                                                         : runEngine(mode, path, args.mid(2), bundle, clock);
    std::printf("peak RSS    %9.1f MB\n", statusMB("VmHWM:"));
    std::fflush(stdout);
    // The document is done with: skip tearing the engine down, as a benchmark of opening.
    std::_Exit(status);
}
