/*
 * Turns script-evaluation options into the compact JSON envelope sent to the script, and reads the
 * enveloped value back out of the script's reply. wrap() first checks the whole variant
 * recursively with isWritable(), so that nothing is converted lossily. Both directions report a
 * failure by printing one flushed line to stdout and answering none. unwrap() keeps a present JSON
 * null apart from a missing key, so a caller can tell a null result from no result.
 */
#include "outlineeditor/evaluationenvelope.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace EvaluationEnvelope {

namespace {

// The newline is added before printing and stdout is flushed after each call, so every message
// appears at once as a whole line.
void writeLine(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Whether JSON can hold the value exactly: no NaN or infinities, no values Qt has no JSON for.
bool isWritable(const QVariant& value)
{
    // A container is writable only if every element is, and an empty one passes. For maps and
    // hashes, all_of visits the values, since Qt map iterators dereference to values.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // A double or float passes only when finite: for example, 1.5 passes and NaN fails.
        return std::isfinite(value.toDouble());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        return std::all_of(list.begin(), list.end(), isWritable);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        return std::all_of(map.begin(), map.end(), isWritable);
    }
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        return std::all_of(hash.begin(), hash.end(), isWritable);
    }
    case QMetaType::Nullptr:
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::QString:
    case QMetaType::QJsonValue:
    case QMetaType::QJsonObject:
    case QMetaType::QJsonArray:
    case QMetaType::QJsonDocument:
        return true;
    // Any other type, such as a date or a custom type, is refused instead of being converted.
    default:
        return false;
    }
}

} // namespace

std::optional<QString> wrap(const QVariant& options)
{
    if (!isWritable(options)) {
        writeLine(QStringLiteral("JSON error: options of type %1 cannot be written as JSON")
                      .arg(QString::fromLatin1(options.metaType().name())));
        return std::nullopt;
    }
    QJsonObject envelope;
    envelope.insert(Key, QJsonValue::fromVariant(options));
    return QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
}

std::optional<QVariant> unwrap(const QString& reply)
{
    if (reply.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        writeLine(QStringLiteral("JSON error: %1 at offset %2").arg(error.errorString()).arg(error.offset));
        return std::nullopt;
    }
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto found = object.constFind(Key);
    if (found == object.constEnd())
        return std::nullopt;
    if (found->isNull())
        return QVariant::fromValue(nullptr);
    return found->toVariant();
}

} // namespace EvaluationEnvelope
