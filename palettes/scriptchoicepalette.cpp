/*
 * Wraps a script-side ChoicePalette object. Each accessor first checks whether construction
 * produced an object, then reads or writes a named property or invokes a method on it. Missing or
 * non-numeric answers become empty values: an empty string, -1, 0 or a null item. Failures from
 * the script engine go to the context's error reporting rather than being thrown.
 */
#include "palettes/scriptchoicepalette.h"

#include "vetch/vetchscriptcontext.h"

namespace {
const QString itemsMember = QStringLiteral("choicePaletteItems");
const QString queryMember = QStringLiteral("filterQuery");
} // namespace

void ScriptChoicePalette::warmUp(VetchScriptContext& context)
{
    const ScriptResult done = context.jsExport(QStringLiteral("ChoicePalette")).tryInvoke(QStringLiteral("warmUp"));
    if (!done.ok())
        context.reportError(*done.error);
}

ScriptChoicePalette::ScriptChoicePalette(VetchScriptContext& context)
    : m_context(context)
{
    const ScriptResult made =
        context.jsExport(QStringLiteral("ChoicePalette")).tryConstruct({context.string(QStringLiteral("title"))});
    if (!made.ok())
        context.reportError(*made.error);
    else if (!made.value.isObject())
        context.reportError({QStringLiteral("ChoicePalette: the constructor answered no object")});
    else
        m_palette = made.value;
}

void ScriptChoicePalette::setItems(const ChoicePaletteItemList& items)
{
    m_items = items;
    // The items are kept even when there is no script object, so items() still answers them.
    if (m_palette.isEmpty())
        return;
    QList<ScriptValue> wrappers;
    wrappers.reserve(items.size());
    // A null item keeps its position as a script null, so the script array lines up index for
    // index with the native list.
    for (const ChoicePaletteItemPtr& item : items)
        wrappers.append(item ? item->scriptObject(m_context) : m_context.null());
    m_palette.setProperty(itemsMember, m_context.array(wrappers));
}

QString ScriptChoicePalette::filterQuery() const
{
    if (m_palette.isEmpty())
        return {};
    const ScriptValue query = m_palette.property(queryMember);
    return query.isAbsent() ? QString() : query.toString();
}

void ScriptChoicePalette::setFilterQuery(const QString& query)
{
    if (!m_palette.isEmpty())
        m_palette.setProperty(queryMember, m_context.string(query));
}

int ScriptChoicePalette::topIndex() const
{
    if (m_palette.isEmpty())
        return -1;
    const ScriptValue top = m_palette.property(QStringLiteral("topChoicePaletteItemIndex"));
    return top.isNumber() ? top.toInt() : -1;
}

int ScriptChoicePalette::count() const
{
    if (m_palette.isEmpty())
        return 0;
    const ScriptValue count = m_palette.property(QStringLiteral("numberOfMatchingChoicePaletteItems"));
    // Negative counts are clamped to 0, so callers can loop over the rows without a check.
    return count.isNumber() ? std::max(count.toInt(), 0) : 0;
}

ChoicePaletteItemPtr ScriptChoicePalette::itemAt(int row) const
{
    if (m_palette.isEmpty())
        return nullptr;
    const ScriptResult answer =
        m_palette.tryInvoke(QStringLiteral("matchingChoicePaletteItemAtIndex"), {m_context.number(row)});
    if (!answer.ok()) {
        m_context.reportError(*answer.error);
        return nullptr;
    }
    // fromScriptValue maps the answer back to a native item; a null result is reported but still
    // returned to the caller.
    ChoicePaletteItemPtr item = ChoicePaletteItem::fromScriptValue(answer.value);
    if (!item)
        m_context.reportError({QStringLiteral("ChoicePalette: matchingChoicePaletteItemAtIndex(%1) answered no palette item")
                                   .arg(row)});
    return item;
}
