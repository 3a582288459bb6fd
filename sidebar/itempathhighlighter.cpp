#include "sidebar/itempathhighlighter.h"

#include "platform/text/attributedstring.h"
#include "platform/text/drawing.h"
#include "platform/text/textattributes.h"
#include "vetch/scriptvalue.h"
#include "vetch/vetchscriptcontext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <cmath>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(lcItemPathHighlighter, "quillet.searchbar")

// A JSON number that is an integer a script number holds exactly.
std::optional<qint64> integerValue(const QJsonValue& value)
{
    const double d = value.toDouble(0.5);
    if (!value.isDouble() || std::trunc(d) != d || std::fabs(d) > 9007199254740992.0)
        return std::nullopt;
    return qint64(d);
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

void ItemPathHighlighter::prepare(VetchScriptContext& context)
{
    static const char* const prepared = "quillet.itemPathParserPrepared";
    if (context.property(prepared).toBool())
        return;
    context.setProperty(prepared, true);
    // Between them the token kinds, the paths, the relations with and without a modifier, and
    // the errors in the middle and at the end of a query.
    for (const QString& query : {QStringLiteral("//project \"In box\"//@due <[d] today and not (@done or @text contains[i] x) "
                                                "union ancestor::*[0] except @flag = 1 ["),
                                 QStringLiteral("task Errands/@due > tomorrow or not @flag except"),
                                 // A pattern: the pattern engine is compiled on its first use.
                                 QStringLiteral("@text matches \"^(re|pre)view\\d+\"")}) {
        AttributedString scratch(query);
        highlightItemPathSyntax(scratch, Qt::black, Qt::black, Qt::black, context);
    }
}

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
    // The reply read as one JSON text: reading its records property by property costs several
    // times what the parse itself does.
    const QString json = context.globalObject().property(QStringLiteral("JSON")).invoke(QStringLiteral("stringify"), {reply}).toString();
    const QJsonObject report = QJsonDocument::fromJson(json.toUtf8()).object();
    const QJsonValue keywords = report.value(QStringLiteral("keywords"));
    if (!keywords.isArray())
        qFatal("ItemPath.parse answered no \"keywords\" array");

    // Read whole before anything changes, so a broken record stops the program with the text
    // untouched.
    QList<TextRange> secondary;
    bool clamped = false;
    for (const QJsonValue& record : keywords.toArray()) {
        const QJsonObject fields = record.toObject();
        const std::optional<qint64> offset = integerValue(fields.value(QStringLiteral("offset")));
        const QJsonValue label = fields.value(QStringLiteral("label"));
        const QJsonValue token = fields.value(QStringLiteral("text"));
        if (!offset || !label.isString() || !token.isString())
            qFatal("ItemPath.parse answered a keyword without an integer \"offset\" and string \"label\" and \"text\"");
        if (isSecondaryLabel(label.toString()))
            secondary.append(clampedRange(*offset, token.toString().size(), length, clamped));
    }
    std::optional<TextRange> error;
    const QJsonValue start = report.value(QStringLiteral("error"))[QStringLiteral("location")][QStringLiteral("start")];
    if (const std::optional<qint64> offset = integerValue(start[QStringLiteral("offset")]))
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
