/*
 * Implements the host's outline handle by calling the outline's script object. Queries and edits
 * are method calls. Grouping passes host functions that the script may run. Listeners are host
 * functions registered with the script, and disposing the script's answer ends them. Loading goes
 * through replaceContentsWithSerialization. The UTF-8 forms decode the bytes in the context and
 * meanwhile start a TagColumnsReading, which is handed to the outline only after a successful
 * load. Saving asks for serializePieces and writes each piece to the device. The Vetch namespace
 * functions make outlines and drive the ItemPath export.
 */
#include "vetch/outline/outline.h"

#include "vetch/outline/tagcolumnsreading.h"
#include "vetch/outline/vetchexport.h"
#include "vetch/scriptexception.h"
#include "vetch/vetchscriptcontext.h"

#include <QBuffer>
#include <utility>

namespace {

// Reports to the context of the value concerned, or without a context when that value has none.
void report(const ScriptError& error, const ScriptValue& about)
{
    if (VetchScriptContext* host = about.context())
        host->reportError(error);
    else
        VetchScriptContext::reportWithoutContext(error);
}

// A call whose answer must be a string; a failure or any other answer is reported.
std::optional<QString> stringAnswer(const ScriptValue& outline, const QString& method, const QList<ScriptValue>& args)
{
    // A thrown script error comes back in result.error and is reported here, so the caller only
    // sees none.
    const ScriptResult result = outline.tryInvoke(method, args);
    if (result.error) {
        report(*result.error, outline);
        return std::nullopt;
    }
    // A failed call and a non-string answer both give none, so the caller can tell them apart only
    // by the report.
    if (!result.value.isString()) {
        report(ScriptError{QStringLiteral("TypeError: the outline's %1 answered no text").arg(method)}, outline);
        return std::nullopt;
    }
    return result.value.toString();
}

// A script function that runs fn. It holds its own copy: a script may keep the function
// past the call that it was made for.
ScriptValue runner(VetchScriptContext& context, const QString& name, const std::function<void()>& fn)
{
    // The captured copy of fn lives as long as the script function. The function answers a default
    // ScriptValue whatever fn does.
    return context.function(name, [fn](const QList<ScriptValue>&) {
        fn();
        return ScriptValue();
    });
}

} // namespace

Outline::Outline(ScriptValue jsOutline)
    : m_outline(std::move(jsOutline))
{
}

VetchScriptContext* Outline::context() const
{
    VetchScriptContext* host = m_outline.context();
    // Unlike ItemType::context, this reports even an empty handle that has no context.
    if (!host)
        report(ScriptError{QStringLiteral("an outline was used without a script context")}, m_outline);
    return host;
}

bool Outline::contains(const ItemType& item) const
{
    // Membership is identity between the item's outline object and this one. An empty item is
    // never contained.
    return !item.isEmpty() && item.jsOutline().strictEquals(m_outline);
}

ItemType Outline::root() const
{
    // Needs no context: it only reads a property.
    return ItemType(m_outline.property(ScriptMember::root));
}

std::optional<ItemType> Outline::itemForID(const QString& id) const
{
    VetchScriptContext* host = context();
    if (!host)
        return std::nullopt;
    const ScriptValue item = m_outline.invoke(ScriptMember::getItemForID, {host->string(id)});
    // An absent answer means no item has that ID.
    if (item.isAbsent())
        return std::nullopt;
    return ItemType(item);
}

QList<ItemType> Outline::evaluateItemPath(const QString& path) const
{
    VetchScriptContext* host = context();
    if (!host)
        return {};
    return toItemTypeArray(m_outline.invoke(ScriptMember::evaluateItemPath, {host->string(path)}));
}

ItemType Outline::createItem(const QString& text) const
{
    VetchScriptContext* host = context();
    if (!host)
        return {};
    return ItemType(m_outline.invoke(ScriptMember::createItem, {host->string(text)}));
}

ItemType Outline::cloneItem(const ItemType& item, CloneDepth depth) const
{
    VetchScriptContext* host = context();
    // An empty item gives an empty handle without calling the script.
    if (!host || item.isEmpty())
        return {};
    // The boolean is true only for CloneDepth::Deep.
    return ItemType(m_outline.invoke(ScriptMember::cloneItem, {item.jsItem(), host->boolean(depth == CloneDepth::Deep)}));
}

QList<ItemType> Outline::cloneItems(const QList<ItemType>& items, CloneDepth depth) const
{
    VetchScriptContext* host = context();
    if (!host)
        return {};
    return toItemTypeArray(m_outline.invoke(ScriptMember::cloneItems,
                                            {fromItemTypeArray(items, *host), host->boolean(depth == CloneDepth::Deep)}));
}

void Outline::groupUndo(const std::function<void()>& fn) const
{
    VetchScriptContext* host = context();
    if (!host)
        return;
    // fn runs only if and when the script calls the function passed to it. Without a context, fn
    // never runs.
    m_outline.invoke(ScriptMember::groupUndo, {runner(*host, QStringLiteral("groupUndo"), fn)});
}

void Outline::groupChanges(const std::function<void()>& fn) const
{
    VetchScriptContext* host = context();
    if (!host)
        return;
    // As with groupUndo, fn never runs when there is no context.
    m_outline.invoke(ScriptMember::groupChanges, {runner(*host, QStringLiteral("groupChanges"), fn)});
}

void Outline::updateChangeCount(ChangeKind kind) const
{
    if (VetchScriptContext* host = context())
        m_outline.invoke(ScriptMember::updateChangeCount, {kind.toScriptValue(*host)});
}

Disposable Outline::subscribe(const QString& method, const QString& name,
                              std::function<void(const QList<ScriptValue>&)> fn) const
{
    VetchScriptContext* host = context();
    // Without a context, the answer is a default Disposable that ends nothing.
    if (!host)
        return {};
    // The script keeps the function (and fn with it) until the subscription is disposed and
    // the engine collects it.
    const ScriptValue listener = host->function(name, [fn = std::move(fn)](const QList<ScriptValue>& args) {
        fn(args);
        return ScriptValue();
    });
    // Whatever the subscribe method answers becomes the Disposable, without checking.
    return Disposable(m_outline.invoke(method, {listener}));
}

Disposable Outline::observeChangeCount(std::function<void(ChangeKind)> fn) const
{
    return subscribe(ScriptMember::onDidUpdateChangeCount, QStringLiteral("observeChangeCount"),
                     [fn = std::move(fn)](const QList<ScriptValue>& args) {
                         // A missing first argument is read as a default value. Both it and an
                         // unknown value reach the throw, so fn is called only with a known kind.
                         const ScriptValue value = args.value(0);
                         const std::optional<ChangeKind> kind = ChangeKind::fromScriptValue(value);
                         if (!kind) // a failed native call: the script reports it where it called
                             throw ScriptException{ScriptException::TypeError,
                                                   QStringLiteral("unknown change kind \"%1\"").arg(value.toString())};
                         fn(*kind);
                     });
}

Disposable Outline::onDidChange(std::function<void()> fn) const
{
    return subscribe(ScriptMember::onDidChange, QStringLiteral("onDidChange"),
                     [fn = std::move(fn)](const QList<ScriptValue>&) { fn(); });
}

QString Outline::metadataText() const
{
    const ScriptValue text = m_outline.property(ScriptMember::metadataText);
    // A non-string value reads as empty. The read needs no context.
    return text.isString() ? text.toString() : QString();
}

void Outline::setMetadataText(const QString& text) const
{
    if (VetchScriptContext* host = context())
        m_outline.setProperty(ScriptMember::metadataText, host->string(text));
}

std::optional<QString> Outline::serialize(const QVariantMap& options) const
{
    VetchScriptContext* host = context();
    if (!host)
        return std::nullopt;
    // The context converts the options map to a script value before the call.
    return stringAnswer(m_outline, ScriptMember::serialize, {host->fromVariant(options)});
}

bool Outline::replaceContentsWithSerialization(const QString& text, const QVariantMap& options) const
{
    VetchScriptContext* host = context();
    if (!host)
        return false;
    const ScriptResult result = m_outline.tryInvoke(ScriptMember::replaceContentsWithSerialization,
                                                    {host->string(text), host->fromVariant(options)});
    // The error is reported here, and the caller gets only false.
    if (result.error)
        host->reportError(*result.error);
    return result.ok();
}

std::optional<QString> Outline::replaceContentsWithUtf8(QByteArrayView utf8, const QVariantMap& options) const
{
    // The view's bytes must outlive the buffer. They do, because the overload below finishes
    // before this returns.
    QByteArray bytes = QByteArray::fromRawData(utf8.data(), utf8.size()); // no copy
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return replaceContentsWithUtf8(buffer, options);
}

std::optional<QString> Outline::replaceContentsWithUtf8(QIODevice& device, const QVariantMap& options) const
{
    VetchScriptContext* host = context();
    if (!host)
        return QStringLiteral("the outline has no script context");
    // A large file's common tags are read on other threads meanwhile, for the first query: from
    // the start, so that they are read by the time the script has read the lines.
    const std::shared_ptr<TagColumnsReading> columns = TagColumnsReading::start(device);
    QString error;
    const ScriptValue text = host->stringFromUtf8(device, &error);
    // An empty decoded value means decoding failed. Its message is answered, and the script is not
    // called, so the outline keeps its contents.
    if (text.isEmpty())
        return error;
    const ScriptResult result = m_outline.tryInvoke(ScriptMember::replaceContentsWithSerialization, {text, host->fromVariant(options)});
    if (!result.error) {
        // The tag columns go to the outline only after a successful load. On failure they are
        // dropped with the shared pointer.
        if (columns)
            columns->handTo(*host, *this);
        return std::nullopt;
    }
    host->reportError(*result.error);
    // The message is answered after the report. A none answer means success.
    return result.error->message;
}

std::optional<QString> Outline::writeSerialization(QIODevice& device) const
{
    VetchScriptContext* host = context();
    if (!host)
        return QStringLiteral("the outline has no script context");
    // Asks the script for the text as an array of pieces, rather than one string.
    const ScriptResult result = m_outline.tryInvoke(ScriptMember::serializePieces, {});
    if (result.error) {
        host->reportError(*result.error);
        return result.error->message;
    }
    if (!result.value.isArray())
        return QStringLiteral("the outline could not be written as text");
    QString error;
    // Each piece is written in order. The first failed write stops the loop with its message, and
    // the pieces already written stay on the device.
    for (const ScriptValue& piece : result.value.toArray())
        if (!host->writeUtf8(piece, device, &error))
            return error;
    return std::nullopt;
}

std::optional<QString> Outline::serializeItems(const QList<ItemType>& items, const QVariantMap& options) const
{
    VetchScriptContext* host = context();
    if (!host)
        return std::nullopt;
    return stringAnswer(m_outline, ScriptMember::serializeItems, {fromItemTypeArray(items, *host), host->fromVariant(options)});
}

std::optional<QList<ItemType>> Outline::deserializeItems(const QString& text, const QVariantMap& options) const
{
    VetchScriptContext* host = context();
    if (!host)
        return std::nullopt;
    const ScriptValue items = m_outline.invoke(ScriptMember::deserializeItems, {host->string(text), host->fromVariant(options)});
    // A non-array answer gives none, which callers can tell apart from an empty list of items.
    if (!items.isArray())
        return std::nullopt;
    return toItemTypeArray(items);
}

namespace Vetch {

Outline makeOutline(VetchScriptContext& context, const std::optional<QString>& type, const std::optional<QString>& text)
{
    const ScriptValue outline =
        member(context, Vetch::ScriptMember::makeOutline)
            .call({type ? context.string(*type) : context.undefined(), text ? context.string(*text) : context.undefined()});
    // The answer must be an object. Otherwise the program stops, because no Outline could be made.
    if (!outline.isObject())
        qFatal("The editor script's Vetch.makeOutline made no outline");
    return Outline(outline);
}

void warmUpItemPaths(VetchScriptContext& context)
{
    // A failure is reported and otherwise ignored.
    const ScriptResult done = context.jsExport(QStringLiteral("ItemPath")).tryInvoke(QStringLiteral("warmUp"));
    if (!done.ok())
        context.reportError(*done.error);
}

bool readAheadItemPaths(VetchScriptContext& context, const Outline& outline, int budgetMs)
{
    // readAhead gets the outline and the budget in milliseconds. A failure is reported and answers
    // false. Otherwise the answer is read as a boolean.
    const ScriptResult more = context.jsExport(QStringLiteral("ItemPath"))
                                  .tryInvoke(QStringLiteral("readAhead"), {outline.jsOutline(), context.number(budgetMs)});
    if (!more.ok()) {
        context.reportError(*more.error);
        return false;
    }
    return more.value.toBool();
}

} // namespace Vetch
