/*
 * Builds the QFont for a computed style from its font-family, font-style, font-weight and
 * font-size properties. It starts from the application's user font and falls back to it for any
 * property that is missing or has the wrong form. Weights are read on a 0 to 15 scale and mapped
 * to Qt weights through qtWeight. Unrecognised style and weight words are printed to standard
 * output instead of failing.
 */
#include "style/stylefonts.h"

#include "style/stylevalue.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

namespace {

// Spaces and tabs at both ends, as sheet authors leave them around quoted names.
QString trimmedName(const QString& name)
{
    // Tabs and Unicode space separators count as blank; line breaks do not, so a trailing newline
    // stays part of the name.
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && blank(name.at(start)))
        ++start;
    while (end > start && blank(name.at(end - 1)))
        --end;
    return name.mid(start, end - start);
}

// "font-family" counts only as an array of strings.
QStringList familyEntries(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    QStringList names;
    for (const QVariant& element : value.toList()) {
        // A single non-string element discards the whole list, so the family falls back to the
        // user font's.
        if (element.typeId() != QMetaType::QString)
            return {};
        names.append(element.toString());
    }
    return names;
}

qreal pointSizeOf(const QFont& font)
{
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    // Example: a 16-pixel font counts as 12 points; with neither size set, 12 is used.
    if (font.pixelSize() > 0)
        return font.pixelSize() * 0.75;
    return 12;
}

void printDiagnostic(const char* prefix, const QString& value)
{
    std::fprintf(stdout, "%s%s\n", prefix, value.toUtf8().constData());
    // Flushed at once, so the line appears immediately even when stdout is buffered.
    std::fflush(stdout);
}

// An optional sign and decimal digits, nothing else.
const QRegularExpression& integerPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    return pattern;
}

} // namespace

QFont StyleFonts::systemFont()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

QFont StyleFonts::userFont()
{
    // qobject_cast gives null both when no application exists and when the application is not a
    // GUI one; in both cases the system font stands in.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::font() : systemFont();
}

bool StyleFonts::isInstalled(const QString& family)
{
    return !family.isEmpty() && QFontDatabase::hasFamily(family);
}

QFont::Weight StyleFonts::qtWeight(int weight)
{
    // The scale's steps against CSS weights: 2 thin (100), 3 extra-light, 4 light, 5 regular (400),
    // 6 medium, 8 semi-bold (600), 9 bold (700), 10 extra-bold, 11 and above black (900).
    static constexpr QFont::Weight weights[16] = {
        QFont::Thin,     QFont::Thin,     QFont::Thin,     QFont::ExtraLight,
        QFont::Light,    QFont::Normal,   QFont::Medium,   QFont::DemiBold,
        QFont::DemiBold, QFont::Bold,     QFont::ExtraBold, QFont::Black,
        QFont::Black,    QFont::Black,    QFont::Black,    QFont::Black,
    };
    // Example: 7 gives DemiBold, 20 is clamped to 15 and gives Black, and -4 is clamped to 0 and
    // gives Thin.
    return weights[std::clamp(weight, 0, 15)];
}

QFont StyleFonts::font(const QVariantMap& properties)
{
    const QFont base = userFont();

    // The first installed family ends the scan; the system and user names only stand in until then.
    QString family;
    for (const QString& entry : familyEntries(properties.value(QStringLiteral("font-family")))) {
        const QString name = trimmedName(entry);
        if (name == SystemFontName) {
            family = systemFont().family();
        } else if (name == UserFontName) {
            family = base.family();
        } else if (isInstalled(name)) {
            family = name;
            break;
        }
    }
    if (family.isEmpty())
        family = base.family();

    QFont::Style slant = QFont::StyleNormal;
    if (const std::optional<QString> style = StyleValue::string(properties.value(QStringLiteral("font-style")))) {
        if (*style == QLatin1String("italic"))
            slant = QFont::StyleItalic;
        else if (*style != QLatin1String("normal"))
            printDiagnostic("unrecognized font style: ", *style);
    }

    int weight = 5;
    if (const std::optional<QString> text = StyleValue::string(properties.value(QStringLiteral("font-weight")))) {
        if (*text == QLatin1String("normal")) {
            weight = 5;
        } else if (*text == QLatin1String("bold")) {
            weight = 9;
        } else if (integerPattern().match(*text).hasMatch()) {
            bool ok = false;
            const qlonglong n = text->toLongLong(&ok);
            // Example: "-3" clamps to 0. A digit string too long for qlonglong fails toLongLong
            // and gives 15, or 0 when it starts with a minus sign.
            weight = ok ? int(std::clamp<qlonglong>(n, 0, 15)) : (text->startsWith(u'-') ? 0 : 15);
        } else {
            printDiagnostic("unrecognized font weight: ", *text);
        }
    }

    qreal size = pointSizeOf(base);
    if (const std::optional<double> n = StyleValue::number(properties.value(QStringLiteral("font-size")))) {
        const float single = float(*n);
        // The float test drops NaN, zero and negative sizes, keeping the base size.
        if (single > 0)
            size = single;
    }

    QFont font(family);
    font.setPointSizeF(size);
    font.setWeight(qtWeight(weight));
    font.setStyle(slant);
    return font;
}
