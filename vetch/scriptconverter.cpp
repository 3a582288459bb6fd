/*
 * Converts between script values and QVariant in both directions. A fresh ToVariant per call keeps
 * a stack of the objects and arrays being converted to stop cycles. fromVariant checks types in a
 * fixed order: ScriptValue passthrough first, then conversions registered in a process-wide table,
 * then the built-in Qt types, and last anything convertible to QString.
 */
#include "vetch/scriptconverter.h"

#include "vetch/jscglue.h"
#include "vetch/vetchscriptcontext.h"

#include <QDate>
#include <QHash>
#include <QUrl>
#include <cmath>
#include <vector>

namespace {

// Integral numbers up to 2^53 are exact in a double; larger ones stay doubles.
constexpr double maxExactInteger = 9007199254740992.0;
// Caps nesting of open arrays and objects. The 257th level down converts to an invalid QVariant.
constexpr size_t MaxDepth = 256;

class ToVariant {
public:
    QVariant convert(const ScriptValue& value)
    {
        if (value.isAbsent())
            return {};
        if (value.isString())
            return value.toString();
        if (value.isNumber())
            return number(value.toNumber());
        if (value.isBoolean())
            return value.toBool();
        // Functions are objects in the engine, so they are ruled out here, before the Date and map
        // cases.
        if (!value.isObject() || value.isFunction())
            return {};
        if (value.isDate())
            return value.toDateTime();
        // Cycles and absurd nesting convert to nothing instead of recursing without end.
        if (isOpen(value) || m_open.size() >= MaxDepth)
            return {};
        // m_open holds only the ancestors of the value being converted. One object reached twice
        // through siblings is converted twice; only a value inside itself is cut.
        m_open.push_back(value.get());
        QVariant converted = value.isArray() ? QVariant(list(value)) : QVariant(map(value));
        m_open.pop_back();
        return converted;
    }

    QVariantMap map(const ScriptValue& object)
    {
        QVariantMap entries;
        // Only enumerable properties are listed. An exception raised while listing is reported,
        // and a null list gives an empty map.
        gchar** names = jsc_value_object_enumerate_properties(object.get());
        if (auto error = jscglue::takeException(jsc_value_get_context(object.get()))) {
            if (VetchScriptContext* context = object.context())
                context->reportError(*error);
        }
        if (!names)
            return entries;
        for (gchar** name = names; *name; ++name) {
            const QString key = QString::fromUtf8(*name);
            entries.insert(key, convert(object.property(key)));
        }
        g_strfreev(names);
        return entries;
    }

private:
    static QVariant number(double d)
    {
        // Examples: 3.0 becomes qint64 3, 2.5 stays a double, 2^53 + 2 stays a double, and -0.0
        // becomes qint64 0, losing its sign.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= maxExactInteger)
            return QVariant::fromValue(qint64(d));
        return d;
    }

    QVariantList list(const ScriptValue& array)
    {
        QVariantList elements;
        for (const ScriptValue& element : array.toArray())
            elements.append(convert(element));
        return elements;
    }

    // One JSCValue per live object, so pointers identify the objects being converted.
    bool isOpen(const ScriptValue& value) const
    {
        for (JSCValue* open : m_open) {
            if (open == value.get())
                return true;
        }
        return false;
    }

    std::vector<JSCValue*> m_open;
};

// The conversions registered by the layers above, by meta type id.
QHash<int, ScriptConverter::Conversion>& registeredConversions()
{
    // A function-local static, built on first use.
    static QHash<int, ScriptConverter::Conversion> conversions;
    return conversions;
}

} // namespace

void ScriptConverter::registerConversion(QMetaType type, Conversion conversion)
{
    // insert replaces any conversion registered earlier for the same id.
    registeredConversions().insert(type.id(), std::move(conversion));
}

QVariant ScriptConverter::toVariant(const ScriptValue& value)
{
    return ToVariant().convert(value);
}

QVariantMap ScriptConverter::toMap(const ScriptValue& object)
{
    if (!object.isObject())
        return {};
    return ToVariant().map(object);
}

ScriptValue ScriptConverter::fromVariant(VetchScriptContext& context, const QVariant& value)
{
    if (!value.isValid())
        return context.undefined();
    const int type = value.metaType().id();
    if (type == qMetaTypeId<ScriptValue>())
        return value.value<ScriptValue>();
    // Registered conversions are looked up before the switch, so one registered for a built-in
    // type id takes over that type.
    if (const auto registered = registeredConversions().constFind(type); registered != registeredConversions().cend())
        return (*registered)(context, value);
    switch (type) {
    case QMetaType::Nullptr:
        return context.null();
    case QMetaType::Bool:
        return context.boolean(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        // Every numeric type goes through a double. 64-bit integers beyond 2^53 lose their low
        // bits.
        return context.number(value.toDouble());
    case QMetaType::QString:
    case QMetaType::QChar:
        return context.string(value.toString());
    case QMetaType::QByteArray:
        return context.string(QString::fromUtf8(value.toByteArray()));
    case QMetaType::QUrl:
        return context.string(value.toUrl().toString());
    case QMetaType::QDateTime:
        return context.date(value.toDateTime());
    case QMetaType::QDate:
        return context.date(QDateTime(value.toDate(), QTime(0, 0), Qt::UTC));
    case QMetaType::QStringList:
    // QStringList reaches the elements through toList, each element a QString.
    case QMetaType::QVariantList: {
        QList<ScriptValue> elements;
        for (const QVariant& element : value.toList())
            elements.append(fromVariant(context, element));
        return context.array(elements);
    }
    case QMetaType::QVariantMap:
    // A QVariantHash is read through toMap as well, so its properties are set in the map's key
    // order.
    case QMetaType::QVariantHash: {
        const ScriptValue object = context.object();
        const QVariantMap entries = value.toMap();
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            object.setProperty(it.key(), fromVariant(context, it.value()));
        return object;
    }
    default:
        // Any other type Qt can turn into text becomes a string; the rest become undefined.
        if (value.canConvert<QString>())
            return context.string(value.toString());
        return context.undefined();
    }
}
