/*
 * Reads typed values out of an attribute dictionary, each getter falling back when the key is
 * unset or holds a value of another type. font starts from a QFont-typed Font value, or the
 * fallback, and then applies kern and expansion; charFormat wraps that font. Numbers and underline
 * masks go through QVariant conversion, so any convertible value counts.
 */
#include "platform/text/charformats.h"

#include <cmath>

QFont CharFormats::font(const TextAttributes& attributes, const QFont& fallback)
{
    const QVariant v = attributes.value(TextAttribute::Font);
    QFont f = v.metaType() == QMetaType::fromType<QFont>() ? v.value<QFont>() : fallback;
    const qreal kern = number(attributes, TextAttribute::Kern);
    // A kern of 0, set or unset, leaves the font's own letter spacing.
    if (kern != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, kern);
    const qreal expansion = number(attributes, TextAttribute::Expansion);
    // Expansion is the log of the stretch factor: 0.1 gives exp(0.1) ≈ 1.105, so a stretch of 111;
    // the result is clamped to 1..4000.
    if (expansion != 0)
        f.setStretch(std::clamp(int(std::lround(100 * std::exp(expansion))), 1, 4000));
    return f;
}

QTextCharFormat CharFormats::charFormat(const TextAttributes& attributes, const QFont& fallback)
{
    QTextCharFormat format;
    // FontPropertiesAll copies every property of the font, not only the ones it has explicitly
    // set.
    format.setFont(font(attributes, fallback), QTextCharFormat::FontPropertiesAll);
    return format;
}

QColor CharFormats::color(const TextAttributes& attributes, const QString& name, const QColor& fallback)
{
    const QVariant v = attributes.value(name);
    if (v.metaType() == QMetaType::fromType<QColor>())
        return v.value<QColor>();
    return fallback;
}

ParagraphStyle CharFormats::paragraphStyle(const TextAttributes& attributes)
{
    const QVariant v = attributes.value(TextAttribute::ParagraphStyle);
    if (v.metaType() == QMetaType::fromType<ParagraphStyle>())
        return v.value<ParagraphStyle>();
    return ParagraphStyle::defaultStyle();
}

qreal CharFormats::number(const TextAttributes& attributes, const QString& name, qreal fallback)
{
    bool ok = false;
    const qreal n = attributes.value(name).toDouble(&ok);
    return ok ? n : fallback;
}

int CharFormats::underlineMask(const TextAttributes& attributes, const QString& name)
{
    bool ok = false;
    const int n = attributes.value(name).toInt(&ok);
    // A value that does not convert gives 0, i.e. no line.
    return ok ? n : 0;
}

bool CharFormats::hasLink(const TextAttributes& attributes)
{
    const QVariant v = attributes.value(TextAttribute::Link);
    // Any set, non-null value is a link except an empty string.
    return v.isValid() && !v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty());
}
