#include "sidebar/itempathhighlighter.h"

#include "platform/text/attributedstring.h"
#include "platform/text/drawing.h"
#include "platform/text/textattributes.h"
#include "vetch/scriptvalue.h"
#include "vetch/vetchscriptcontext.h"

#include <QLoggingCategory>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(lcItemPathHighlighter, "quillet.searchbar")

// A script number that is an integer: the converter makes those qint64.
std::optional<qint64> integerValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::LongLong)
        return value.toLongLong();
    return std::nullopt;
}

// `start` and `length` clamped into a text of `textLength`; `clamped` is set when that moved them.
TextRange clampedRange(qint64 start, qint64 length, qsizetype textLength, bool& clamped)
{
    const qint64 from = std::clamp<qint64>(start, 0, textLength);
    const qint64 to = std::clamp<qint64>(start + std::max<qint64>(length, 0), from, textLength);
    if (from != start || to - from != length)
        clamped = true;
    return TextRange::fromBounds(from, to);
}

} // namespace

bool ItemPathHighlighter::isSecondaryLabel(const QString& label)
{
    static const QStringList labels{QStringLiteral("keyword.set"), QStringLiteral("keyword.boolean"),
                                    QStringLiteral("keyword.operator.relation"),
                                    QStringLiteral("keyword.operator.modifier"), QStringLiteral("entity.other.axis")};
    return labels.contains(label);
}

void ItemPathHighlighter::highlightItemPathSyntax(AttributedString& text, const QColor& textColor,
                                                  const QColor& secondaryTextColor, const QColor& errorColor,
                                                  VetchScriptContext& context)
{
    const qsizetype length = text.length();
    if (length == 0)
        return;
    const QString query = text.string();
    const ScriptValue reply = context.jsExport(ScriptMember::ItemPath).invoke(ScriptMember::parse, {context.string(query)});
    if (!reply.isObject() || reply.isArray() || reply.isFunction())
        qFatal("ItemPath.parse answered no object for a query");
    const QVariantMap report = reply.toDictionary();
    const QVariant keywords = report.value(QStringLiteral("keywords"));
    if (keywords.typeId() != QMetaType::QVariantList)
        qFatal("ItemPath.parse answered no \"keywords\" array");

    // Read whole before anything changes, so a broken record stops the program with the text
    // untouched.
    QList<TextRange> secondary;
    bool clamped = false;
    for (const QVariant& record : keywords.toList()) {
        const QVariantMap fields = record.toMap();
        const std::optional<qint64> offset = integerValue(fields.value(QStringLiteral("offset")));
        const QVariant label = fields.value(QStringLiteral("label"));
        const QVariant token = fields.value(QStringLiteral("text"));
        if (!offset || label.typeId() != QMetaType::QString || token.typeId() != QMetaType::QString)
            qFatal("ItemPath.parse answered a keyword without an integer \"offset\" and string \"label\" and \"text\"");
        if (isSecondaryLabel(label.toString()))
            secondary.append(clampedRange(*offset, token.toString().size(), length, clamped));
    }
    std::optional<TextRange> error;
    const QVariantMap start = report.value(QStringLiteral("error")).toMap().value(QStringLiteral("location")).toMap()
                                  .value(QStringLiteral("start")).toMap();
    if (const std::optional<qint64> offset = integerValue(start.value(QStringLiteral("offset"))))
        error = clampedRange(*offset, length - *offset, length, clamped);
    if (clamped)
        qCWarning(lcItemPathHighlighter).noquote()
            << "ItemPath.parse reported a range outside the query; clamped to its" << length << "characters:" << query;

    text.beginEditing();
    text.setAttributes({{TextAttribute::Font, Drawing::systemFont()}, {TextAttribute::ForegroundColor, textColor}},
                       TextRange(0, length));
    for (const TextRange& range : secondary)
        if (!range.isEmpty())
            text.addAttribute(TextAttribute::ForegroundColor, secondaryTextColor, range);
    if (error && !error->isEmpty())
        text.addAttribute(TextAttribute::ForegroundColor, errorColor, *error);
    text.endEditing();
}
