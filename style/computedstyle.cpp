/*
 * Turns the script style sheet's answer into a ComputedStyle. fromScriptValue hands a script
 * object to propertiesOf, which serialises it with a JSON.stringify function made once per script
 * context and parses the text back into a QVariantMap. fromProperties then maps each property onto
 * a text attribute or keeps it under its own name, and always adds a paragraph style and a font.
 * The constructor sorts the result into the three attribute subsets, and the typed accessors read
 * allValues back, giving nothing when an entry has another form.
 */
#include "style/computedstyle.h"

#include "style/appearance.h"
#include "style/stylefonts.h"
#include "style/stylevalue.h"
#include "vetch/vetchscriptcontext.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

// Properties whose colour goes under a text attribute's name; any other "…-color" keeps its own.
const QHash<QString, QString>& colorAttributes()
{
    // fromProperties looks names up here before its general "-color" rule, so "background-color"
    // is stored under the background attribute and not under its own name.
    static const QHash<QString, QString> names = {
        {QStringLiteral("color"), TextAttribute::ForegroundColor},
        {QStringLiteral("background-color"), TextAttribute::BackgroundColor},
        {QStringLiteral("text-underline-color"), TextAttribute::UnderlineColor},
        {QStringLiteral("text-strikethrough-color"), TextAttribute::StrikethroughColor},
    };
    return names;
}

void setOrRemove(TextAttributes& values, const QString& name, const std::optional<QVariant>& value)
{
    // A value that fails conversion removes any entry already under that name, so no stale value
    // survives.
    if (value)
        values.insert(name, *value);
    else
        values.remove(name);
}

std::optional<QVariant> colorValue(const QVariant& value)
{
    if (const std::optional<QColor> color = StyleValue::colorFromArray(value))
        return QVariant::fromValue(*color);
    return std::nullopt;
}

std::optional<QVariant> numberValue(const QVariant& value)
{
    if (const std::optional<double> n = StyleValue::number(value))
        return QVariant::fromValue(qreal(*n));
    return std::nullopt;
}

// "text-decoration": none, underline or line-through set both masks; other words do nothing.
void applyTextDecoration(TextAttributes& values, const QVariant& value)
{
    const std::optional<QString> word = StyleValue::string(value);
    if (!word)
        return;
    // Both masks start at zero, so "underline" also clears strikethrough and "none" clears both.
    int underline = 0;
    int strikethrough = 0;
    if (*word == QLatin1String("underline"))
        underline = UnderlineStyle::Single;
    else if (*word == QLatin1String("line-through"))
        strikethrough = UnderlineStyle::Single;
    else if (*word != QLatin1String("none"))
        return;
    values.insert(TextAttribute::Underline, underline);
    values.insert(TextAttribute::Strikethrough, strikethrough);
}

ParagraphStyle paragraphStyleFrom(const QVariantMap& properties)
{
    ParagraphStyle style = ParagraphStyle::defaultStyle();
    // Only values above zero count, compared and stored in single precision.
    const auto positive = [&](const char* name) -> std::optional<qreal> {
        const std::optional<double> n = StyleValue::number(properties.value(QLatin1String(name)));
        // The float round trip turns a tiny positive value such as 1e-50 into 0, which is then
        // dropped; NaN fails the comparison and is dropped too.
        if (!n || !(float(*n) > 0))
            return std::nullopt;
        return qreal(float(*n));
    };
    if (const auto n = positive("line-height-multiple"))
        style.lineHeightMultiple = *n;
    if (const auto n = positive("paragraph-spacing-before"))
        style.paragraphSpacingBefore = *n;
    if (const auto n = positive("paragraph-spacing-after"))
        style.paragraphSpacing = *n;
    return style;
}

std::optional<QCursor> cursorFrom(const QVariantMap& properties)
{
    const std::optional<QString> name = StyleValue::string(properties.value(QStringLiteral("cursor")));
    if (!name)
        return std::nullopt;
    // Only these three words give a cursor; any other string, like a non-string value, leaves the
    // cursor out.
    if (*name == QLatin1String("default"))
        return QCursor(Qt::ArrowCursor);
    if (*name == QLatin1String("pointer"))
        return QCursor(Qt::PointingHandCursor);
    if (*name == QLatin1String("text"))
        return QCursor(Qt::IBeamCursor);
    return std::nullopt;
}

// JSON numbers are doubles; integral ones become qint64, as the script converter makes them.
QVariant fromJson(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Example: 3.0 becomes qint64 3, while 2.5 stays a double. 1e300 is integral but lies
        // beyond the bound, so it stays a double rather than overflowing qint64.
        if (std::trunc(d) == d && std::fabs(d) <= 9007199254740992.0)
            return QVariant::fromValue(qint64(d));
        return d;
    }
    case QJsonValue::Array: {
        QVariantList elements;
        for (const QJsonValue& element : value.toArray())
            elements.append(fromJson(element));
        return elements;
    }
    case QJsonValue::Object: {
        QVariantMap entries;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            entries.insert(it.key(), fromJson(it.value()));
        return entries;
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool();
    default:
        // JSON null gives an invalid QVariant.
        return {};
    }
}

// The JSON text of a plain object, undefined for anything else; one such function per context.
// A computed-style object is plain data, and one call that makes its JSON is many times cheaper
// than reading its properties and array elements one engine call at a time.
ScriptValue jsonMaker(VetchScriptContext& context)
{
    // Never destroyed: a context may outlive the statics of this file at exit, and its
    // destruction still removes its entry.
    static auto& makers = *new QHash<VetchScriptContext*, ScriptValue>;
    // The first call for a context evaluates the function there and stores it; later calls reuse
    // the stored value.
    auto found = makers.find(&context);
    if (found == makers.end()) {
        const ScriptValue maker = context.evaluate(
            QStringLiteral("(value) => value !== null && typeof value === 'object' && !Array.isArray(value)"
                           " && !(value instanceof Date) ? JSON.stringify(value) : undefined"),
            QStringLiteral("quillet:computed-style"));
        // The lambda captures only the pointer, as a key, and never touches the dying context.
        // Removing the entry keeps a later context at the same address from getting a stale
        // function.
        QObject::connect(&context, &QObject::destroyed, [key = &context] { makers.remove(key); });
        found = makers.insert(&context, maker);
    }
    return *found;
}

// The properties of a computed-style object; nothing when the value is no plain object. What JSON
// cannot carry (NaN, functions) reads as nothing, which the conversion treats as a value of the
// wrong form.
std::optional<QVariantMap> propertiesOf(const ScriptValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    VetchScriptContext* context = value.context();
    if (!context)
        return std::nullopt;
    // For arrays, dates and non-objects the function returns undefined, so those values fall to
    // the string check below; only plain objects produce JSON text.
    const ScriptResult json = jsonMaker(*context).tryCall({value});
    if (!json.ok()) {
        // A getter that throws, a cycle: the script's fault is reported, and what can be read is.
        context->reportError(*json.error);
        // Arrays, functions and dates still give nothing; any other object is read through
        // toDictionary instead.
        return value.isArray() || value.isFunction() || value.isDate() ? std::nullopt : std::optional(value.toDictionary());
    }
    if (!json.value.isString())
        return std::nullopt;
    // One engine call plus a local parse replaces many property reads; text that is not a JSON
    // object gives nothing.
    const QJsonDocument document = QJsonDocument::fromJson(json.value.toString().toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return fromJson(document.object()).toMap();
}

} // namespace

ComputedStyle::ComputedStyle(const TextAttributes& allValues)
    : m_allValues(allValues)
{
    // Names outside TextAttribute::standardNames() stay only in allValues.
    for (const QString& name : TextAttribute::standardNames()) {
        const auto found = m_allValues.constFind(name);
        if (found != m_allValues.constEnd())
            m_attributedStringValues.insert(name, *found);
    }
    // These entries are read from attributedStringValues, so each of the three is copied only when
    // it is a standard name and present.
    for (const QString& name : {TextAttribute::ForegroundColor, TextAttribute::Font, TextAttribute::ParagraphStyle}) {
        const auto found = m_attributedStringValues.constFind(name);
        if (found != m_attributedStringValues.constEnd())
            m_inheritedAttributedStringValues.insert(name, *found);
    }
    // The span set is the attribute set minus the paragraph style, so it holds what a run inside a
    // line applies.
    m_attributedStringSpanValues = m_attributedStringValues;
    m_attributedStringSpanValues.remove(TextAttribute::ParagraphStyle);
}

ComputedStyle ComputedStyle::fromScriptValue(const std::optional<ScriptValue>& value)
{
    // A missing value and a failed conversion both give the default-constructed empty style, with
    // no font at all.
    const std::optional<QVariantMap> properties = value ? propertiesOf(*value) : std::nullopt;
    return properties ? fromProperties(*properties) : ComputedStyle();
}

ComputedStyle ComputedStyle::fromProperties(const QVariantMap& properties)
{
    TextAttributes values;
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        const QString& name = it.key();
        const QVariant& value = it.value();
        // The map iterates in key order, but no branch depends on that order, because the
        // underline and strikethrough overrides are applied after the loop.
        if (const auto attribute = colorAttributes().constFind(name); attribute != colorAttributes().constEnd()) {
            setOrRemove(values, *attribute, colorValue(value));
        } else if (name == QLatin1String("text-baseline-offset")) {
            setOrRemove(values, TextAttribute::BaselineOffset, numberValue(value));
        } else if (name == QLatin1String("text-expansion")) {
            setOrRemove(values, TextAttribute::Expansion, numberValue(value));
        } else if (name == QLatin1String("text-decoration")) {
            applyTextDecoration(values, value);
        } else if (name == QLatin1String("text-underline") || name == QLatin1String("text-strikethrough")) {
            // Written below, after "text-decoration", so the specific property wins over the shorthand.
        } else if (name == QLatin1String("appearance")) {
            const std::optional<QString> appearanceName = StyleValue::string(value);
            const std::optional<QPalette> palette = appearanceName ? Appearance::named(*appearanceName) : std::nullopt;
            // An unknown appearance name, or a value that is not a string, removes the entry, so
            // appearance() then gives nothing.
            setOrRemove(values, name, palette ? std::optional<QVariant>(QVariant::fromValue(*palette)) : std::nullopt);
        } else if (name.endsWith(QLatin1String("-color"))) {
            setOrRemove(values, name, colorValue(value));
        } else {
            // Unconverted properties keep the converter's form; for example, "item-indent" 20
            // stays qint64 20 for integer() to read.
            values.insert(name, value);
        }
    }

    // Example: text-decoration "underline" together with text-underline "NSUnderlineStyleDouble"
    // ends with Underline set to the double style, while Strikethrough stays 0 from the shorthand.
    if (const auto tokens = StyleValue::string(properties.value(QStringLiteral("text-underline"))))
        values.insert(TextAttribute::Underline, underlineStyle(*tokens));
    if (const auto tokens = StyleValue::string(properties.value(QStringLiteral("text-strikethrough"))))
        values.insert(TextAttribute::Strikethrough, underlineStyle(*tokens));

    // Written unconditionally, so even an empty property map gives a style that is not empty.
    values.insert(TextAttribute::ParagraphStyle, QVariant::fromValue(paragraphStyleFrom(properties)));
    const std::optional<QCursor> cursor = cursorFrom(properties);
    setOrRemove(values, TextAttribute::Cursor, cursor ? std::optional<QVariant>(QVariant::fromValue(*cursor)) : std::nullopt);
    values.insert(TextAttribute::Font, QVariant::fromValue(StyleFonts::font(properties)));
    return ComputedStyle(values);
}

int ComputedStyle::underlineStyle(const QString& tokens)
{
    static const QHash<QString, int> styles = {
        {QStringLiteral("NSUnderlineStyleNone"), UnderlineStyle::None},
        {QStringLiteral("NSUnderlineStyleSingle"), UnderlineStyle::Single},
        {QStringLiteral("NSUnderlineStyleThick"), UnderlineStyle::Thick},
        {QStringLiteral("NSUnderlineStyleDouble"), UnderlineStyle::Double},
    };
    static const QHash<QString, int> patterns = {
        {QStringLiteral("NSUnderlinePatternSolid"), UnderlineStyle::PatternSolid},
        {QStringLiteral("NSUnderlinePatternDot"), UnderlineStyle::PatternDot},
        {QStringLiteral("NSUnderlinePatternDash"), UnderlineStyle::PatternDash},
        {QStringLiteral("NSUnderlinePatternDashDot"), UnderlineStyle::PatternDashDot},
        {QStringLiteral("NSUnderlinePatternDashDotDot"), UnderlineStyle::PatternDashDotDot},
    };
    int style = 0;
    int pattern = 0;
    int byWord = 0;
    // Only the space separates tokens; a tab is part of a token (which then matches nothing).
    for (const QString& token : tokens.split(u' ', Qt::SkipEmptyParts)) {
        if (const auto s = styles.constFind(token); s != styles.constEnd())
            style = *s;
        else if (const auto p = patterns.constFind(token); p != patterns.constEnd())
            pattern = *p;
        else if (token == QLatin1String("NSUnderlineByWord"))
            byWord = UnderlineStyle::ByWord;
    }
    // An empty string, or only unknown tokens, gives 0.
    return style | pattern | byWord;
}

std::optional<QColor> ComputedStyle::color(const QString& name) const
{
    // Reads allValues rather than the attribute subsets, so attribute names and plain sheet
    // property names both work.
    return StyleValue::color(m_allValues.value(name));
}

std::optional<double> ComputedStyle::number(const QString& name) const
{
    return StyleValue::number(m_allValues.value(name));
}

std::optional<int> ComputedStyle::integer(const QString& name) const
{
    return StyleValue::integer(m_allValues.value(name));
}

std::optional<QFont> ComputedStyle::font() const
{
    const QVariant value = m_allValues.value(TextAttribute::Font);
    // The type is checked first, so an entry of another form gives nothing instead of a default
    // QFont.
    return value.typeId() == QMetaType::QFont ? std::optional<QFont>(value.value<QFont>()) : std::nullopt;
}

std::optional<ParagraphStyle> ComputedStyle::paragraphStyle() const
{
    const QVariant value = m_allValues.value(TextAttribute::ParagraphStyle);
    // The metatype is compared because value<ParagraphStyle>() on a mismatched type would quietly
    // return a default style.
    if (value.metaType() != QMetaType::fromType<ParagraphStyle>())
        return std::nullopt;
    return value.value<ParagraphStyle>();
}

std::optional<QCursor> ComputedStyle::cursor() const
{
    const QVariant value = m_allValues.value(TextAttribute::Cursor);
    return value.typeId() == QMetaType::QCursor ? std::optional<QCursor>(value.value<QCursor>()) : std::nullopt;
}

std::optional<QPalette> ComputedStyle::appearance() const
{
    const QVariant value = m_allValues.value(QStringLiteral("appearance"));
    return value.typeId() == QMetaType::QPalette ? std::optional<QPalette>(value.value<QPalette>()) : std::nullopt;
}
