/*
 * Plugs a JSON file format into QSettings and converts values between QVariant and JSON so that
 * each keeps its type across a save and a load. writeJson encodes through encodeSettingsValue and
 * readJson decodes through decodeSettingsValue, and both recurse into lists and maps. Values JSON
 * cannot hold directly travel in one-member marker objects. A file that fails to parse is copied
 * aside before QSettings can overwrite it.
 */
#include "services/jsonsettingsformat.h"
#include "services/logging.h"

#include <QBuffer>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>
#include <cmath>
#include <cstdio>

// Types JSON has no form for are stored as one-member objects whose key starts with "$". A map
// of that very shape is wrapped in one more such object, so it never reads back as something else.
namespace {
const QString DateKey = QStringLiteral("$date");
const QString UrlKey = QStringLiteral("$url");
const QString BytesKey = QStringLiteral("$bytes");
const QString VariantKey = QStringLiteral("$variant");
const QString MapKey = QStringLiteral("$map");

// Decodes every member without checking the object itself for a marker; callers have already ruled
// markers out or unwrapped a $map.
QVariantMap decodeMap(const QJsonObject& object)
{
    QVariantMap map;
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), decodeSettingsValue(it.value()));
    return map;
}

// QSettings treats a file it cannot read as empty and writes over it at the next change: keep the
// user's file beside it first, and say where.
void keepUnreadableCopy(const QIODevice& device, const QByteArray& data, const QString& reason)
{
    // Only a real file can be copied beside itself; any other device gets neither a copy nor a
    // warning.
    const auto* file = qobject_cast<const QFile*>(&device);
    if (!file)
        return;
    const QString copy = file->fileName() + QStringLiteral(".unreadable-")
                         + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QSaveFile out(copy);
    // The && chain stops at the first failure, and QSaveFile replaces the target only on commit,
    // so a short write leaves no partial copy.
    const bool kept = out.open(QIODevice::WriteOnly) && out.write(data) == data.size() && out.commit();
    qCWarning(lcServices, "settings: %s cannot be read (%s); %s", qPrintable(file->fileName()), qPrintable(reason),
              kept ? qPrintable(QStringLiteral("its contents were kept in ") + copy) : "no copy could be kept");
}

bool readJson(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray data = device.readAll();
    // An empty or whitespace-only file counts as an empty set of settings, not an error, so a
    // fresh file causes no copy.
    if (data.trimmed().isEmpty())
        return true;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        keepUnreadableCopy(device, data, error.error != QJsonParseError::NoError ? error.errorString()
                                                                                : QStringLiteral("not a JSON object"));
        // Returning false makes QSettings report a format error and treat the file as empty.
        return false;
    }
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), decodeSettingsValue(it.value()));
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it) {
        // A value with no JSON form is left out of the file without a warning, so it is lost at
        // the next write.
        if (auto json = encodeSettingsValue(it.value()))
            object.insert(it.key(), *json);
    }
    return device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0;
}
} // namespace

QSettings::Format jsonSettingsFormat()
{
    // The function-local static registers the format only once, on the first call, even when
    // several threads call it.
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

std::optional<QJsonValue> encodeSettingsValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Every integer type is stored through toLongLong and reads back as int or qint64 by
        // magnitude, not as its original type.
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return QJsonValue(d);
    }
    case QMetaType::QString:
        return QJsonValue(value.toString());
    case QMetaType::QDateTime:
        return QJsonObject{{DateKey, value.toDateTime().toUTC().toString(Qt::ISODateWithMs)}};
    case QMetaType::QUrl:
        return QJsonObject{{UrlKey, value.toUrl().toString()}};
    case QMetaType::QByteArray:
        return QJsonObject{{BytesKey, QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& element : value.toList()) {
            auto json = encodeSettingsValue(element);
            // One element that cannot be encoded drops the whole list; likewise, one such member
            // drops the whole map.
            if (!json)
                return std::nullopt;
            array.append(*json);
        }
        return array;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QJsonObject object;
        for (auto it = map.begin(); it != map.end(); ++it) {
            auto json = encodeSettingsValue(it.value());
            if (!json)
                return std::nullopt;
            object.insert(it.key(), *json);
        }
        // A map {"$date": "x"} would otherwise read back as a date, so it is written as {"$map":
        // {"$date": "x"}}, which decoding unwraps.
        if (object.size() == 1 && object.begin().key().startsWith(QLatin1Char('$')))
            return QJsonObject{{MapKey, object}};
        return object;
    }
    default:
        break;
    }
    // Window geometry and other Qt values: kept whole through QDataStream.
    if (!value.isValid() || !value.metaType().hasRegisteredDataStreamOperators())
        return std::nullopt;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return QJsonObject{{VariantKey, QString::fromLatin1(bytes.toBase64())}};
}

QVariant decodeSettingsValue(const QJsonValue& json)
{
    switch (json.type()) {
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::Double: {
        const double d = json.toDouble();
        // Whole numbers below 2^53 in magnitude, the range a double holds exactly, become
        // integers: 3.0 gives int 3, 5000000000.0 gives qint64, and 2.5 stays a double. A stored
        // double that happens to be whole therefore reads back as an integer.
        if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0) {
            const qint64 n = static_cast<qint64>(d);
            if (n >= INT_MIN && n <= INT_MAX)
                return static_cast<int>(n);
            return n;
        }
        return d;
    }
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue& element : json.toArray())
            list.append(decodeSettingsValue(element));
        return list;
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        if (object.size() == 1) {
            const QString key = object.begin().key();
            // A member value that is not a string yields empty text here, which matters only for
            // the string markers below.
            const QString text = object.begin().value().toString();
            if (key == MapKey && object.begin().value().isObject())
                return decodeMap(object.begin().value().toObject());
            if (key == DateKey)
                return QDateTime::fromString(text, Qt::ISODateWithMs);
            if (key == UrlKey)
                return QUrl(text);
            if (key == BytesKey)
                return QByteArray::fromBase64(text.toLatin1());
            if (key == VariantKey) {
                QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
                QDataStream stream(&bytes, QIODevice::ReadOnly);
                QVariant value;
                stream >> value;
                return value;
            }
        }
        // Any other object, including a one-member object with an unknown "$" key, decodes as an
        // ordinary map.
        return decodeMap(object);
    }
    default:
        // JSON null and undefined decode to an invalid QVariant.
        return {};
    }
}
