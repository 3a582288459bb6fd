// The script context: the real bundle's exports, load errors, script exceptions and the
// programming errors that stop the program.
#include "scripttest.h"

#include "vetch/enginepages.h"
#include "vetch/resources.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QFile>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <sys/mman.h>

namespace {

QString writeScript(const QTemporaryDir& dir, const QString& name, const QByteArray& code)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(code);
    return path;
}

// The mappings of /proc/self/smaps of at least `from` bytes whose flags hold "hg" (advised to
// take transparent huge pages).
[[maybe_unused]] int hugePageMappings(qint64 from)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    qint64 size = 0;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        // A mapping's first line starts with its range ("start-end"), a field's with its name.
        const QList<QByteArray> range = line.split(' ').first().split('-');
        bool isStart = false;
        bool isEnd = false;
        const qint64 start = range.size() == 2 ? range[0].toLongLong(&isStart, 16) : 0;
        const qint64 end = range.size() == 2 ? range[1].toLongLong(&isEnd, 16) : 0;
        if (isStart && isEnd) {
            size = end - start;
        } else if (line.startsWith("VmFlags:") && size >= from && line.split(' ').contains("hg")) {
            ++count;
        }
    }
    return count;
}

} // namespace

TEST_F(ScriptTest, ExportsAreReadByName)
{
    ASSERT_FALSE(context->exports().isEmpty());
    const ScriptValue vetch = context->jsExport(QStringLiteral("Vetch"));
    EXPECT_TRUE(vetch.isObject());
    // Each read answers the same script object.
    EXPECT_TRUE(vetch.strictEquals(context->jsExport(QStringLiteral("Vetch"))));
}

using ScriptDeathTest = ScriptTest;

TEST_F(ScriptDeathTest, MissingExportStopsNamingIt)
{
    EXPECT_DEATH(context->jsExport(QStringLiteral("NoSuchExport")), "export \"NoSuchExport\"");
}

TEST(ScriptContextDeathTest, ContextWithoutExportsStopsAtFirstExport)
{
    VetchScriptContext empty(std::nullopt);
    EXPECT_FALSE(empty.loadError());
    EXPECT_TRUE(empty.exports().isEmpty());
    EXPECT_DEATH(empty.jsExport(QStringLiteral("OutlineEditor")), "no exports.*\"OutlineEditor\"");
}

TEST(ScriptContextDeathTest, SharedContextIsSetOnce)
{
    EXPECT_DEATH(VetchOutline::sharedContext(), "read before");
    EXPECT_DEATH(
        {
            VetchOutline::setSharedContext(new VetchScriptContext(std::nullopt));
            VetchOutline::setSharedContext(new VetchScriptContext(std::nullopt));
        },
        "called twice");
}

TEST(ScriptContextLoad, LoadErrorsNameThePathAndTheError)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.js"));
    const QString throwing = writeScript(dir, QStringLiteral("throwing.js"), "var vetcheditor = {};\n\nthrow new Error('broken bundle');\n");
    const QString badSyntax = writeScript(dir, QStringLiteral("syntax.js"), "var vetcheditor = {\n");
    const struct {
        QString path;
        QString expected;
        int line;
    } cases[] = {
        {missing, QStringLiteral("does not exist"), 0},
        {throwing, QStringLiteral("Error: broken bundle"), 3},
        {badSyntax, QStringLiteral("SyntaxError"), 2},
        {QString(), QStringLiteral("no path"), 0},
    };
    for (const auto& c : cases) {
        VetchScriptContext context(c.path);
        const auto error = context.loadError();
        ASSERT_TRUE(error) << c.path;
        EXPECT_TRUE(error->message.contains(c.path)) << error->message;
        EXPECT_TRUE(error->message.contains(c.expected)) << error->message;
        EXPECT_EQ(error->line, c.line) << error->message;
        // The context itself is still there: the application decides to stop.
        EXPECT_EQ(context.evaluate(QStringLiteral("6 * 7")).toInt(), 42);
    }
}

TEST_F(ScriptTest, EvaluateReportsExceptionWithItsLine)
{
    ExpectScriptError guard(QRegularExpression(QStringLiteral("^TypeError")));
    const ScriptValue answer = context->evaluate(QStringLiteral("let a = 1;\nlet b = 2;\nnull.member;\n"),
                                                 QStringLiteral("snippet.js"), 10);
    EXPECT_TRUE(answer.isUndefined());
    const QList<ScriptError>& reported = guard.reports();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].message.startsWith(QStringLiteral("TypeError"))) << reported[0].message;
    EXPECT_EQ(reported[0].line, 12);
    EXPECT_EQ(reported[0].sourceUri, QStringLiteral("snippet.js"));
    EXPECT_TRUE(reported[0].toString().contains(QStringLiteral("snippet.js:12:"))) << reported[0].toString();
    // The context goes on working after the exception.
    EXPECT_EQ(eval(QStringLiteral("1 + 1")).toInt(), 2);
}

TEST_F(ScriptTest, InvokeReportsExceptionThrownInsideTheMethod)
{
    const ScriptValue object = eval(QStringLiteral("({\n"
                                                   "  ok() { return 'fine'; },\n"
                                                   "  fail(reason) {\n"
                                                   "    throw new RangeError('cannot: ' + reason);\n"
                                                   "  },\n"
                                                   "})"));
    {
        ExpectScriptError guard(QRegularExpression(QStringLiteral("cannot: why")));
        EXPECT_TRUE(object.invoke(QStringLiteral("fail"), {context->string(QStringLiteral("why"))}).isUndefined());
        const QList<ScriptError>& reported = guard.reports();
        ASSERT_EQ(reported.size(), 1);
        EXPECT_EQ(reported[0].message, QStringLiteral("RangeError: cannot: why"));
        EXPECT_EQ(reported[0].line, 4);
        EXPECT_TRUE(reported[0].stack.contains(QStringLiteral("fail"))) << reported[0].stack;
    }

    // The try form hands the error over instead of reporting it.
    const ScriptResult result = object.tryInvoke(QStringLiteral("fail"), {context->string(QStringLiteral("x"))});
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error->line, 4);
    EXPECT_TRUE(result.value.isUndefined());
    EXPECT_EQ(object.invoke(QStringLiteral("ok")).toString(), QStringLiteral("fine"));
}

TEST_F(ScriptTest, FailedCallsAreReportedNeverSwallowed)
{
    const ScriptValue object = eval(QStringLiteral("({ count: 1 })"));
    const struct {
        const char* what;
        std::function<ScriptResult()> run;
        QString expected;
    } cases[] = {
        {"missing method", [&] { return object.tryInvoke(QStringLiteral("nothing")); }, QStringLiteral("\"nothing\"")},
        {"method of undefined", [&] { return context->undefined().tryInvoke(QStringLiteral("x")); }, QStringLiteral("undefined")},
        {"method of empty", [&] { return ScriptValue().tryInvoke(QStringLiteral("x")); }, QStringLiteral("empty")},
        {"call of an object", [&] { return object.tryCall(); }, QStringLiteral("not a function")},
        {"construct of a number", [&] { return context->number(3).tryConstruct(); }, QStringLiteral("not a constructor")},
        {"thrown text", [&] { return context->tryEvaluate(QStringLiteral("throw 'plain text'")); }, QStringLiteral("plain text")},
        {"syntax", [&] { return context->tryEvaluate(QStringLiteral("let = ;")); }, QStringLiteral("SyntaxError")},
    };
    for (const auto& c : cases) {
        const ScriptResult result = c.run();
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_TRUE(result.error->message.contains(c.expected)) << c.what << ": " << result.error->message;
    }
    // The plain forms report the same failures to the handler.
    ExpectScriptError guard(QRegularExpression(QStringLiteral("\"nothing\"|not a function")));
    object.invoke(QStringLiteral("nothing"));
    object.call();
    EXPECT_EQ(guard.reports().size(), 2);
}

TEST_F(ScriptTest, ContextsWithoutAHandlerReportToTheProcessAndSignal)
{
    VetchScriptContext plain(std::nullopt);
    int signalled = 0;
    QObject::connect(&plain, &VetchScriptContext::scriptErrorReported, [&](const ScriptError&) { ++signalled; });
    ExpectScriptError reported(QRegularExpression(QStringLiteral("undefinedName")));
    plain.evaluate(QStringLiteral("\nundefinedName + 1"), QStringLiteral("stray.js"));
    ASSERT_EQ(reported.reports().size(), 1);
    EXPECT_EQ(reported.reports()[0].toString(), QStringLiteral("ReferenceError: Can't find variable: undefinedName (stray.js:2:14)"));
    EXPECT_EQ(signalled, 1);

    // Without a process handler a report is printed: one line, then the stack indented.
    testing::internal::CaptureStderr();
    VetchScriptContext::printError(ScriptError{QStringLiteral("Error: lost"), 3, 1, QStringLiteral("a.js"),
                                               QStringLiteral("inner@a.js:3:1\nouter@a.js:9:2")});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "script error: Error: lost (a.js:3:1)\n    inner@a.js:3:1\n    outer@a.js:9:2\n");
}

TEST(Resources, ResourcePathLooksInTheOverrideFolderFirst)
{
    EXPECT_TRUE(resourcePath(QStringLiteral("vetcheditor"), QStringLiteral("js")).endsWith(QStringLiteral("/vetcheditor.js")));
    EXPECT_TRUE(resourcePath(QStringLiteral("no-such-resource"), QStringLiteral("js")).isEmpty());

    QTemporaryDir dir;
    writeScript(dir, QStringLiteral("vetcheditor.js"), "var vetcheditor = {};");
    qputenv("QUILLET_RESOURCE_DIR", dir.path().toUtf8());
    EXPECT_EQ(resourcePath(QStringLiteral("vetcheditor"), QStringLiteral("js")), dir.filePath(QStringLiteral("vetcheditor.js")));
    qunsetenv("QUILLET_RESOURCE_DIR");
}

TEST_F(ScriptTest, Utf8ReadInPiecesDecodesCharactersCutAtAPieceEnd)
{
    // Characters of one to four bytes, a byte-order mark and a NUL, cut at every place by
    // pieces of four bytes and up.
    static const char utf8[] = "\xef\xbb\xbf" "a\xc3\xa9" "b\xe2\x82\xac" "c\xf0\x9f\x98\x80" "d\0e\xe6\x97\xa5\xf0\x9f\x9a\x80";
    QByteArray bytes(utf8, sizeof utf8 - 1);
    const QString expected = QChar(0xfeff) + QString::fromUtf8(bytes.mid(3)); // fromUtf8 drops the mark
    for (qsizetype piece = 4; piece <= bytes.size() + 1; ++piece) {
        SCOPED_TRACE(piece);
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        QString error;
        const ScriptValue text = context->stringFromUtf8(device, &error, piece);
        EXPECT_EQ(text.toString(), expected) << error.toStdString();
    }
}

TEST_F(ScriptTest, ALargeTextOutlivesThePagesItWasDecodedIntoOrKeepsThemForGood)
{
    // From a megabyte on a text is decoded into pages. The first such text of the process
    // stays in them for good; every later one is copied into the engine, and its pages are
    // unmapped at once: a string still reading them would crash here. Read whole, and in
    // pieces that cut characters, from a device that tells its size and from one that does
    // not. Texts of ASCII alone, and ASCII for more than a megabyte before the first other
    // character, take the engine's own strings for their ASCII part.
    const QByteArray line = QByteArrayLiteral("- caf\xc3\xa9 \xf0\x9f\x98\x80 @due(2026-12-20)\n");
    const QByteArray plain = QByteArrayLiteral("- plain ASCII @due(2026-12-20)\n");
    QByteArray bytes = QByteArrayLiteral("\xef\xbb\xbf");
    QByteArray ascii;
    while (bytes.size() < (3 << 20)) {
        bytes += line;
        ascii += plain;
    }
    const QByteArray mixed = ascii + bytes.mid(3);
    // The kept text outlives the context that read it. A slice of it made a property name
    // there is the same name in another context, which reads it after the first has gone. Its
    // ASCII start goes into the pages too.
    if (!VetchScriptContext::hasKeptText()) {
        auto reader = std::make_unique<VetchScriptContext>(std::nullopt);
        QByteArray copy = mixed;
        QBuffer device(&copy);
        device.open(QIODevice::ReadOnly);
        QString error;
        ScriptValue text = reader->stringFromUtf8(device, &error);
        ASSERT_TRUE(text.isString()) << error.toStdString();
        EXPECT_TRUE(VetchScriptContext::hasKeptText());
        EXPECT_EQ(text.toString(), QString::fromUtf8(mixed));
        const QString name = reader->evaluate(QStringLiteral("(t) => { const name = t.slice(1000, 1100);"
                                                             " globalThis.named = { [name]: 1 }; return name; }"))
                                 .call({text})
                                 .toString();
        text = {};
        context->evaluate(QStringLiteral("(name) => { globalThis.alsoNamed = { [name]: 2 }; }")).call({context->string(name)});
        reader.reset();
        context->collectGarbage();
        EXPECT_EQ(context->evaluate(QStringLiteral("Object.keys(alsoNamed)[0]")).toString(), name);
        EXPECT_EQ(name, QString::fromUtf8(mixed).mid(1000, 100));
    }
    for (const QByteArray& whole : {bytes, ascii, mixed}) {
        const QString expected = whole.startsWith("\xef\xbb\xbf") ? QChar(0xfeff) + QString::fromUtf8(whole.mid(3)) : QString::fromUtf8(whole);
        for (const qsizetype piece : {qsizetype(0), qsizetype(100003)}) {
            SCOPED_TRACE(std::to_string(whole.size()) + " bytes in pieces of " + std::to_string(piece));
            QByteArray copy = whole;
            QBuffer device(&copy);
            device.open(QIODevice::ReadOnly);
            QString error;
            const ScriptValue text = context->stringFromUtf8(device, &error, piece);
            ASSERT_TRUE(text.isString()) << error.toStdString();
            context->collectGarbage();
            EXPECT_EQ(text.toString(), expected);
            EXPECT_EQ(context->evaluate(QStringLiteral("(t) => t.split('\\n').length")).call({text}).toInt(), whole.count('\n') + 1);
        }
    }
    // A stream's size is not known before its end: the pages grow as it is read.
    struct Stream : QIODevice {
        QByteArray bytes;
        qsizetype at = 0;
        bool isSequential() const override { return true; }
        qint64 readData(char* data, qint64 most) override
        {
            const qint64 n = std::min<qint64>(most, bytes.size() - at);
            std::memcpy(data, bytes.constData() + at, size_t(n));
            at += qsizetype(n);
            return n;
        }
        qint64 writeData(const char*, qint64) override { return -1; }
    } stream;
    stream.bytes = mixed;
    stream.open(QIODevice::ReadOnly);
    QString error;
    const ScriptValue piped = context->stringFromUtf8(stream, &error);
    ASSERT_TRUE(piped.isString()) << error.toStdString();
    EXPECT_EQ(piped.toString(), QString::fromUtf8(mixed));
}

TEST_F(ScriptTest, TheEnginesAllocatorKeepsFreedMemoryLongerThanAPauseBetweenKeystrokes)
{
    // With a context made, the scavenger's age limit (nanoseconds) is minutes, not its 0.3 s:
    // an engine update that renames the setting shows here instead of as slower typing.
    const auto* maxAge = static_cast<const std::uint64_t*>(dlsym(RTLD_DEFAULT, "pas_scavenger_max_epoch_delta"));
    ASSERT_NE(maxAge, nullptr);
    EXPECT_EQ(*maxAge, 300000000000u);
}

TEST_F(ScriptTest, ALargeDocumentsTextGivesTheEnginesHeapHugePages)
{
    if (!QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
        GTEST_SKIP() << "this system has no transparent huge pages";
    if (qEnvironmentVariable("QUILLET_HUGE_PAGES") == QStringLiteral("0"))
        GTEST_SKIP() << "QUILLET_HUGE_PAGES=0 keeps the small pages";
    QByteArray bytes;
    while (bytes.size() < (5 << 20))
        bytes += "- a task of a large document @due(2026-12-20)\n";
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QString error;
    ASSERT_TRUE(context->stringFromUtf8(device, &error).isString()) << error.toStdString();
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_FALSE(enginepages::usesHugePages()); // the sanitizer's own mmap stays in place
#else
    ASSERT_TRUE(enginepages::usesHugePages());
    // The engine's reservations (gigabytes of address space) are advised, not only a buffer of
    // ours: a change in how the engine maps its heap shows here.
    EXPECT_GT(hugePageMappings(qint64(1) << 30), 0);
    // What goes through the stand-in for mmap comes back as the system gave it.
    errno = 0;
    EXPECT_EQ(mmap(nullptr, 0, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0), MAP_FAILED);
    EXPECT_EQ(errno, EINVAL);
    void* mapped = mmap(nullptr, std::size_t(4) << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    static_cast<char*>(mapped)[(std::size_t(4) << 20) - 1] = 1;
    EXPECT_EQ(munmap(mapped, std::size_t(4) << 20), 0);
#endif
}

TEST_F(ScriptTest, Utf8WrittenInPiecesNeverCutsASurrogatePair)
{
    // Every piece length from 2 up meets the pairs of the emoji at every place.
    static const char utf8[] = "\xef\xbb\xbf" "a\xc3\xa9" "\xf0\x9f\x98\x80\xf0\x9f\x98\x80" "b\xe2\x82\xac" "\xf0\x9f\x9a\x80" "\n";
    const QByteArray bytes(utf8, sizeof utf8 - 1);
    const ScriptValue text = context->stringFromUtf8(QByteArrayView(bytes));
    for (int piece = 2; piece <= 12; ++piece) {
        SCOPED_TRACE(piece);
        QByteArray written;
        QBuffer device(&written);
        device.open(QIODevice::WriteOnly);
        QString error;
        ASSERT_TRUE(context->writeUtf8(text, device, &error, piece)) << error.toStdString();
        EXPECT_EQ(written, bytes);
    }
    // A device that takes nothing, and a value that is no string, fail with a reason.
    QByteArray none;
    QBuffer closed(&none);
    QString error;
    EXPECT_FALSE(context->writeUtf8(text, closed, &error));
    EXPECT_FALSE(error.isEmpty());
    QBuffer open(&none);
    open.open(QIODevice::WriteOnly);
    EXPECT_FALSE(context->writeUtf8(context->number(1), open, &error));
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(ScriptTest, ALongTextCrossesToQStringCodeUnitForCodeUnit)
{
    // Longer than what goes through UTF-8, built as the editor builds its texts (a joined
    // rope), with pairs, a NUL and a byte-order mark; a short one takes the other path.
    const ScriptValue make = context->evaluate(QStringLiteral(
        "(n) => { let t = '\\ufeff'; for (let i = 0; i < n; i++) t += 'line ' + i + ' \\u00e9\\u{1F600}\\u0000\\n'; return t; }"));
    for (const int lines : {3, 5000}) {
        SCOPED_TRACE(lines);
        const ScriptValue text = make.call({context->number(lines)});
        QString expected = QChar(0xfeff);
        for (int i = 0; i < lines; ++i)
            expected += QStringLiteral("line %1 \u00e9").arg(i) + QString::fromUcs4(U"\U0001F600", 1) + QChar(0) + QLatin1Char('\n');
        EXPECT_EQ(context->toQString(text), expected);
    }
    // Characters the engine keeps a byte wide, and a lone surrogate.
    const QString latin = QStringLiteral("caf\u00e9 ").repeated(5000);
    EXPECT_EQ(context->toQString(context->string(latin)), latin);
    const ScriptValue lone = context->evaluate(QStringLiteral("'\\ud800x'.repeat(10000)"));
    EXPECT_EQ(context->toQString(lone), (QChar(0xd800) + QLatin1Char('x')).repeated(10000));
    EXPECT_EQ(context->toQString(context->number(7)), QStringLiteral("7"));
}

TEST_F(ScriptTest, CodeUnitsReadInPlaceOutliveTheScriptsLastReference)
{
    // A rope of a byte-wide part and a two-byte part, and a lone surrogate, held only by the
    // script until it lets go; the units read in place stay readable after a collection.
    const ScriptValue make = context->evaluate(QStringLiteral(
        "() => { globalThis.held = 'caf\\u00e9 '.repeat(3000) + '\\ud800\\u{1F600}'.repeat(2000); return held; }"));
    const QString expected = QStringLiteral("caf\u00e9 ").repeated(3000)
        + (QChar(0xd800) + QString::fromUcs4(U"\U0001F600", 1)).repeated(2000);
    std::optional<ScriptCodeUnits> units = context->codeUnitsOf(make.call({}));
    ASSERT_TRUE(units.has_value());
    context->evaluate(QStringLiteral("globalThis.held = undefined"));
    context->collectGarbage();
    EXPECT_EQ(units->view(), expected);
    ScriptCodeUnits moved = std::move(*units);
    units.reset();
    EXPECT_EQ(moved.view(), expected);
    EXPECT_FALSE(context->codeUnitsOf(context->number(7)).has_value());
    EXPECT_TRUE(context->codeUnitsOf(context->string(QString()))->view().isEmpty());
}

TEST_F(ScriptTest, Utf8ReadInPiecesNamesTheFirstBadByteOfTheWhole)
{
    const struct {
        QByteArray bytes;
        int offset;
    } cases[] = {
        {"abcdefghij\x80", 10},          // a continuation byte alone, in a later piece
        {"abcdef\xc3(xyz", 6},           // a lead byte cut off by the next piece's ASCII
        {"abcdefgh\xe2\x82", 8},         // the text ends inside a character
        {"abcde\xf0\x9f\x98", 5},
        {"abcdefg\xed\xa0\x80z", 7},     // a surrogate
    };
    for (const auto& c : cases) {
        for (qsizetype piece : {4, 5, 7, 64}) {
            SCOPED_TRACE(c.bytes.toHex().toStdString() + " in pieces of " + std::to_string(piece));
            QByteArray bytes = c.bytes;
            QBuffer device(&bytes);
            device.open(QIODevice::ReadOnly);
            QString error;
            EXPECT_TRUE(context->stringFromUtf8(device, &error, piece).isEmpty());
            EXPECT_TRUE(error.contains(QStringLiteral("not UTF-8 (at byte %1)").arg(c.offset))) << error.toStdString();
        }
    }
}
