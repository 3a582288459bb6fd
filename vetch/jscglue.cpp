#include "vetch/jscglue.h"

#include <QStringDecoder>

namespace jscglue {

namespace {

// Script text as UTF-8 into a QString. A leading U+FEFF is the script's own text (a file's
// byte-order mark), not a mark of this encoding: it is kept.
QString fromScriptUtf8(QByteArrayView utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(utf8);
}

} // namespace

QString takeString(char* utf8)
{
    if (!utf8)
        return {};
    QString text = fromScriptUtf8(QByteArrayView(utf8));
    g_free(utf8);
    return text;
}

QString stringOf(JSCValue* value)
{
    // Through bytes, so text holding NUL characters survives whole.
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    if (!bytes)
        return {};
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    QString text = fromScriptUtf8(QByteArrayView(data, qsizetype(size)));
    g_bytes_unref(bytes);
    return text;
}

JSCValue* newString(JSCContext* context, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The engine copies the bytes into the string before this returns.
    GBytes* bytes = g_bytes_new_static(utf8.constData(), gsize(utf8.size()));
    JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
    return value;
}

std::optional<ScriptError> takeException(JSCContext* context)
{
    JSCException* exception = jsc_context_get_exception(context);
    if (!exception)
        return std::nullopt;
    ScriptError error;
    // "Name: message" for Error objects; the value's own text for anything else thrown.
    error.message = takeString(jsc_exception_to_string(exception));
    error.line = int(jsc_exception_get_line_number(exception));
    error.column = int(jsc_exception_get_column_number(exception));
    error.sourceUri = QString::fromUtf8(jsc_exception_get_source_uri(exception));
    error.stack = QString::fromUtf8(jsc_exception_get_backtrace_string(exception));
    jsc_context_clear_exception(context);
    return error;
}


QList<ScriptValue> argumentsOf(GPtrArray* args)
{
    QList<ScriptValue> list;
    if (!args)
        return list;
    list.reserve(qsizetype(args->len));
    for (guint i = 0; i < args->len; ++i)
        list.append(ScriptValue::retain(static_cast<JSCValue*>(g_ptr_array_index(args, i))));
    return list;
}

} // namespace jscglue
