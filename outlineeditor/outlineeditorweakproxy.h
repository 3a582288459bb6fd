// The native object a script editor calls back through (scripts see it as its constructor's
// third argument, with the member names of NativeOutlineEditor: "replaceCharactersInRangeWithString",
// "getItemAttributesFromUserCallback", ...). It holds its editor weakly: a script editor that
// outlives its native editor finds every member doing nothing or answering its empty value,
// never touching a released editor. Only the script holds it; it goes when the script's
// wrapper is collected.
//
// Arguments from scripts are checked first: a missing one or one of the wrong type throws a
// TypeError, a range, point or location that is NaN, infinite or negative a RangeError; a range
// past the text is clamped (and logged).
//
// The tag chooser shows the sidebar's tags in a choice palette; the reminders members run the
// exchange's flows (outlineeditorremindersflows.h); the date members open the date picker and
// answer a Date, or nothing when it is cancelled.
#pragma once

#include "platform/text/textrange.h"
#include "vetch/exportedobject.h"
#include "vetch/scriptcallback.h"

#include <QPointF>
#include <QRectF>
#include <memory>
#include <vector>
#include <optional>

class OutlineEditor;
class TextView;

class OutlineEditorWeakProxy : public ExportedObject {
public:
    explicit OutlineEditorWeakProxy(const std::weak_ptr<OutlineEditor>& editor);
    ~OutlineEditorWeakProxy() override;

    // A new proxy for the editor, answered as its script object; the script wrapper owns it.
    static ScriptValue create(const std::weak_ptr<OutlineEditor>& editor, VetchScriptContext& context);
    // Proxies alive in the process (they go once the script drops them and the event loop runs).
    static int instanceCount();

    std::shared_ptr<OutlineEditor> outlineEditor() const { return m_outlineEditor.lock(); }
    void setOutlineEditor(const std::weak_ptr<OutlineEditor>& editor) { m_outlineEditor = editor; }
    unsigned isEditingCount() const { return m_isEditingCount; }
    void setIsEditingCount(unsigned count) { m_isEditingCount = count; }
    // The editor's text view, found on each call; none without editor, controller or view.
    TextView* outlineEditorView() const;

    // --- NativeOutlineEditor
    bool isEditing() const { return m_isEditingCount != 0; }
    QRectF visibleRect() const;
    QPointF scrollPoint() const;
    void setScrollPoint(QPointF point);
    TextRange selectedRange() const;
    void setSelectedRange(TextRange range);
    void selectWord();
    void selectSentance();
    void expandSelection();
    void contractSelection();
    QRectF getRectForRange(TextRange range) const;
    qsizetype getCharacterIndexForPoint(QPointF point) const;
    // A not-found or negative location stands for the view's current selection.
    void scrollRangeToVisible(TextRange range);
    void invalidateRestorableState();
    void beginEditing();
    void replaceCharactersInRange(TextRange range, const QString& text);
    // One batch of replacements in order: each (location, length, text length) triple replaces
    // that range of the text left by the ones before with the next text length characters of
    // `texts`. Each range is clamped to the text as the single replacement does.
    // The texts are script strings or Uint16Arrays holding the replacements' texts one after
    // another. `room`: characters the script is about to put in, in this call and the next ones
    // of the bracket (a text sent in several calls), made room for before the first.
    void replaceCharactersInRanges(const std::vector<double>& triples, const QList<ScriptValue>& texts, VetchScriptContext& context,
                                   qsizetype room = 0);
    void invalidateRange(TextRange range);
    void endEditing();
    void focus();
    // Each calls the callback once (unless it is undefined or null); `context` makes its arguments.
    void importRemindersWithCallback(ScriptCallback callback, VetchScriptContext& context);
    void exportToRemindersWithCallback(ScriptCallback callback, VetchScriptContext& context);
    void exportCopyToRemindersWithCallback(ScriptCallback callback, VetchScriptContext& context);
    // The tag chooser: the chosen tags, or the typed new name, as "data-" attribute names; the
    // callback gets none when cancelled or without an editor or sidebar.
    void getItemAttributesFromUser(const QString& placeholder, ScriptCallback callback, VetchScriptContext& context);
    // The date picker (on the editor's window; on none without an editor): the chosen date as a
    // script Date, or no arguments when cancelled.
    void getDateFromUser(const QString& placeholder, const std::optional<QString>& dateStringTemplate,
                         ScriptCallback callback, VetchScriptContext& context);

protected:
    const ExportTable& exportTable() const override;

private:
    std::weak_ptr<OutlineEditor> m_outlineEditor;
    unsigned m_isEditingCount = 0;
    // For each open bracket: whether it marked the storage's script update.
    std::vector<bool> m_scriptUpdates;
};
