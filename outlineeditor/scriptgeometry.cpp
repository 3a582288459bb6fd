#include "outlineeditor/scriptgeometry.h"

#include "vetch/vetchscriptcontext.h"

#include <QJsonDocument>
#include <cmath>

Q_LOGGING_CATEGORY(lcOutlineEditor, "quillet.outlineeditor")

namespace ScriptGeometry {

namespace {
// No text comes near this; keeps sums of locations and lengths far from overflow.
constexpr double MaximumCount = double(std::numeric_limits<qint32>::max());
} // namespace

std::optional<qsizetype> checkedCount(double value, const char* what)
{
    if (!std::isfinite(value) || value < 0) {
        qCWarning(lcOutlineEditor, "%s: %g is no count of characters; ignored", what, value);
        return std::nullopt;
    }
    return qsizetype(std::min(std::trunc(value), MaximumCount));
}

std::optional<qreal> checkedCoordinate(double value, const char* what)
{
    if (!std::isfinite(value)) {
        qCWarning(lcOutlineEditor, "%s: %g is no coordinate; ignored", what, value);
        return std::nullopt;
    }
    return qreal(value);
}

std::optional<TextRange> rangeFromNumbers(double location, double length, qsizetype textLength, const char* what)
{
    const std::optional<qsizetype> loc = checkedCount(location, what);
    const std::optional<qsizetype> len = checkedCount(length, what);
    if (!loc || !len)
        return std::nullopt;
    const TextRange range(*loc, *len);
    const TextRange clamped = range.clamped(textLength);
    if (!(clamped == range))
        qCWarning(lcOutlineEditor, "%s: range {%lld, %lld} clamped to a text of %lld", what, qlonglong(*loc),
                  qlonglong(*len), qlonglong(textLength));
    return clamped;
}

std::optional<TextRange> rangeFromScript(const ScriptValue& value, qsizetype textLength, const char* what)
{
    if (!value.isObject()) {
        qCWarning(lcOutlineEditor, "%s: no {location, length} given; ignored", what);
        return std::nullopt;
    }
    return rangeFromNumbers(value.property(QStringLiteral("location")).toNumber(),
                            value.property(QStringLiteral("length")).toNumber(), textLength, what);
}

std::optional<QPointF> pointFromScript(const ScriptValue& value, const char* what)
{
    if (!value.isObject()) {
        qCWarning(lcOutlineEditor, "%s: no {x, y} given; ignored", what);
        return std::nullopt;
    }
    const std::optional<qreal> x = checkedCoordinate(value.property(QStringLiteral("x")).toNumber(), what);
    const std::optional<qreal> y = checkedCoordinate(value.property(QStringLiteral("y")).toNumber(), what);
    if (!x || !y)
        return std::nullopt;
    return QPointF(*x, *y);
}

ScriptValue rangeToScript(TextRange range, VetchScriptContext& context)
{
    ScriptValue object = context.object();
    object.setProperty(QStringLiteral("location"), context.number(double(range.location)));
    object.setProperty(QStringLiteral("length"), context.number(double(range.length)));
    return object;
}

ScriptValue pointToScript(QPointF point, VetchScriptContext& context)
{
    ScriptValue object = context.object();
    object.setProperty(QStringLiteral("x"), context.number(point.x()));
    object.setProperty(QStringLiteral("y"), context.number(point.y()));
    return object;
}

ScriptValue rectToScript(const QRectF& rect, VetchScriptContext& context)
{
    ScriptValue object = context.object();
    object.setProperty(QStringLiteral("x"), context.number(rect.x()));
    object.setProperty(QStringLiteral("y"), context.number(rect.y()));
    object.setProperty(QStringLiteral("width"), context.number(rect.width()));
    object.setProperty(QStringLiteral("height"), context.number(rect.height()));
    return object;
}

QJsonArray arrayFromScript(const ScriptValue& value, bool* isArray)
{
    if (isArray)
        *isArray = false;
    VetchScriptContext* context = value.context();
    if (!context || !value.isArray())
        return {};
    const ScriptValue json = context->globalObject().property(QStringLiteral("JSON"));
    const QString text = json.invoke(QStringLiteral("stringify"), {value}).toString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        qCWarning(lcOutlineEditor, "a script array could not be read: %s", qPrintable(error.errorString()));
        return {};
    }
    if (isArray)
        *isArray = true;
    return document.array();
}

} // namespace ScriptGeometry
