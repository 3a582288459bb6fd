// The outline engine framework's host: one JavaScriptCore context (GLib API) that runs the
// editor script, and the few conventions every caller of vetch/ relies on.
//
// Three parts. The engine (this file): the context's life cycle, evaluation, the host globals
// (console, setTimeout and clearTimeout, in hostglobals.cpp) and error reporting. The values
// (scriptvalue.cpp, with the one converter in scriptconverter.cpp): a ScriptValue owns one
// reference to a JSCValue and makes every read, call and conversion the host needs. The
// exported objects (exportedobject.cpp): native objects that scripts call, described by a
// table of selectors, one script wrapper per object and context. On top of these, and in their
// own library (vetch/outline/), the handles on the editor script's outline model make typed
// calls under the script's member names, so that no caller spells them itself; nothing here
// knows them.
//
// Ownership. A JSCValue is reference counted, and only ScriptValue takes and drops those
// references: no other code calls g_object_ref or g_object_unref on a value. A held value keeps
// its JSCContext alive, and with it every object the script can reach from it, so the host
// keeps as few long-lived values as it can; script callbacks stay in script where possible.
// The context is owned by this object; values that outlive it still work as far as the engine
// goes, but no longer find a host (ScriptValue::context() answers nullptr). Exported objects
// hold their wrappers weakly; each wrapper holds a small shared handle to its native object,
// which the native object clears when it is destroyed, so a script that kept the wrapper gets
// a catchable Error instead of a call into freed memory. (The context keeps each exported
// class's prototype from its registration on: the engine holds it only weakly while no instance
// is alive, and a collection then leaves the class pointing at a freed prototype.)
//
// Errors. JavaScriptCore leaves an exception pending in the context after any API call that
// ran script and threw. Every call made through ScriptValue or this class takes it at once and
// turns it into a ScriptError (message, line, column, source, backtrace). The plain forms
// (evaluate, invoke, call, construct, property reads) report it through the error handler and
// answer undefined; the try forms hand it to the caller. Nothing is swallowed and nothing
// crashes. A script's console.error (and console.warn) is a report too, with the script's stack,
// and so is every failure the host catches while it runs script code: one route, which the
// test mains turn into a failing test unless the test expects the report. The other way, native code called by a script fails the call by throwing a
// ScriptException; the trampoline catches it (and any other C++ exception) and throws the
// matching JavaScript error, so no C++ exception reaches the engine or the Qt event loop.
// Programming errors that the application cannot go on after (a required export missing, the
// shared context set twice) stop the program with qFatal, naming what was missing.
//
// Threads. Everything runs on the main thread, synchronously: script calls, native calls
// from scripts (which may re-enter the script), and timers, which fire from the Qt event loop.
#include "vetch/vetchscriptcontext.h"

#include "vetch/enginememory.h"
#include "vetch/enginepages.h"
#include "vetch/enginestring.h"
#include "vetch/hostglobals.h"
#include "vetch/idlecollection.h"
#include "vetch/jscglue.h"
#include "vetch/pagebuffer.h"
#include "vetch/scriptconverter.h"
#include "vetch/utf8text.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringDecoder>
#include <QThread>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

// Exported by JavaScriptCore but not declared in its GLib headers: a full, synchronous
// collection (the one WebKit's own GLib tests use).
void jscContextGarbageCollect(JSCContext* context, bool sanitizeStack);

namespace {

const char* const hostKey = "vetch-host-context";

} // namespace

VetchScriptContext::VetchScriptContext(const std::optional<QString>& scriptPath)
    : m_context(jsc_context_new())
    , m_scriptPath(scriptPath)
{
    Q_ASSERT_X(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread(),
               "VetchScriptContext", "script contexts live on the main thread");
    static const bool tuned = [] {
        // Longer than a person's pauses while at work: the collection that runs in a pause
        // (idlecollection.h) frees at once what a command's lines held, for the next to reuse.
        // The allocator takes pages it gave back before those freed since: with a limit of
        // seconds, once a session had freed memory that long ago, each command over a large
        // outline faulted in again most of what it took.
        enginememory::keepFreedMemoryFor(std::chrono::minutes(5));
        return true;
    }();
    Q_UNUSED(tuned);
    g_object_set_data(G_OBJECT(m_context), hostKey, this);

    const ScriptValue global = globalObject();
    m_dateConstructor = global.property(QStringLiteral("Date"));
    for (const char* name : {"Error", "TypeError", "RangeError", "ReferenceError"})
        m_errorConstructors.append(global.property(QString::fromLatin1(name)));
    m_rethrow = evaluate(QStringLiteral("(error) => { throw error; }"), QStringLiteral("vetch:host"));
    m_plainCall = evaluate(QStringLiteral("(f, ...args) => f(...args)"), QStringLiteral("vetch:host"));
    m_callerStack = evaluate(QStringLiteral("() => new Error().stack"), QStringLiteral("vetch:host"));
    m_hostGlobals = std::make_unique<HostGlobals>(*this);
    m_idleCollection = std::make_unique<IdleCollection>([this] { collectGarbage(); });

    if (scriptPath)
        load(*scriptPath);
}

VetchScriptContext::~VetchScriptContext()
{
    // Values still held elsewhere keep the JSCContext alive; they must not find this host.
    m_idleCollection.reset();
    m_hostGlobals.reset();
    m_exportedClasses.clear();
    m_dateConstructor = {};
    m_errorConstructors.clear();
    m_rethrow = {};
    m_plainCall = {};
    m_callerStack = {};
    m_utf8Slice = {};
    m_ownCopy = {};
    g_object_set_data(G_OBJECT(m_context), hostKey, nullptr);
    g_object_unref(m_context);
}

void VetchScriptContext::load(const QString& path)
{
    const auto fail = [&](const QString& reason) {
        m_loadError = ScriptError{QStringLiteral("cannot load the script \"%1\": %2").arg(path, reason)};
        m_loadError->sourceUri = path;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no path was given"));
    QFile file(path);
    if (!QFileInfo::exists(path))
        return fail(QStringLiteral("the file does not exist"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // The file's UTF-8 goes to the engine as it is: the bundle is a megabyte, not worth a
    // round trip through UTF-16 at every start.
    const QByteArray code = file.readAll();
    ScriptResult result = tryEvaluateUtf8(code, path.toUtf8());
    if (result.error) {
        ScriptError error = *result.error;
        error.message = QStringLiteral("cannot load the script \"%1\": %2").arg(path, error.message);
        if (error.sourceUri.isEmpty())
            error.sourceUri = path;
        m_loadError = error;
    }
}

ScriptValue VetchScriptContext::exports() const
{
    ScriptValue exported = globalObject().property(QStringLiteral("vetcheditor"));
    return exported.isAbsent() ? ScriptValue() : exported;
}

ScriptValue VetchScriptContext::jsExport(const QString& name) const
{
    const ScriptValue exported = exports();
    if (exported.isEmpty())
        qFatal("The editor script defines no exports (reading export \"%s\")", qPrintable(name));
    ScriptValue member = exported.property(name);
    if (member.isAbsent())
        qFatal("The editor script has no export \"%s\"", qPrintable(name));
    return member;
}

ScriptResult VetchScriptContext::tryEvaluate(const QString& code, const QString& uri, int line)
{
    return tryEvaluateUtf8(code.toUtf8(), uri.toUtf8(), line);
}

ScriptResult VetchScriptContext::tryEvaluateUtf8(const QByteArray& utf8, const QByteArray& uriUtf8, int line)
{
    JSCValue* answer = jsc_context_evaluate_with_source_uri(m_context, utf8.constData(), utf8.size(),
                                                            uriUtf8.isEmpty() ? nullptr : uriUtf8.constData(),
                                                            guint(std::max(line, 1)));
    ScriptResult result{ScriptValue::adopt(answer), jscglue::takeException(m_context)};
    if (result.error)
        result.value = undefined();
    return result;
}

ScriptValue VetchScriptContext::evaluate(const QString& code, const QString& uri, int line)
{
    ScriptResult result = tryEvaluate(code, uri, line);
    if (result.error)
        reportError(*result.error);
    return result.value;
}

ScriptValue VetchScriptContext::globalObject() const
{
    return ScriptValue::adopt(jsc_context_get_global_object(m_context));
}

ScriptValue VetchScriptContext::undefined() { return ScriptValue::adopt(jsc_value_new_undefined(m_context)); }
ScriptValue VetchScriptContext::null() { return ScriptValue::adopt(jsc_value_new_null(m_context)); }
ScriptValue VetchScriptContext::string(const QString& text) { return ScriptValue::adopt(jscglue::newString(m_context, text)); }
ScriptValue VetchScriptContext::stringFromUtf8(QByteArrayView utf8)
{
    // The engine decodes strictly and answers an empty string for bytes that are not UTF-8.
    GBytes* bytes = g_bytes_new_static(utf8.data(), gsize(utf8.size()));
    ScriptValue text = ScriptValue::adopt(jsc_value_new_string_from_bytes(m_context, bytes));
    g_bytes_unref(bytes);
    if (!utf8.isEmpty() && text.length() == 0)
        return {};
    return text;
}

namespace {

// How much of bytes read so far to decode now: all, but for a character cut at the end (a
// lead byte among the last three, and what follows it, wait for the next piece).
qsizetype wholeCharacters(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, size); ++back) {
        const auto byte = uchar(bytes[size - back]);
        if ((byte & 0xc0) != 0x80)
            return byte >= 0xc0 ? size - back : size;
    }
    return size;
}

// Below this size a text is decoded by the engine in one call. From it on, it is decoded here
// into pages of its own, which the engine copies once: its own decode makes two copies of two
// bytes a character, each a page fault every 2k characters on fresh memory. ASCII is the
// exception: the engine keeps it a byte a character, at one copy.
constexpr qint64 largeText = 1 << 20;
// The first large text of the process that is decoded into pages stays in them (all of it, an ASCII
// start included): the engine reads it where it was decoded, and the pages are never given back.
// That spares the copy, which at 100k items is most of the time of reading the document (thousands
// of page faults on fresh memory), and which at its peak doubles the memory a large document takes.
// The pages cannot be given back once the engine has the string: any string made from it (a slice,
// or a property name, which every context on the thread shares) may read them until the process
// ends. So only one text is kept, the one a person opens first; every later one is copied, and its
// pages go at once.
bool textKept = false;

// From a text this large on (about 50k items), the engine's heap takes huge pages
// (enginepages.h): the 20 MB or so that costs is then under a sixth of what the process holds.
constexpr qint64 hugePagesText = 4 << 20;

// After pieces of a text this large are joined, the engine collects them and gives back their
// memory at once: otherwise they add to the next peaks (the first query, an edited save).
constexpr qint64 collectedText = 16 << 20;

// (holder, pieces) => one flat string of the pieces and then holder.text, made in the engine's
// own memory: joined, or with no pieces a rope of the text's two halves made flat by reading
// it. holder.text is dropped first, so that once this returns no live value reads the units it
// was made over.
const char* const ownCopyCode =
    "(holder, pieces) => { const text = holder.text; holder.text = undefined; let copy;"
    " if (pieces.length > 0) { pieces.push(text); copy = pieces.join(''); pieces.length = 0; }"
    " else { const half = text.length >> 1; copy = text.slice(0, half) + text.slice(half); }"
    " copy.charCodeAt(0); return copy; }";

} // namespace

ScriptValue VetchScriptContext::stringFromUtf8(QIODevice& device, QString* error, qsizetype pieceSize)
{
    const qint64 first = device.isSequential() ? -1 : device.pos();
    const qint64 left = first < 0 ? -1 : device.size() - first;
    // A small text is read whole, in one piece the engine decodes (the byte more finds the end).
    const bool whole = pieceSize <= 0 && left >= 0 && left < largeText;
    if (pieceSize <= 0)
        pieceSize = whole ? qsizetype(left) + 1 : 1 << 20;
    const auto cannotHold = [error](qint64 bytes) {
        *error = QStringLiteral("the script engine could not hold the text (%1 bytes)").arg(bytes);
        return ScriptValue();
    };
    if (left >= hugePagesText)
        enginepages::useHugePages();
    // Read a piece at a time, each cut after its last whole character and checked. While all
    // of it is ASCII (or it is a small text read whole), the pieces are decoded by the engine
    // into its own strings; from the first other byte on, the rest is decoded into the pages.
    // A leading byte-order mark stays.
    QList<ScriptValue> enginePieces;
    PageBuffer units;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    std::size_t written = 0;
    QByteArray buffer(std::max<qsizetype>(pieceSize, 4), Qt::Uninitialized);
    // A text that will stay in its pages (see textKept) goes there from its start: its bytes
    // are looked through first for one that is not ASCII, rather than its ASCII start made the
    // engine's strings and then joined to the pages in a copy.
    bool ascii = true;
    if (!textKept && left >= largeText) {
        for (qint64 got; ascii && (got = device.read(buffer.data(), buffer.size())) > 0;)
            ascii = isAscii(QByteArrayView(buffer.constData(), got));
        if (!device.seek(first)) {
            *error = QStringLiteral("could not be read: %1").arg(device.errorString());
            return {};
        }
        if (!ascii && !units.reserve(std::size_t(left) + 8))
            return cannotHold(left);
    }
    qint64 decoded = 0; // bytes before the buffer's first
    qsizetype held = 0;
    for (bool end = false; !end;) {
        while (held < buffer.size()) {
            const qint64 got = device.read(buffer.data() + held, buffer.size() - held);
            if (got < 0) {
                *error = QStringLiteral("could not be read: %1").arg(device.errorString());
                return {};
            }
            if (got == 0) {
                end = true;
                break;
            }
            held += qsizetype(got);
        }
        const QByteArrayView bytes(buffer.constData(), held);
        const qsizetype take = end ? held : wholeCharacters(bytes);
        if (take > 0) {
            const QByteArrayView piece = bytes.first(take);
            if (const qsizetype offset = invalidUtf8Offset(piece); offset >= 0) {
                *error = QStringLiteral("the text is not UTF-8 (at byte %1)").arg(decoded + offset);
                return {};
            }
            if (ascii && (isAscii(piece) || (whole && end && decoded == 0))) {
                ScriptValue text = stringFromUtf8(piece);
                if (text.isEmpty())
                    return cannotHold(decoded + take);
                enginePieces.append(std::move(text));
            } else {
                if (ascii && left > decoded && !units.reserve(std::size_t(left - decoded) + 8))
                    return cannotHold(left);
                ascii = false;
                if (!units.reserve(written + std::size_t(decoder.requiredSpace(take))))
                    return cannotHold(decoded + take);
                auto* start = reinterpret_cast<QChar*>(units.data());
                written = std::size_t(decoder.appendToBuffer(start + written, piece) - start);
            }
        }
        std::memmove(buffer.data(), buffer.constData() + take, size_t(held - take));
        held -= take;
        decoded += take;
    }
    if (decoded >= hugePagesText)
        enginepages::useHugePages(); // a text read from a pipe
    ScriptValue text;
    if (written == 0 && enginePieces.size() <= 1) {
        text = enginePieces.isEmpty() ? string(QString()) : enginePieces.takeFirst();
    } else if (written == 0) {
        const ScriptValue join = evaluate(QStringLiteral("(pieces) => pieces.join('')"), QStringLiteral("vetch:host"));
        text = join.call({array(enginePieces)});
    } else if (written > std::size_t(std::numeric_limits<std::int32_t>::max())) {
        return cannotHold(decoded); // longer than any script string
    } else if (enginePieces.isEmpty() && !textKept && decoded >= largeText) {
        const ScriptValue holder = ScriptValue::adopt(enginestring::holderOfCodeUnits(m_context, units.data(), written));
        text = holder.property(QStringLiteral("text"));
        if (text.isString()) {
            units.keepForever(written);
            textKept = true;
        }
    } else {
        if (m_ownCopy.isEmpty())
            m_ownCopy = evaluate(QString::fromLatin1(ownCopyCode), QStringLiteral("vetch:host"));
        const ScriptValue holder = ScriptValue::adopt(enginestring::holderOfCodeUnits(m_context, units.data(), written));
        ScriptResult copy = m_ownCopy.tryCall({holder, array(enginePieces)});
        if (copy.ok())
            text = std::move(copy.value);
    }
    if (!text.isString())
        return cannotHold(decoded);
    if (enginePieces.size() > 1 && decoded >= collectedText) {
        enginePieces.clear();
        collectGarbage();
        enginememory::releaseFreeMemory();
    }
    return text;
}

bool VetchScriptContext::hasKeptText() { return textKept; }

bool VetchScriptContext::writeUtf8(const ScriptValue& text, QIODevice& device, QString* error, int pieceLength)
{
    if (!text.isString()) {
        *error = QStringLiteral("the text to write is no string");
        return false;
    }
    // (text, from, to) → [text.slice(from, to'), to'], to' one less when `to` would cut a pair.
    static const QString sliceCode = QStringLiteral(
        "(text, from, to) => { if (to < text.length && (text.charCodeAt(to - 1) & 0xfc00) === 0xd800) to--;"
        " return [text.slice(from, to), to]; }");
    if (m_utf8Slice.isEmpty())
        m_utf8Slice = evaluate(sliceCode, QStringLiteral("vetch:host"));
    const int length = text.length();
    pieceLength = std::max(pieceLength, 2);
    for (int from = 0; from < length;) {
        const ScriptValue piece = m_utf8Slice.call({text, number(from), number(std::min(length, from + pieceLength))});
        GBytes* utf8 = jsc_value_to_string_as_bytes(piece.at(0).get());
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(utf8, &size));
        const bool written = device.write(data, qint64(size)) == qint64(size);
        g_bytes_unref(utf8);
        if (!written) {
            *error = device.errorString();
            return false;
        }
        from = piece.at(1).toInt();
    }
    return true;
}

QString VetchScriptContext::toQString(const ScriptValue& text)
{
    // Short texts (nearly all) cost little through the engine's UTF-8; a long one is copied
    // code unit for code unit from the engine's own characters.
    constexpr int longText = 1 << 14;
    if (text.isString() && text.length() >= longText) {
        if (std::optional<QString> units = enginestring::codeUnits(m_context, text.get()))
            return *std::move(units);
    }
    return text.toString();
}

std::optional<ScriptCodeUnits> VetchScriptContext::codeUnitsOf(const ScriptValue& text)
{
    if (text.isString())
        return enginestring::codeUnitsInPlace(m_context, text.get());
    JSCValue* array = text.get();
    if (!array || !jsc_value_is_typed_array(array) || jsc_value_typed_array_get_type(array) != JSC_TYPED_ARRAY_UINT16)
        return std::nullopt;
    const auto* units = static_cast<const char16_t*>(jsc_value_typed_array_get_data(array, nullptr));
    return ScriptCodeUnits(nullptr, units, units ? std::size_t(jsc_value_typed_array_get_length(array)) : 0);
}

ScriptValue VetchScriptContext::number(double value) { return ScriptValue::adopt(jsc_value_new_number(m_context, value)); }
ScriptValue VetchScriptContext::boolean(bool value) { return ScriptValue::adopt(jsc_value_new_boolean(m_context, value)); }

ScriptValue VetchScriptContext::array(const QList<ScriptValue>& elements)
{
    GPtrArray* raw = g_ptr_array_sized_new(guint(elements.size()));
    QList<ScriptValue> made; // undefined in place of empty values, alive until the array exists
    for (const ScriptValue& element : elements) {
        if (element.isEmpty()) {
            made.append(undefined());
            g_ptr_array_add(raw, made.last().get());
        } else {
            g_ptr_array_add(raw, element.get());
        }
    }
    ScriptValue result = ScriptValue::adopt(jsc_value_new_array_from_garray(m_context, raw));
    g_ptr_array_unref(raw);
    return result;
}

ScriptValue VetchScriptContext::object()
{
    return ScriptValue::adopt(jsc_value_new_object(m_context, nullptr, nullptr));
}

ScriptValue VetchScriptContext::date(const QDateTime& dateTime)
{
    const double ms = dateTime.isValid() ? double(dateTime.toMSecsSinceEpoch()) : std::nan("");
    return m_dateConstructor.construct({number(ms)});
}

ScriptValue VetchScriptContext::fromVariant(const QVariant& value)
{
    return ScriptConverter::fromVariant(*this, value);
}

namespace {

JSCValue* callNativeFunction(GPtrArray* args, gpointer data)
{
    const auto& fn = *static_cast<VetchScriptContext::NativeFunction*>(data);
    return jscglue::runNative(jsc_context_get_current(),
                              [&](VetchScriptContext&) { return fn(jscglue::argumentsOf(args)); });
}

void deleteNativeFunction(gpointer data)
{
    delete static_cast<VetchScriptContext::NativeFunction*>(data);
}

} // namespace

ScriptValue VetchScriptContext::function(const QString& name, NativeFunction fn)
{
    auto* data = new NativeFunction(std::move(fn));
    return ScriptValue::adopt(jsc_value_new_function_variadic(m_context, name.toUtf8().constData(),
                                                              G_CALLBACK(callNativeFunction), data,
                                                              deleteNativeFunction, JSC_TYPE_VALUE));
}

void VetchScriptContext::throwError(int scriptExceptionKind, const QString& message)
{
    const ScriptValue& constructor = m_errorConstructors.value(scriptExceptionKind, m_errorConstructors.first());
    // Made here, in native code, the error takes its line from the script that called us;
    // made inside a helper script it would name the helper's line instead.
    JSCValue* text = jscglue::newString(m_context, message);
    const ScriptValue error = ScriptValue::adopt(jsc_value_constructor_callv(constructor.get(), 1, &text));
    g_object_unref(text);
    // The raw call on purpose: the exception must stay pending, so that the engine throws it
    // in the script that called the native code.
    JSCValue* raw = error.get();
    const ScriptValue ignored = ScriptValue::adopt(jsc_value_function_callv(m_rethrow.get(), 1, &raw));
}

QString VetchScriptContext::callerStack() const
{
    if (m_callerStack.isEmpty())
        return {};
    // The helper's own frame and the native frames between it and the script are not the
    // caller's.
    QStringList frames;
    for (const QString& frame : m_callerStack.call().toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!frame.contains(QLatin1String("vetch:host")) && !frame.contains(QLatin1String("[native code]")))
            frames.append(frame);
    }
    return frames.join(QLatin1Char('\n'));
}

namespace {
VetchScriptContext::ErrorHandler processErrorHandler;
} // namespace

void VetchScriptContext::setErrorHandler(ErrorHandler handler)
{
    m_errorHandler = std::move(handler);
}

void VetchScriptContext::setProcessErrorHandler(ErrorHandler handler)
{
    processErrorHandler = std::move(handler);
}

void VetchScriptContext::reportError(const ScriptError& error)
{
    emit scriptErrorReported(error);
    if (m_errorHandler)
        m_errorHandler(error);
    else
        reportWithoutContext(error);
}

void VetchScriptContext::reportWithoutContext(const ScriptError& error)
{
    if (processErrorHandler)
        processErrorHandler(error);
    else
        printError(error);
}

void VetchScriptContext::printError(const ScriptError& error)
{
    QString text = QStringLiteral("script error: ") + error.toString() + QLatin1Char('\n');
    for (const QString& frame : error.stack.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        text += QStringLiteral("    ") + frame + QLatin1Char('\n');
    std::fputs(text.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

void VetchScriptContext::collectGarbage()
{
    jscContextGarbageCollect(m_context, true);
}

void VetchScriptContext::noteReleasedText(qint64 characters)
{
    m_idleCollection->noteReleasedText(characters);
}

bool VetchScriptContext::isIdleCollectionPending() const
{
    return m_idleCollection->isPending();
}

int VetchScriptContext::pendingTimerCount() const
{
    return m_hostGlobals ? m_hostGlobals->pendingTimerCount() : 0;
}

VetchScriptContext* VetchScriptContext::fromJsContext(JSCContext* context)
{
    return context ? static_cast<VetchScriptContext*>(g_object_get_data(G_OBJECT(context), hostKey)) : nullptr;
}

// ---- VetchOutline ----------------------------------------------------------------------------

namespace {
VetchScriptContext* sharedScriptContext = nullptr;
}

VetchScriptContext* VetchOutline::sharedContext()
{
    if (!sharedScriptContext)
        qFatal("VetchOutline::sharedContext was read before the application set it");
    return sharedScriptContext;
}

bool VetchOutline::hasSharedContext()
{
    return sharedScriptContext != nullptr;
}

void VetchOutline::setSharedContext(VetchScriptContext* context)
{
    if (sharedScriptContext)
        qFatal("VetchOutline::setSharedContext was called twice: the shared context is set once");
    if (!context)
        qFatal("VetchOutline::setSharedContext needs a context");
    sharedScriptContext = context;
}
