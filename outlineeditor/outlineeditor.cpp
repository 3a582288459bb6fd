/*
 * Wraps a script-side outline editor object. The native editor constructs it through the script
 * context's exported class, forwards calls and properties to it, and converts its answers into
 * native values. create() puts the editor into a shared_ptr before construct() runs, because
 * construct() hands weak_from_this() to the text storage and to the script proxy. Until
 * construction succeeds m_jsOutlineEditor is absent, and the helpers check for that and answer
 * empty values. The editor also owns the lazily made sidebar, the style computed from its style
 * sheet, and the pasteboard items it hands out.
 */
#include "outlineeditor/outlineeditor.h"

#include "outlineeditor/evaluationenvelope.h"
#include "outlineeditor/outlineeditortextstorage.h"
#include "outlineeditor/outlineeditorweakproxy.h"
#include "outlineeditor/outlinesidebar.h"
#include "outlineeditor/scriptgeometry.h"
#include "outlineeditor/itempasteboardprovider.h"
#include "style/stylesheet.h"
#include "vetch/vetchscriptcontext.h"

#include "quillet_config.h"

#include <cmath>

namespace {
constexpr int MaximumItemIndent = 1000;
} // namespace

OutlineEditorCreation OutlineEditor::create(const Outline& outline, const std::shared_ptr<StyleSheet>& styleSheet,
                                            VetchScriptContext& context)
{
    // A shared_ptr must own the editor before construct() runs, since weak_from_this() is empty
    // until then.
    std::shared_ptr<OutlineEditor> editor(new OutlineEditor(outline, context));
    if (std::optional<ScriptError> error = editor->construct(styleSheet)) {
        // The cause is kept with a prefix. The failed editor is dropped here, and its destructor
        // then runs on an object whose script editor was never made.
        error->message = QStringLiteral("the script editor could not be made: ") + error->message;
        return {nullptr, error};
    }
    return {editor, std::nullopt};
}

OutlineEditor::OutlineEditor(const Outline& outline, VetchScriptContext& context)
    : m_outline(outline), m_context(&context), m_textStorage(std::make_unique<OutlineEditorTextStorage>())
{
}

std::optional<ScriptError> OutlineEditor::construct(const std::shared_ptr<StyleSheet>& styleSheet)
{
    // A missing script outline or missing exports aborts through qFatal, whereas a missing or
    // failing editor class only returns an error.
    if (!m_outline.jsOutline().isObject())
        qFatal("OutlineEditor: the outline has no script outline object");
    m_textStorage->setOutlineEditor(weak_from_this());

    const ScriptValue exports = m_context->exports();
    if (exports.isAbsent())
        qFatal("OutlineEditor: the script context has no exports");
    const ScriptValue editorClass = exports.property(QStringLiteral("OutlineEditor"));
    if (!editorClass.isFunction())
        return ScriptError{QStringLiteral("the editor script's exports have no class \"OutlineEditor\"")};
    // The proxy already refers to this editor and the storage to it, so text the script editor
    // pushes while it is being constructed reaches the storage (as a script edit: there is no
    // script editor object yet).
    const ScriptValue proxy = OutlineEditorWeakProxy::create(weak_from_this(), *m_context);
    // The arguments are, in order, the script outline, the style sheet's script object (or
    // undefined), and the weak proxy.
    ScriptResult made = editorClass.tryConstruct(
        {m_outline.jsOutline(), styleSheet ? styleSheet->jsStyleSheet() : m_context->undefined(), proxy});
    if (made.error)
        return made.error;
    // A constructor that answers a non-object, such as a number, is rejected, with that value's
    // string form in the message.
    if (!made.value.isObject())
        return ScriptError{QStringLiteral("\"OutlineEditor\" answered %1, not an editor").arg(made.value.toString())};
    m_jsOutlineEditor = made.value;
    // The sidebar is made from the script editor when first asked for (outlineSidebar()): a
    // window asks after its editor's first screen, so a large outline shows without waiting for it.
    // Unregistered, the editor would miss the other editors' refreshes: no editor either. The
    // release then ends the script editor.
    return editorClass.tryInvoke(ScriptMember::addOutlineEditor, {m_jsOutlineEditor}).error;
}

OutlineEditor::~OutlineEditor()
{
    // Every weak reference to this editor (storage, storage items, proxy) already answers none,
    // so nothing the script does from here on reaches this half-released object.
    if (m_outlineSidebar)
        m_outlineSidebar->destroy();
    m_textStorage->cleanUp();
    // Only a script editor that was actually made is told to destroy itself; after a failed
    // construct() there is nothing to tell.
    if (!m_jsOutlineEditor.isAbsent())
        m_jsOutlineEditor.invoke(ScriptMember::destroy);
}

// --- script access

ScriptValue OutlineEditor::call(const QString& method, const QList<ScriptValue>& args) const
{
    // Before construction, or after it failed, every call answers an absent value instead of
    // reaching the script.
    if (m_jsOutlineEditor.isAbsent())
        return ScriptValue();
    return m_jsOutlineEditor.invoke(method, args);
}

ScriptValue OutlineEditor::read(const QString& property) const
{
    return m_jsOutlineEditor.isAbsent() ? ScriptValue() : m_jsOutlineEditor.property(property);
}

void OutlineEditor::write(const QString& property, const ScriptValue& value) const
{
    if (!m_jsOutlineEditor.isAbsent())
        m_jsOutlineEditor.setProperty(property, value);
}

std::optional<ItemType> OutlineEditor::optionalItem(const QString& property) const
{
    const ScriptValue value = read(property);
    // An absent property gives none; any other value is wrapped in ItemType without a check.
    if (value.isAbsent())
        return std::nullopt;
    return ItemType(value);
}

ScriptValue OutlineEditor::itemOr(const std::optional<ItemType>& item, const ScriptValue& absent) const
{
    // An empty item counts as absent, so the caller's fallback goes to the script instead.
    return item && !item->isEmpty() ? item->jsItem() : absent;
}

ScriptValue OutlineEditor::options(const QVariantMap& options) const
{
    // An empty map becomes a fresh empty script object instead of a converted one.
    return options.isEmpty() ? m_context->object() : m_context->fromVariant(options);
}

ScriptValue OutlineEditor::number(double value) const
{
    return m_context->number(value);
}

// --- native fields

OutlineSidebarType* OutlineEditor::outlineSidebar() const
{
    // Made once and cached, even from this const method. Nothing is made before the script editor
    // exists.
    if (!m_outlineSidebar && !m_jsOutlineEditor.isAbsent()) {
        // None while the editor is being released (no holder is left to show it).
        if (const std::shared_ptr<const OutlineEditor> self = weak_from_this().lock())
            m_outlineSidebar = std::make_unique<OutlineSidebar>(std::const_pointer_cast<OutlineEditor>(self), *m_context);
    }
    return m_outlineSidebar.get();
}

OutlineEditorViewControllerBase* OutlineEditor::outlineEditorViewController() const
{
    return m_outlineEditorViewController.data();
}

void OutlineEditor::setOutlineEditorViewController(OutlineEditorViewControllerBase* controller)
{
    m_outlineEditorViewController = controller;
}

// --- style

void OutlineEditor::setStyleSheet(const std::shared_ptr<StyleSheet>& styleSheet)
{
    m_styleSheet = styleSheet;
    // The script editor gets the new sheet, or undefined when it is cleared, before the style
    // element is read, so the key path is computed against the new sheet.
    write(ScriptMember::styleSheet, styleSheet ? styleSheet->jsStyleSheet() : m_context->undefined());
    if (styleSheet) {
        const ScriptValue element = read(ScriptMember::editorStyleElement);
        m_computedStyle = styleSheet->computedStyle(styleSheet->computedStyleKeyPath(element));
    } else {
        m_computedStyle.reset();
    }
    const std::optional<int> indent = m_computedStyle ? m_computedStyle->integer(QStringLiteral("item-indent")) : std::nullopt;
    // Clamped to 0 through 1000: for example, 1500 becomes 1000 and -4 becomes 0. No style sheet,
    // or no item-indent value, gives 17.
    m_computedItemIndent = indent ? std::clamp(*indent, 0, MaximumItemIndent) : 17;
}

// --- evaluation, guides, links, pasteboard

std::optional<QVariant> OutlineEditor::evaluateScript(const QString& script, const std::optional<QVariant>& options)
{
    if (m_jsOutlineEditor.isAbsent())
        return std::nullopt;
    QList<ScriptValue> args{m_context->string(script)};
    if (options) {
        // Options that cannot be written as JSON are left out, and the script is still evaluated
        // with the script text alone.
        if (const std::optional<QString> json = EvaluationEnvelope::wrap(*options))
            args.append(m_context->string(*json));
    }
    const ScriptValue reply = call(ScriptMember::evaluateScript, args);
    // The reply is read as text. Empty text, text that is not JSON, or an object without the
    // envelope key gives none.
    return EvaluationEnvelope::unwrap(reply.toString());
}

QList<TextRange> OutlineEditor::guideRangesForOverlappingRange(TextRange range) const
{
    if (m_jsOutlineEditor.isAbsent())
        return {};
    const ScriptValue answer = call(ScriptMember::getGuideRangesInRange,
                                    {number(double(range.location)), number(double(range.length))});
    if (answer.isAbsent())
        return {};
    const QJsonArray values = ScriptGeometry::arrayFromScript(answer);
    // Any value that is not a finite, non-negative whole number discards the whole answer: for
    // example, [0, 5, 2.5, 1] gives no ranges at all.
    for (const QJsonValue& value : values) {
        const double n = value.toDouble(-1);
        if (!value.isDouble() || !std::isfinite(n) || n < 0 || n != std::trunc(n))
            return {};
    }
    QList<TextRange> ranges;
    // Values are taken in pairs of location and length, and an odd trailing value is ignored. For
    // example, [0, 5, 10] gives only the pair (0, 5). A pair that rangeFromNumbers() rejects
    // against the storage length is skipped.
    for (qsizetype i = 0; i + 1 < values.size(); i += 2) {
        if (auto guide = ScriptGeometry::rangeFromNumbers(values.at(i).toDouble(), values.at(i + 1).toDouble(),
                                                          m_textStorage->length(), "guide range"))
            ranges.append(*guide);
    }
    return ranges;
}

bool OutlineEditor::clickedOnItemLink(const ItemType& item, const QString& link)
{
    return call(ScriptMember::clickedOnItemLink, {item.jsItem(), m_context->string(link)}).toBool();
}

QString OutlineEditor::itemReferencePasteboardType()
{
    return QStringLiteral(QUILLET_ID_PREFIX ".ItemReferencePboardType");
}

PasteboardItem* OutlineEditor::pasteboardItem(const ItemType& item)
{
    auto pasteboardItem = std::make_unique<PasteboardItem>();
    const QString referenceType = itemReferencePasteboardType();
    // The reference text is written at once under the reference type, so a drop can read the items
    // back without the plain text ever being made.
    pasteboardItem->setString(serializeItems({item}, {{QStringLiteral("type"), referenceType}}), referenceType);
    // The plain text is made only when a receiver asks for it, while the editor lives.
    ItemPasteboardProvider::promiseWritableTypes(*pasteboardItem, weak_from_this());
    // The editor keeps ownership and returns a raw pointer, which stays valid until
    // releasePasteboardItem() or the editor's destruction.
    m_pasteboardItems.push_back(std::move(pasteboardItem));
    return m_pasteboardItems.back().get();
}

void OutlineEditor::releasePasteboardItem(const PasteboardItem* item)
{
    // Removes by identity; a null or unknown pointer removes nothing.
    std::erase_if(m_pasteboardItems, [item](const std::unique_ptr<PasteboardItem>& held) { return held.get() == item; });
}
