#include "outlineeditor/outlineeditorweakproxy.h"

#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditorremindersflows.h"
#include "outlineeditor/outlineeditortextstorage.h"
#include "outlineeditor/outlineeditorviewcontrollerbase.h"
#include "outlineeditor/scriptgeometry.h"
#include "outlineeditor/outlinesidebaritem.h"
#include "outlineeditor/outlinesidebartype.h"
#include "palettes/choicepalettewindowcontroller.h"
#include "palettes/datepickerwindowcontroller.h"
#include "platform/text/textstorage.h"
#include "platform/text/textview.h"
#include "vetch/vetchscriptcontext.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QPointer>
#include <new>
#include <utility>
#include <vector>

namespace {
int liveProxies = 0;

// Proxies whose wrappers the engine let go, waiting for the event loop to delete them (the engine
// drops them while it collects garbage, where deleting at once is not safe). Whatever is still
// waiting when the application ends (no turn of the loop came) goes then.
std::vector<OutlineEditorWeakProxy*>& waitingDeletions()
{
    static std::vector<OutlineEditorWeakProxy*> waiting;
    return waiting;
}

void deleteWaiting()
{
    for (OutlineEditorWeakProxy* gone : std::exchange(waitingDeletions(), {}))
        delete gone;
}

void deleteLater(OutlineEditorWeakProxy* gone, QCoreApplication* app)
{
    static const bool atExit = (qAddPostRoutine(deleteWaiting), true);
    Q_UNUSED(atExit)
    waitingDeletions().push_back(gone);
    if (waitingDeletions().size() == 1)
        QMetaObject::invokeMethod(app, deleteWaiting, Qt::QueuedConnection);
}
} // namespace

OutlineEditorWeakProxy::OutlineEditorWeakProxy(const std::weak_ptr<OutlineEditor>& editor)
    : m_outlineEditor(editor)
{
    ++liveProxies;
}

OutlineEditorWeakProxy::~OutlineEditorWeakProxy()
{
    --liveProxies;
}

int OutlineEditorWeakProxy::instanceCount()
{
    return liveProxies;
}

ScriptValue OutlineEditorWeakProxy::create(const std::weak_ptr<OutlineEditor>& editor, VetchScriptContext& context)
{
    auto* proxy = new OutlineEditorWeakProxy(editor);
    const ScriptValue wrapper = proxy->scriptObject(context);
    // The wrapper owns the proxy through a hidden function that holds it: when the script drops
    // the wrapper, the engine drops the function and the proxy goes. That happens while the
    // engine collects garbage, so the deletion waits for the event loop.
    const std::shared_ptr<OutlineEditorWeakProxy> owner(proxy, [](OutlineEditorWeakProxy* gone) {
        if (QCoreApplication* app = QCoreApplication::instance())
            deleteLater(gone, app);
        else
            delete gone;
    });
    const ScriptValue keeper = context.function(QStringLiteral("nativeProxyOwner"),
                                                [owner](const QList<ScriptValue>&) { return ScriptValue(); });
    ScriptValue descriptor = context.object();
    descriptor.setProperty(QStringLiteral("value"), keeper);
    context.globalObject().property(QStringLiteral("Object")).invoke(
        QStringLiteral("defineProperty"), {wrapper, context.string(QStringLiteral("__nativeOwner")), descriptor});
    return wrapper;
}

TextView* OutlineEditorWeakProxy::outlineEditorView() const
{
    const std::shared_ptr<OutlineEditor> editor = outlineEditor();
    OutlineEditorViewControllerBase* controller = editor ? editor->outlineEditorViewController() : nullptr;
    return controller ? controller->outlineEditorView() : nullptr;
}

// --- view

namespace {
qsizetype textLength(TextView* view)
{
    return view && view->textStorage() ? view->textStorage()->length() : 0;
}
} // namespace

QRectF OutlineEditorWeakProxy::visibleRect() const
{
    TextView* view = outlineEditorView();
    return view ? view->documentVisibleRect() : QRectF();
}

QPointF OutlineEditorWeakProxy::scrollPoint() const
{
    return visibleRect().topLeft();
}

void OutlineEditorWeakProxy::setScrollPoint(QPointF point)
{
    if (TextView* view = outlineEditorView())
        view->scrollToPoint(point);
}

TextRange OutlineEditorWeakProxy::selectedRange() const
{
    TextView* view = outlineEditorView();
    return view ? view->selectedRange() : TextRange(0, 0);
}

void OutlineEditorWeakProxy::setSelectedRange(TextRange range)
{
    if (TextView* view = outlineEditorView())
        view->setSelectedRange(range.clamped(textLength(view)));
}

void OutlineEditorWeakProxy::selectWord()
{
    if (TextView* view = outlineEditorView())
        view->selectWord();
}

void OutlineEditorWeakProxy::selectSentance()
{
    if (TextView* view = outlineEditorView())
        view->selectSentance();
}

void OutlineEditorWeakProxy::expandSelection()
{
    const std::shared_ptr<OutlineEditor> editor = outlineEditor();
    if (OutlineEditorViewControllerBase* controller = editor ? editor->outlineEditorViewController() : nullptr)
        controller->expandSelection(nullptr);
}

void OutlineEditorWeakProxy::contractSelection()
{
    const std::shared_ptr<OutlineEditor> editor = outlineEditor();
    if (OutlineEditorViewControllerBase* controller = editor ? editor->outlineEditorViewController() : nullptr)
        controller->contractSelection(nullptr);
}

QRectF OutlineEditorWeakProxy::getRectForRange(TextRange range) const
{
    TextView* view = outlineEditorView();
    return view ? view->rectForRange(range.clamped(textLength(view))) : QRectF();
}

qsizetype OutlineEditorWeakProxy::getCharacterIndexForPoint(QPointF point) const
{
    TextView* view = outlineEditorView();
    return view ? view->characterIndexForLocalPoint(point, nullptr) : 0;
}

void OutlineEditorWeakProxy::scrollRangeToVisible(TextRange range)
{
    TextView* view = outlineEditorView();
    if (!view)
        return;
    if (range.isNotFound() || range.location < 0)
        range = view->selectedRange();
    view->scrollRangeToVisible(range.clamped(textLength(view)));
}

void OutlineEditorWeakProxy::invalidateRestorableState()
{
    const std::shared_ptr<OutlineEditor> editor = outlineEditor();
    OutlineEditorViewControllerBase* controller = editor ? editor->outlineEditorViewController() : nullptr;
    platform::ViewController* parent = controller ? controller->parentViewController() : nullptr;
    if (!parent)
        return;
    // Answered by message: any parent controller that keeps restorable state has the slot.
    const int index = parent->metaObject()->indexOfMethod("invalidateRestorableState()");
    if (index >= 0)
        parent->metaObject()->method(index).invoke(parent, Qt::DirectConnection);
}

void OutlineEditorWeakProxy::focus()
{
    TextView* view = outlineEditorView();
    if (view && view->window())
        view->setFocus(Qt::OtherFocusReason);
}

// --- text changes

void OutlineEditorWeakProxy::beginEditing()
{
    ++m_isEditingCount;
    bool scriptUpdate = false;
    if (const std::shared_ptr<OutlineEditor> editor = outlineEditor()) {
        OutlineEditorTextStorage* storage = editor->textStorage();
        storage->beginEditing();
        scriptUpdate = storage->isUpdatingFromJS();
        if (scriptUpdate)
            storage->beginScriptUpdate();
    }
    m_scriptUpdates.push_back(scriptUpdate);
}

void OutlineEditorWeakProxy::replaceCharactersInRange(TextRange range, const QString& text)
{
    if (const std::shared_ptr<OutlineEditor> editor = outlineEditor())
        editor->textStorage()->replaceCharacters(range, text);
}

void OutlineEditorWeakProxy::replaceCharactersInRanges(const std::vector<double>& triples, const QList<ScriptValue>& texts,
                                                       VetchScriptContext& context, qsizetype room)
{
    const std::shared_ptr<OutlineEditor> editor = outlineEditor();
    if (!editor)
        return;
    OutlineEditorTextStorage* storage = editor->textStorage();
    // Room for a text that comes in several calls is made once, not grown call by call (each
    // growth copies the characters so far into fresh memory). It is a hint: without the memory
    // for it, the text grows as it comes.
    if (room > 0) {
        try {
            storage->reserveCharacters(room);
        } catch (const std::bad_alloc&) {
            qCWarning(lcOutlineEditor, "replaceCharactersInRangesWithStrings: no room for %lld characters ahead", qlonglong(room));
        }
    }
    // Counts and texts were checked by the caller. Each range is clamped to the length the ones
    // before it leave.
    std::vector<OutlineEditorTextStorage::ScriptReplacement> replacements;
    replacements.reserve(triples.size() / 3);
    qsizetype length = storage->length();
    qint64 replaced = 0; // characters replaced by others
    for (size_t k = 0; k + 2 < triples.size(); k += 3) {
        const TextRange range = ScriptGeometry::clampedRange(TextRange(qsizetype(triples[k]), qsizetype(triples[k + 1])), length,
                                                             "replaceCharactersInRangesWithStrings");
        const qsizetype size = qsizetype(triples[k + 2]);
        replacements.push_back({range, size});
        length += size - range.length;
        if (size > 0)
            replaced += range.length;
    }
    // The script has let go of the lines it replaced by others (a command over every line of a
    // large outline: all of them). Lines only taken out (a filter, a fold) are still its items'
    // texts, and lines only put in (a document's first fill) are kept: a full collection after
    // those would free little, and take tens of milliseconds at a million lines.
    context.noteReleasedText(replaced);
    // The texts are read in the script's strings where the engine keeps them, one string at a
    // time: each is let go before the next is read, so the next reuses its memory. A text cut
    // between two strings (the script cuts between texts) comes in parts, one from each.
    qsizetype piece = -1;
    ScriptCodeUnits units;
    qsizetype at = 0; // in the piece
    size_t current = replacements.size();
    qsizetype remaining = 0; // of the current replacement's text
    const auto read = [&]() -> bool {
        units = ScriptCodeUnits();
        if (++piece >= texts.size())
            return false;
        std::optional<ScriptCodeUnits> next = context.codeUnitsOf(texts.at(piece));
        if (!next)
            return false;
        units = std::move(*next);
        at = 0;
        return true;
    };
    const auto textOf = [&](size_t k) -> QStringView {
        if (k != current) {
            current = k;
            remaining = replacements[k].length;
        }
        if (remaining <= 0)
            return {};
        while (at == units.view().size())
            if (!read())
                return {};
        const qsizetype part = std::min(remaining, units.view().size() - at);
        at += part;
        remaining -= part;
        return units.view().sliced(at - part, part);
    };
    storage->replaceCharactersFromScript(replacements, textOf);
}

void OutlineEditorWeakProxy::invalidateRange(TextRange range)
{
    const std::shared_ptr<OutlineEditor> editor = outlineEditor();
    if (editor && editor->textStorage()->isUpdatingNativeCount() == 0)
        editor->textStorage()->invalidateRange(range);
}

void OutlineEditorWeakProxy::endEditing()
{
    if (m_isEditingCount == 0) {
        qCWarning(lcOutlineEditor, "endEditing from the script editor without beginEditing; ignored");
        return;
    }
    --m_isEditingCount;
    const bool scriptUpdate = !m_scriptUpdates.empty() && m_scriptUpdates.back();
    if (!m_scriptUpdates.empty())
        m_scriptUpdates.pop_back();
    if (const std::shared_ptr<OutlineEditor> editor = outlineEditor()) {
        editor->textStorage()->endEditing();
        if (scriptUpdate)
            editor->textStorage()->endScriptUpdate();
    }
}

// --- choosers: reminders, tags, dates

void OutlineEditorWeakProxy::importRemindersWithCallback(ScriptCallback callback, VetchScriptContext& context)
{
    RemindersFlows::importReminders(m_outlineEditor, outlineEditorView(), std::move(callback), context);
}

void OutlineEditorWeakProxy::exportToRemindersWithCallback(ScriptCallback callback, VetchScriptContext& context)
{
    RemindersFlows::exportReminders(m_outlineEditor, outlineEditorView(), RemindersFlows::Export::Move,
                                    std::move(callback), context);
}

void OutlineEditorWeakProxy::exportCopyToRemindersWithCallback(ScriptCallback callback, VetchScriptContext& context)
{
    RemindersFlows::exportReminders(m_outlineEditor, outlineEditorView(), RemindersFlows::Export::Copy,
                                    std::move(callback), context);
}

void OutlineEditorWeakProxy::getItemAttributesFromUser(const QString& placeholder, ScriptCallback callback,
                                                       VetchScriptContext& context)
{
    const std::shared_ptr<OutlineEditor> editor = outlineEditor();
    OutlineSidebarType* sidebar = editor ? editor->outlineSidebar() : nullptr;
    if (!sidebar) {
        callback();
        return;
    }
    const ChoicePaletteItemList items = ChoicePaletteItem::itemsWithDescendents({sidebar->tagsGroup()->cloneBranch()});
    TextView* view = outlineEditorView();
    const QPointer<VetchScriptContext> scriptContext(&context);
    ChoicePaletteWindowController::showChoicePalette(
        view ? view->window() : nullptr, placeholder, true, true, items, nullptr,
        [callback, scriptContext](const std::optional<QString>& query, const std::optional<ChoicePaletteItemList>& chosen) mutable {
            if (!query || !chosen || !scriptContext) {
                callback();
                return;
            }
            // Each chosen tag ("@name") gives "data-name"; with none chosen, the typed text does.
            QList<ScriptValue> names;
            for (const ChoicePaletteItemPtr& item : *chosen) {
                const QVariant tag = item->representedObject();
                names.append(scriptContext->string(tag.typeId() == QMetaType::QString
                                                       ? QStringLiteral("data-") + tag.toString().mid(1)
                                                       : QString()));
            }
            if (chosen->isEmpty())
                names.append(scriptContext->string(QStringLiteral("data-") +
                                                   (query->startsWith(u'@') ? query->mid(1) : *query)));
            callback({scriptContext->array(names)});
        });
}

void OutlineEditorWeakProxy::getDateFromUser(const QString& placeholder, const std::optional<QString>& dateStringTemplate,
                                             ScriptCallback callback, VetchScriptContext& context)
{
    // Without an editor or its view the picker still opens, centred on the screen.
    TextView* view = outlineEditorView();
    const QPointer<VetchScriptContext> scriptContext(&context);
    DatePickerWindowController::showDatePicker(view ? view->window() : nullptr, placeholder, dateStringTemplate,
                                               [callback, scriptContext](const std::optional<QDateTime>& date) mutable {
                                                   if (date && scriptContext)
                                                       callback({scriptContext->date(*date)});
                                                   else
                                                       callback();
                                               });
}
