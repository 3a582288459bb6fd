// The script context: one JavaScriptCore context running the editor script, with the host's
// globals, error reporting and value makers. The conventions are described at the top of
// vetchscriptcontext.cpp.
#pragma once

#include "vetch/scriptcodeunits.h"
#include "vetch/scripterror.h"
#include "vetch/scriptvalue.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

typedef struct _JSCContext JSCContext;
typedef struct _JSCClass JSCClass;
class HostGlobals;
class IdleCollection;

class VetchScriptContext : public QObject {
    Q_OBJECT
public:
    // Evaluates the script at the path; without a path the context stays empty (no exports).
    explicit VetchScriptContext(const std::optional<QString>& scriptPath);
    ~VetchScriptContext() override;

    // The script file missing, unreadable, or throwing while it loaded. The context exists
    // either way; the application decides whether to go on.
    std::optional<ScriptError> loadError() const { return m_loadError; }
    std::optional<QString> scriptPath() const { return m_scriptPath; }

    ScriptValue exports() const; // globalThis.vetcheditor; empty when the script defined none
    // A member of the exports that callers cannot do without: when it is missing the program
    // stops with a message naming it. (The members of the "Vetch" export: vetch/outline/vetchexport.h.)
    ScriptValue jsExport(const QString& name) const;

    ScriptValue evaluate(const QString& code, const QString& uri = {}, int line = 1);
    ScriptResult tryEvaluate(const QString& code, const QString& uri = {}, int line = 1);
    ScriptValue globalObject() const;

    ScriptValue undefined();
    ScriptValue null();
    ScriptValue string(const QString& text);
    // A script string of UTF-8 text, such as a file's bytes as read, decoded once by the engine
    // with no QString between (a large document's text costs the engine's copies alone); a
    // leading byte-order mark stays, as U+FEFF. Empty (no value) when the bytes are not UTF-8
    // (invalidUtf8Offset in vetch/utf8text.h names the first bad one).
    ScriptValue stringFromUtf8(QByteArrayView utf8);
    // The same for a device's bytes, read to its end. A text of a megabyte or more is read a piece
    // at a time (pieceSize bytes; 0: a megabyte), each piece checked as soon as it is read: while
    // the text is ASCII its pieces are the engine's own strings (a byte a character), the rest is
    // decoded into pages of its own and copied once into the engine; but the first text of the
    // process read that way (an ASCII start included) stays in its pages for good, read there by
    // the engine with no copy (see hasKeptText). Neither the file's bytes nor the engine's decode
    // buffers are held whole. A smaller text is decoded by the engine in one call, unless pieceSize
    // is given. Empty when the bytes cannot be read or are not UTF-8; *error then says why (naming
    // the first bad byte).
    ScriptValue stringFromUtf8(QIODevice& device, QString* error, qsizetype pieceSize = 0);
    // Whether a text read by stringFromUtf8 has stayed in its pages: every one after it is copied.
    static bool hasKeptText();
    // Writes a script string to a device as UTF-8, a megabyte of characters at a time (never
    // between the two halves of a surrogate pair), so that a large document's text is never
    // held whole outside the engine. Answers false with *error set when a write fails or the
    // value is no string.
    bool writeUtf8(const ScriptValue& text, QIODevice& device, QString* error, int pieceLength = 1 << 20);
    // A script string as a QString (as ScriptValue::toString). A long one is copied code unit
    // for code unit from the engine's own characters, with no UTF-8 between: the text of a
    // whole document crosses in one copy.
    QString toQString(const ScriptValue& text);
    // A script string's code units read where the engine keeps them (see ScriptCodeUnits), or a
    // Uint16Array's (valid while the array is neither changed nor collected); nullopt for any
    // other value.
    std::optional<ScriptCodeUnits> codeUnitsOf(const ScriptValue& text);
    ScriptValue number(double value);
    ScriptValue boolean(bool value);
    ScriptValue array(const QList<ScriptValue>& elements);
    ScriptValue object(); // an empty plain object
    ScriptValue date(const QDateTime& dateTime);
    ScriptValue fromVariant(const QVariant& value); // the inverse of ScriptValue::toVariant

    // A script function running native code. A ScriptException thrown by fn becomes the
    // matching JavaScript error in the caller; any other C++ exception becomes an Error.
    using NativeFunction = std::function<ScriptValue(const QList<ScriptValue>& args)>;
    ScriptValue function(const QString& name, NativeFunction fn);

    // Every script error the host meets goes here: script exceptions, console.error and the
    // failures the host catches while it runs script code. It reaches the context's own handler,
    // else the process's handler, else printError.
    using ErrorHandler = std::function<void(const ScriptError&)>;
    void setErrorHandler(ErrorHandler handler);
    void reportError(const ScriptError& error);
    // For values with no context: the process's handler, else printError.
    static void reportWithoutContext(const ScriptError& error);
    // The handler of every context without one of its own (the test mains install one that
    // fails the running test). Main thread only, like every script call.
    static void setProcessErrorHandler(ErrorHandler handler);
    // "script error: <message> (<where>)", then the stack one indented frame a line, to stderr.
    static void printError(const ScriptError& error);

    void collectGarbage();
    // Scripts let go of about `characters` characters of text (a command replaced that many of
    // an editor's lines by others): once that adds up, a full collection runs when the
    // application is idle (vetch/idlecollection.h).
    void noteReleasedText(qint64 characters);
    bool isIdleCollectionPending() const;
    int pendingTimerCount() const; // setTimeout calls that have neither fired nor been cleared
    JSCContext* jsContext() const { return m_context; }
    static VetchScriptContext* fromJsContext(JSCContext* context);

    // Throws a JavaScript error of the kind into the script that called native code; the
    // trampolines use it after catching a ScriptException.
    void throwError(int scriptExceptionKind, const QString& message);
    // The stack of the script that called the native code running now, one frame a line,
    // innermost first; empty when no script is running.
    QString callerStack() const;

    // The classes registered for exported native objects, one per export table. The engine
    // holds a class's prototype only weakly while no instance is alive, so the context holds
    // it, from the registration on (exportedobject.cpp).
    struct ExportedClass {
        JSCClass* jsClass = nullptr;
        ScriptValue prototype;
    };
    QHash<const void*, ExportedClass>& exportedClasses() { return m_exportedClasses; }

signals:
    void scriptErrorReported(const ScriptError& error);

private:
    friend class ScriptValue; // calls through m_plainCall
    void load(const QString& path);
    ScriptResult tryEvaluateUtf8(const QByteArray& utf8, const QByteArray& uriUtf8, int line = 1);

    JSCContext* m_context = nullptr; // owned reference
    std::optional<QString> m_scriptPath;
    std::optional<ScriptError> m_loadError;
    ErrorHandler m_errorHandler;
    QHash<const void*, ExportedClass> m_exportedClasses;
    std::unique_ptr<HostGlobals> m_hostGlobals;
    ScriptValue m_dateConstructor;
    QList<ScriptValue> m_errorConstructors; // indexed by ScriptException::Kind
    ScriptValue m_rethrow;
    ScriptValue m_plainCall; // calls a function as f(...args) does: this is undefined
    ScriptValue m_callerStack; // the stack of the script that called native code
    ScriptValue m_utf8Slice; // writeUtf8's slicer, made on first use
    ScriptValue m_ownCopy; // stringFromUtf8's copier of a large text, made on first use
    std::unique_ptr<IdleCollection> m_idleCollection;
};

// The application's one script context, set once at launch and kept until the process ends.
class VetchOutline {
public:
    static VetchScriptContext* sharedContext(); // stops the program when read before it was set
    static bool hasSharedContext();
    static void setSharedContext(VetchScriptContext* context); // a second set stops the program
};
