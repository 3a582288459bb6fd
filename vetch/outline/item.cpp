/*
 * Implements the host's item handle by calling the item's script object. Reads are property
 * lookups. Changes and queries are method calls under the ScriptMember names. Lists go through
 * script arrays of the same item objects. Methods that must build script values first get the
 * context from the item through context(). That method reports a non-empty item whose context is
 * gone, and the call then does nothing. Numbers and dates read from the script are checked for
 * range and validity before use. Two converters registered at initialisation let items and item
 * lists pass through variant maps.
 */
#include "vetch/outline/item.h"

#include "vetch/outline/vetchexport.h"
#include "vetch/scriptconverter.h"
#include "vetch/vetchscriptcontext.h"

#include <climits>
#include <cmath>
#include <utility>

namespace {

// The largest whole number a script number holds exactly (2^53 - 1).
constexpr qint64 maxExactInteger = (qint64(1) << 53) - 1;

// Sends the error to the context of the value it is about, or to the context-free reporter when
// that value has none.
void report(const QString& message, const ScriptValue& about)
{
    const ScriptError error{message};
    if (VetchScriptContext* host = about.context())
        host->reportError(error);
    else
        VetchScriptContext::reportWithoutContext(error);
}

// Items are their script objects: an item in an options map or list reaches the script as
// itself. Registered when this file is linked in, which every program that makes items does.
[[maybe_unused]] const bool itemConversionsRegistered = [] {
    // Runs during static initialisation, before any item is made. An empty item converts to
    // undefined, not to an empty object.
    ScriptConverter::registerConversion(QMetaType::fromType<ItemType>(), [](VetchScriptContext& context, const QVariant& value) {
        const ItemType item = value.value<ItemType>();
        return item.isEmpty() ? context.undefined() : item.jsItem();
    });
    ScriptConverter::registerConversion(QMetaType::fromType<QList<ItemType>>(), [](VetchScriptContext& context, const QVariant& value) {
        // A list becomes a script array of the same objects, in the same order.
        return fromItemTypeArray(value.value<QList<ItemType>>(), context);
    });
    // The flag only exists so that the lambda runs once at initialisation.
    return true;
}();

} // namespace

ItemType::ItemType(ScriptValue jsItem)
    : m_item(std::move(jsItem))
{
}

VetchScriptContext* ItemType::context() const
{
    VetchScriptContext* host = m_item.context();
    // Only a non-empty handle without a context is reported. An empty handle answers nullptr
    // silently.
    if (!host && !m_item.isEmpty())
        report(QStringLiteral("an item was used after its script context was gone"), m_item);
    return host;
}

std::optional<ItemType> ItemType::itemMember(const QString& name) const
{
    const ScriptValue value = m_item.property(name);
    // An absent value becomes none. Any other value is taken as an item without checking.
    if (value.isAbsent())
        return std::nullopt;
    return ItemType(value);
}

QString ItemType::stringMember(const QString& name) const
{
    const ScriptValue value = m_item.property(name);
    return value.isAbsent() ? QString() : value.toString();
}

ScriptValue ItemType::jsOutline() const { return m_item.property(ScriptMember::outline); }
QString ItemType::id() const { return stringMember(ScriptMember::id); }
QString ItemType::type() const { return getAttribute(QStringLiteral("data-type")).value_or(QString()); }

int ItemType::depth() const
{
    const ScriptValue value = m_item.property(ScriptMember::depth);
    // A non-number becomes NaN, so the single range check below rejects it too.
    const double depth = value.isNumber() ? value.toNumber() : std::nan("");
    // Accepts only whole numbers from 0 to INT_MAX. For example, 2.5, -1, Infinity and 3e10 each
    // fall through, are reported and answer 0.
    if (std::isfinite(depth) && depth >= 0 && depth <= double(INT_MAX) && depth == std::floor(depth))
        return int(depth);
    // An empty handle answers 0 without a report.
    if (!isEmpty())
        report(QStringLiteral("TypeError: an item's depth is not a whole number (%1)").arg(value.toString()), m_item);
    return 0;
}

std::optional<ItemType> ItemType::parent() const { return itemMember(ScriptMember::parent); }
std::optional<ItemType> ItemType::firstChild() const { return itemMember(ScriptMember::firstChild); }
std::optional<ItemType> ItemType::lastChild() const { return itemMember(ScriptMember::lastChild); }
std::optional<ItemType> ItemType::previousSibling() const { return itemMember(ScriptMember::previousSibling); }
std::optional<ItemType> ItemType::nextSibling() const { return itemMember(ScriptMember::nextSibling); }

QList<ItemType> ItemType::children() const
{
    return toItemTypeArray(m_item.property(ScriptMember::children));
}

bool ItemType::isAncestorOf(const ItemType& item) const
{
    // Answers false without calling the script if either handle is empty.
    if (isEmpty() || item.isEmpty())
        return false;
    return m_item.invoke(ScriptMember::isAncestorOf, {item.m_item}).toBool();
}

void ItemType::insertChildren(const QList<ItemType>& items, const std::optional<ItemType>& beforeSibling) const
{
    VetchScriptContext* host = context();
    if (!host)
        return;
    // With no sibling, undefined is sent, which places the items after the last child.
    m_item.invoke(ScriptMember::insertChildren,
                  {fromItemTypeArray(items, *host), beforeSibling ? beforeSibling->m_item : host->undefined()});
}

void ItemType::appendChildren(const QList<ItemType>& items) const
{
    if (VetchScriptContext* host = context())
        m_item.invoke(ScriptMember::appendChildren, {fromItemTypeArray(items, *host)});
}

void ItemType::removeFromParent() const
{
    // Needs no context because it passes no arguments. An empty handle skips the call.
    if (!isEmpty())
        m_item.invoke(ScriptMember::removeFromParent);
}

bool ItemType::hasAttribute(const QString& name) const
{
    VetchScriptContext* host = context();
    // False without a context, and the script is then never called.
    return host && m_item.invoke(ScriptMember::hasAttribute, {host->string(name)}).toBool();
}

std::optional<QString> ItemType::getAttribute(const QString& name) const
{
    VetchScriptContext* host = context();
    if (!host)
        return std::nullopt;
    const ScriptValue value = m_item.invoke(ScriptMember::getAttribute, {host->string(name)});
    // An absent answer means no attribute. Any other answer is converted to text.
    if (value.isAbsent())
        return std::nullopt;
    return value.toString();
}

std::optional<ScriptValue> ItemType::getAttribute(const QString& name, const QString& className) const
{
    VetchScriptContext* host = context();
    if (!host)
        return std::nullopt;
    // The conversion to className happens in the script. This overload only passes the name and
    // the class name.
    return m_item.invoke(ScriptMember::getAttribute, {host->string(name), host->string(className)}).selfOrNil();
}

std::optional<QDateTime> ItemType::getDateAttribute(const QString& name) const
{
    const std::optional<ScriptValue> value = getAttribute(name, QStringLiteral("Date"));
    // A missing value and an invalid date both answer none.
    const QDateTime date = value ? value->toDateTime() : QDateTime();
    if (!date.isValid())
        return std::nullopt;
    return date.toLocalTime();
}

std::optional<double> ItemType::getNumberAttribute(const QString& name) const
{
    const std::optional<ScriptValue> value = getAttribute(name, QStringLiteral("Number"));
    // Non-number answers, NaN and infinities all answer none.
    if (!value || !value->isNumber() || !std::isfinite(value->toNumber()))
        return std::nullopt;
    return value->toNumber();
}

void ItemType::setAttribute(const QString& name, const QString& value) const
{
    if (VetchScriptContext* host = context())
        m_item.invoke(ScriptMember::setAttribute, {host->string(name), host->string(value)});
}

void ItemType::setAttribute(const QString& name, qint64 value) const
{
    VetchScriptContext* host = context();
    if (!host)
        return;
    // Past 2^53 a script number is no longer exact; the decimal text is, and reads the same.
    const bool exact = value >= -maxExactInteger && value <= maxExactInteger;
    m_item.invoke(ScriptMember::setAttribute,
                  {host->string(name), exact ? host->number(double(value)) : host->string(QString::number(value))});
}

void ItemType::removeAttribute(const QString& name) const
{
    if (VetchScriptContext* host = context())
        m_item.invoke(ScriptMember::removeAttribute, {host->string(name)});
}

QString ItemType::plainText() const { return stringMember(ScriptMember::plainText); }
QString ItemType::body() const { return stringMember(ScriptMember::body); }

void ItemType::setBody(const QString& body) const
{
    // Written as a property assignment, unlike attributes, which go through a method call.
    if (VetchScriptContext* host = context())
        m_item.setProperty(ScriptMember::body, host->string(body));
}

QList<ItemType> ItemType::getCommonAncestors(const QList<ItemType>& items)
{
    if (items.isEmpty())
        return {};
    VetchScriptContext* host = nullptr;
    // The context comes from the first item that has one. Empty items are skipped silently. A
    // non-empty item whose context is gone is reported by context() and also skipped.
    for (const ItemType& item : items) {
        if (!item.isEmpty() && (host = item.context()))
            break;
    }
    // When no item has a context, the answer is an empty list.
    if (!host)
        return {};
    // The script's getCommonAncestors is called as a plain function on the Vetch exports, with the
    // whole list as one array argument.
    return toItemTypeArray(Vetch::member(*host, ScriptMember::getCommonAncestors).call({fromItemTypeArray(items, *host)}));
}

QList<ItemType> toItemTypeArray(const ScriptValue& array)
{
    QList<ItemType> items;
    const QList<ScriptValue> elements = array.toArray();
    items.reserve(elements.size());
    // Elements are wrapped as they stand, without checking that each is an item.
    for (const ScriptValue& element : elements)
        items.append(ItemType(element));
    return items;
}

ScriptValue fromItemTypeArray(const QList<ItemType>& items, VetchScriptContext& context)
{
    QList<ScriptValue> elements;
    elements.reserve(items.size());
    for (const ItemType& item : items)
        elements.append(item.jsItem());
    return context.array(elements);
}
