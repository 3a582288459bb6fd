// The members of OutlineEditor that pass straight to the script editor.
#include "outlineeditor/outlineeditor.h"

#include "outlineeditor/outlineeditortextstorage.h"
#include "outlineeditor/scriptgeometry.h"
#include "vetch/vetchscriptcontext.h"

// --- selection

TextRange OutlineEditor::selectedRange() const
{
    // The script's selection is an object whose location and length properties are read as
    // numbers.
    const ScriptValue selection = read(ScriptMember::selection);
    const auto location = ScriptGeometry::checkedCount(selection.property(QStringLiteral("location")).toNumber(),
                                                       "selection location");
    const auto length = ScriptGeometry::checkedCount(selection.property(QStringLiteral("length")).toNumber(),
                                                     "selection length");
    // If either number fails checkedCount, the selection reads as the empty range at 0.
    if (!location || !length)
        return TextRange(0, 0);
    // Clamped to the storage's length, so the range can be used on the text even when the script's
    // selection runs past it.
    return TextRange(*location, *length).clamped(m_textStorage->length());
}

void OutlineEditor::setSelectedRange(TextRange range)
{
    // Not-found or negative ranges are ignored.
    if (range.isNotFound() || range.location < 0 || range.length < 0)
        return;
    // The range's start becomes the head and its end the anchor: a range at 3 of length 4 moves
    // the selection with head 3 and anchor 7.
    moveSelectionToRange(range.location, range.end());
}

QList<ItemType> OutlineEditor::selectedItems() const
{
    // Both this method and displayedSelectedItems read the selection object afresh and differ only
    // in the property they convert.
    return toItemTypeArray(read(ScriptMember::selection).property(ScriptMember::selectedItems));
}

QList<ItemType> OutlineEditor::displayedSelectedItems() const
{
    return toItemTypeArray(read(ScriptMember::selection).property(ScriptMember::displayedSelectedItems));
}

void OutlineEditor::moveSelectionToItems(const ItemType& head, std::optional<qsizetype> headOffset,
                                         const std::optional<ItemType>& anchor, std::optional<qsizetype> anchorOffset)
{
    // Missing offsets and a missing anchor are passed as undefined rather than left out, so the
    // arguments keep their positions.
    const ScriptValue undefined = m_context->undefined();
    call(ScriptMember::moveSelectionToItems,
         {head.jsItem(), headOffset ? number(double(*headOffset)) : undefined, itemOr(anchor, undefined),
          anchorOffset ? number(double(*anchorOffset)) : undefined});
}

void OutlineEditor::moveSelectionToRange(qsizetype head, std::optional<qsizetype> anchor)
{
    // Offsets cross into the script as doubles.
    call(ScriptMember::moveSelectionToRange,
         {number(double(head)), anchor ? number(double(*anchor)) : m_context->undefined()});
}

void OutlineEditor::focus()
{
    call(ScriptMember::focus);
}

// --- what is displayed

std::optional<ItemType> OutlineEditor::hoistedItem() const
{
    const std::optional<ItemType> item = optionalItem(ScriptMember::hoistedItem);
    // A missing hoisted item only logs a warning; callers still get the empty optional.
    if (!item)
        qCWarning(lcOutlineEditor, "the script editor answered no hoisted item");
    return item;
}

void OutlineEditor::setHoistedItem(const ItemType& item)
{
    write(ScriptMember::hoistedItem, item.jsItem());
}

std::optional<ItemType> OutlineEditor::focusedItem() const
{
    return optionalItem(ScriptMember::focusedItem);
}

void OutlineEditor::setFocusedItem(const std::optional<ItemType>& item)
{
    // Clearing the focus writes undefined, whereas the mouse-over setters below write null.
    write(ScriptMember::focusedItem, itemOr(item, m_context->undefined()));
}

QString OutlineEditor::itemPathFilter() const
{
    const ScriptValue filter = read(ScriptMember::itemPathFilter);
    // An absent script value reads as an empty QString.
    return filter.isAbsent() ? QString() : filter.toString();
}

void OutlineEditor::setItemPathFilter(const QString& filter)
{
    write(ScriptMember::itemPathFilter, m_context->string(filter));
}

EditorState OutlineEditor::editorState() const
{
    // Each of the three parts is a separate read from the script editor.
    return {hoistedItem(), focusedItem(), itemPathFilter()};
}

void OutlineEditor::setEditorState(const EditorState& state)
{
    const ScriptValue undefined = m_context->undefined();
    // A fresh object is built and written in one assignment, with each missing part set to
    // undefined.
    ScriptValue object = m_context->object();
    object.setProperty(ScriptMember::hoistedItem, itemOr(state.hoistedItem, undefined));
    object.setProperty(ScriptMember::focusedItem, itemOr(state.focusedItem, undefined));
    object.setProperty(ScriptMember::itemPathFilter,
                       state.itemPathFilter ? m_context->string(*state.itemPathFilter) : undefined);
    write(ScriptMember::editorState, object);
}

std::optional<ItemType> OutlineEditor::firstDisplayedItem() const
{
    return optionalItem(ScriptMember::firstDisplayedItem);
}

std::optional<ItemType> OutlineEditor::lastDisplayedItem() const
{
    return optionalItem(ScriptMember::lastDisplayedItem);
}

void OutlineEditor::toggleAttribute(const QString& name)
{
    call(ScriptMember::toggleAttribute, {m_context->string(name)});
}

// --- subscriptions

Disposable OutlineEditor::subscribe(const QString& method, std::function<void()> callback)
{
    // Without a script editor nothing is registered, and the returned Disposable is a default one.
    if (m_jsOutlineEditor.isAbsent())
        return Disposable();
    // The callback is wrapped in a script function that ignores its arguments and returns an empty
    // value; an empty std::function is skipped.
    const ScriptValue fn = m_context->function(method, [callback = std::move(callback)](const QList<ScriptValue>&) {
        if (callback)
            callback();
        return ScriptValue();
    });
    // The Disposable wraps whatever the script's subscription method returns.
    return Disposable(call(method, {fn}));
}

Disposable OutlineEditor::onDidChangeHoistedItem(std::function<void()> callback)
{
    return subscribe(ScriptMember::onDidChangeHoistedItem, std::move(callback));
}

Disposable OutlineEditor::onDidChangeFocusedItem(std::function<void()> callback)
{
    return subscribe(ScriptMember::onDidChangeFocusedItem, std::move(callback));
}

Disposable OutlineEditor::onDidChangeItemPathFilter(std::function<void()> callback)
{
    return subscribe(ScriptMember::onDidChangeItemPathFilter, std::move(callback));
}

// --- view state

ScriptValue OutlineEditor::restorableState() const
{
    return read(ScriptMember::restorableState);
}

void OutlineEditor::setRestorableState(const ScriptValue& state)
{
    // An empty state is written as null.
    write(ScriptMember::restorableState, state.isEmpty() ? m_context->null() : state);
}

QString OutlineEditor::serializedRestorableState() const
{
    const ScriptValue state = read(ScriptMember::serializedRestorableState);
    return state.isAbsent() ? QString() : state.toString();
}

void OutlineEditor::setSerializedRestorableState(const QString& state)
{
    write(ScriptMember::serializedRestorableState, m_context->string(state));
}

// --- items and text

QString OutlineEditor::serializeItems(const QList<ItemType>& items, const QVariantMap& opts) const
{
    // The items are converted to a script array and the options pass through options() before the
    // call; an absent result reads as an empty string.
    const ScriptValue text = call(ScriptMember::serializeItems, {fromItemTypeArray(items, *m_context), options(opts)});
    return text.isAbsent() ? QString() : text.toString();
}

QString OutlineEditor::serializeRange(TextRange range, const QVariantMap& opts) const
{
    const ScriptValue text = call(ScriptMember::serializeRange,
                                  {number(double(range.location)), number(double(range.length)), options(opts)});
    return text.isAbsent() ? QString() : text.toString();
}

QList<ItemType> OutlineEditor::deserializeItems(const QString& text, const QVariantMap& opts) const
{
    return toItemTypeArray(call(ScriptMember::deserializeItems, {m_context->string(text), options(opts)}));
}

void OutlineEditor::replaceRangeWithString(TextRange range, const QString& text)
{
    call(ScriptMember::replaceRangeWithString,
         {number(double(range.location)), number(double(range.length)), m_context->string(text)});
}

void OutlineEditor::replaceRangeWithItems(TextRange range, const QList<ItemType>& items)
{
    call(ScriptMember::replaceRangeWithItems,
         {number(double(range.location)), number(double(range.length)), fromItemTypeArray(items, *m_context)});
}

void OutlineEditor::moveBranches(const std::optional<QList<ItemType>>& items, const ItemType& parent,
                                 const std::optional<ItemType>& nextSibling, const QVariantMap& opts)
{
    const ScriptValue undefined = m_context->undefined();
    // Without items, undefined is passed in their place.
    call(ScriptMember::moveBranches, {items ? fromItemTypeArray(*items, *m_context) : undefined, parent.jsItem(),
                                          itemOr(nextSibling, undefined), options(opts)});
}

void OutlineEditor::performCommand(const QString& command, const std::optional<ScriptValue>& opts)
{
    // Missing or absent options are replaced by a fresh empty script object, so the script always
    // receives an object.
    call(ScriptMember::performCommand,
         {m_context->string(command), opts && !opts->isAbsent() ? *opts : m_context->object()});
}

void OutlineEditor::performCommand(const QString& command, const QVariantMap& opts)
{
    call(ScriptMember::performCommand, {m_context->string(command), options(opts)});
}

// --- pointer

std::optional<ItemType> OutlineEditor::mouseOverItem() const
{
    return optionalItem(ScriptMember::mouseOverItem);
}

void OutlineEditor::setMouseOverItem(const std::optional<ItemType>& item)
{
    // Clearing the item under the pointer writes null.
    write(ScriptMember::mouseOverItem, itemOr(item, m_context->null()));
}

std::optional<ItemType> OutlineEditor::mouseOverItemHandle() const
{
    return optionalItem(ScriptMember::mouseOverItemHandle);
}

void OutlineEditor::setMouseOverItemHandle(const std::optional<ItemType>& item)
{
    write(ScriptMember::mouseOverItemHandle, itemOr(item, m_context->null()));
}
