// What scripts see of OutlineEditorWeakProxy: the members of NativeOutlineEditor under the
// names made from their selectors. Arguments are checked here before they reach the proxy: one
// that is missing or of the wrong type throws a TypeError, a number out of its range a
// RangeError, also once the editor is gone (see scriptgeometry.h).
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditortextstorage.h"
#include "outlineeditor/outlineeditorweakproxy.h"
#include "outlineeditor/scriptgeometry.h"
#include "platform/text/textstorage.h"
#include "platform/text/textview.h"
#include "vetch/scriptexception.h"
#include "vetch/vetchscriptcontext.h"

#include <cmath>

namespace {

using Proxy = OutlineEditorWeakProxy;
using Args = QList<ScriptValue>;

// The most room a batch of replacements makes ahead, in characters (512 MB): the script's
// figure is a hint, and a larger one is not taken at its word.
constexpr qsizetype MaxRoom = qsizetype(1) << 28;

// The length of the text a range from the script is clamped into: the editor's storage for
// text changes, the view's text for view requests.
qsizetype storageLength(const Proxy& proxy)
{
    // The editor is held weakly, so it is locked for each call; once it is gone the length is 0,
    // and callers skip the clamp in that case.
    const std::shared_ptr<OutlineEditor> editor = proxy.outlineEditor();
    return editor ? editor->textStorage()->length() : 0;
}

// The view's own storage can be missing even when the view exists; either gap gives 0.
qsizetype viewLength(const Proxy& proxy)
{
    TextView* view = proxy.outlineEditorView();
    return view && view->textStorage() ? view->textStorage()->length() : 0;
}

// (With the context, a long text crosses without UTF-8 between: see VetchScriptContext::toQString.)
QString textArgument(const ScriptValue& value, const char* what, VetchScriptContext* context = nullptr)
{
    // Only a script string passes. An undefined argument is named "nothing" in the message; any
    // other value is shown by its own string form, so a number 5 reads "takes a text, not 5".
    if (!value.isString())
        throw ScriptException{ScriptException::TypeError, QStringLiteral("%1 takes a text, not %2")
                                                              .arg(QLatin1String(what), value.isUndefined() ? QStringLiteral("nothing") : value.toString())};
    // Only the replacement text of replaceCharactersInRange:withString: passes the context;
    // placeholders and date templates, which are short, go through toString().
    return context ? context->toQString(value) : value.toString();
}

std::optional<QString> optionalTextArgument(const ScriptValue& value, const char* what)
{
    // An absent value means no template. Anything else must be a string, or it throws the same
    // TypeError as a required text.
    if (value.isAbsent())
        return std::nullopt;
    return textArgument(value, what);
}

ScriptCallback callbackArgument(const ScriptValue& value, const char* what)
{
    // The member's script-side name goes along so the check in fromArgument can name it in its
    // error.
    return ScriptCallback::fromArgument(value, QLatin1String(what));
}

// An empty ScriptValue, answered by every member that has no result of its own.
ScriptValue none() { return ScriptValue(); }

} // namespace

const ExportTable& OutlineEditorWeakProxy::exportTable() const
{
    // The table is built once, on first use, and shared by every proxy. Keys are selector names
    // with one colon per argument; the `what` strings are the script-side names used in messages.
    static const ExportTable table{
        QStringLiteral("OutlineEditorWeakProxy"),
        {
            ExportTable::method<Proxy>(QStringLiteral("selectWord"), [](Proxy& self, const Args&, VetchScriptContext&) {
                // Members without arguments ignore any the script passes.
                self.selectWord();
                return none();
            }),
            ExportTable::method<Proxy>(QStringLiteral("selectSentance"), [](Proxy& self, const Args&, VetchScriptContext&) {
                self.selectSentance();
                return none();
            }),
            ExportTable::method<Proxy>(QStringLiteral("expandSelection"), [](Proxy& self, const Args&, VetchScriptContext&) {
                self.expandSelection();
                return none();
            }),
            ExportTable::method<Proxy>(QStringLiteral("contractSelection"), [](Proxy& self, const Args&, VetchScriptContext&) {
                self.contractSelection();
                return none();
            }),
            ExportTable::method<Proxy>(QStringLiteral("getRectForRange:"), [](Proxy& self, const Args& args, VetchScriptContext& context) {
                // The range is checked before the view is looked up, so a malformed range throws
                // even when the editor is gone.
                const TextRange range = ScriptGeometry::rangeArgument(args.value(0), "getRectForRange");
                // Without a view the answer is an empty rect, and the clamp (which logs) is
                // skipped.
                if (!self.outlineEditorView())
                    return ScriptGeometry::rectToScript(QRectF(), context);
                // Clamped into the view's text, not the editor's storage, because this is a view
                // request.
                return ScriptGeometry::rectToScript(
                    self.getRectForRange(ScriptGeometry::clampedRange(range, viewLength(self), "getRectForRange")), context);
            }),
            ExportTable::method<Proxy>(QStringLiteral("getCharacterIndexForPoint:"),
                                       [](Proxy& self, const Args& args, VetchScriptContext& context) {
                                           // The point is checked even without a view; the proxy
                                           // then answers 0.
                                           const QPointF point = ScriptGeometry::pointArgument(args.value(0), "getCharacterIndexForPoint");
                                           return context.number(double(self.getCharacterIndexForPoint(point)));
                                       }),
            ExportTable::method<Proxy>(QStringLiteral("scrollRangeToVisible:"), [](Proxy& self, const Args& args, VetchScriptContext&) {
                // A negative location stands for "not found": the current selection.
                const ScriptValue location = args.value(0).property(QStringLiteral("location"));
                // Only a finite negative number counts as "not found": {location: -1, length: 5}
                // scrolls the selection. A NaN or infinite location falls through to rangeArgument
                // and throws.
                const bool notFound = location.isNumber() && std::isfinite(location.toNumber()) && location.toNumber() < 0;
                // For a not-found range the length is never checked.
                const TextRange range = notFound ? TextRange::notFound() : ScriptGeometry::rangeArgument(args.value(0), "scrollRangeToVisible");
                // Without a view nothing scrolls, and nothing is clamped or logged.
                if (!self.outlineEditorView())
                    return none();
                // The not-found range passes unclamped; the proxy swaps in the view's selection
                // and clamps that itself.
                self.scrollRangeToVisible(notFound ? range : ScriptGeometry::clampedRange(range, viewLength(self), "scrollRangeToVisible"));
                return none();
            }),
            ExportTable::method<Proxy>(QStringLiteral("invalidateRestorableState"), [](Proxy& self, const Args&, VetchScriptContext&) {
                // The proxy looks up the slot on the parent controller by name and calls it only
                // when it exists.
                self.invalidateRestorableState();
                return none();
            }),
            ExportTable::method<Proxy>(QStringLiteral("beginEditing"), [](Proxy& self, const Args&, VetchScriptContext&) {
                // Each beginEditing must be matched by an endEditing. Brackets nest through the
                // proxy's count, and an extra endEditing is logged and ignored.
                self.beginEditing();
                return none();
            }),
            ExportTable::method<Proxy>(QStringLiteral("replaceCharactersInRange:withString:"),
                                       [](Proxy& self, const Args& args, VetchScriptContext& context) {
                                           const char* what = "replaceCharactersInRangeWithString";
                                           // Both arguments are checked before the editor is
                                           // looked up, so a bad call throws whether or not the
                                           // editor is alive.
                                           const TextRange range = ScriptGeometry::rangeArgument(args.value(0), what);
                                           const QString text = textArgument(args.value(1), what, &context);
                                           // With the editor gone the call does nothing. Otherwise
                                           // the range is clamped to the storage's length, not the
                                           // view's.
                                           if (self.outlineEditor())
                                               self.replaceCharactersInRange(ScriptGeometry::clampedRange(range, storageLength(self), what), text);
                                           return none();
                                       }),
            ExportTable::method<Proxy>(
                QStringLiteral("replaceCharactersInRanges:withStrings:"), [](Proxy& self, const Args& args, VetchScriptContext& context) {
                    // (Float64Array of location, length, text length triples; their texts joined,
                    // as one string or an array of pieces read one after another, each a string
                    // or a Uint16Array of code units; optionally the characters to make room for,
                    // this call's and the next ones')
                    const char* what = "replaceCharactersInRangesWithStrings";
                    // The triples are taken as a copy because the loop below rewrites each number
                    // in place.
                    std::vector<double> triples = ScriptGeometry::numbersArgument(args.value(0), what);
                    // A non-array argument is a single piece. A lone Uint16Array therefore fails
                    // the check below, because code-unit arrays are only accepted inside an array.
                    const QList<ScriptValue> texts = args.value(1).isArray() ? args.value(1).toArray() : QList<ScriptValue>{args.value(1)};
                    qsizetype textLength = 0;
                    // Lengths are summed in code units: ["ab", a Uint16Array of 3] gives 5.
                    for (const ScriptValue& piece : texts) {
                        std::optional<ScriptCodeUnits> units;
                        if (piece.isString())
                            textLength += piece.length();
                        else if (args.value(1).isArray() && (units = context.codeUnitsOf(piece)))
                            textLength += units->view().size();
                        else
                            throw ScriptException{ScriptException::TypeError,
                                                  QStringLiteral("%1 takes a text, or an array of texts and Uint16Arrays").arg(QLatin1String(what))};
                    }
                    // The number count must be a multiple of three; 7 numbers throw a RangeError
                    // before anything is read.
                    if (triples.size() % 3 != 0)
                        throw ScriptException{ScriptException::RangeError,
                                              QStringLiteral("%1: %2 numbers are no (location, length, text length) triples")
                                                  .arg(QLatin1String(what))
                                                  .arg(triples.size())};
                    qsizetype total = 0;
                    // Every number goes through countArgument, so a NaN, infinite or negative one
                    // throws before the storage is touched.
                    for (double& number : triples)
                        number = double(ScriptGeometry::countArgument(number, what));
                    // Only every third number, the text length, is summed: (0,2,3, 10,0,2) gives
                    // 5.
                    for (size_t k = 2; k < triples.size(); k += 3)
                        total += qsizetype(triples[k]);
                    // The sum must equal the pieces' total, so the proxy's piece-by-piece reader
                    // hands out exactly the characters the triples ask for; 5 against 6 throws
                    // here.
                    if (total != textLength)
                        throw ScriptException{ScriptException::RangeError,
                                              QStringLiteral("%1: the text lengths add up to %2, the text has %3")
                                                  .arg(QLatin1String(what))
                                                  .arg(total)
                                                  .arg(textLength)};
                    // An undefined third argument means no room is made ahead. A non-number throws
                    // a TypeError, and a huge figure is cut to MaxRoom: 1e9 becomes 268435456.
                    qsizetype room = 0;
                    if (const ScriptValue given = args.value(2); !given.isUndefined()) {
                        if (!given.isNumber())
                            throw ScriptException{ScriptException::TypeError,
                                                  QStringLiteral("%1: the room to make is no count").arg(QLatin1String(what))};
                        room = std::min(ScriptGeometry::countArgument(given.toNumber(), what), MaxRoom);
                    }
                    // No editor check here; the proxy returns at once when the editor is gone,
                    // after every check above has run.
                    self.replaceCharactersInRanges(triples, texts, context, room);
                    return none();
                }),
            ExportTable::method<Proxy>(QStringLiteral("invalidateRange:"), [](Proxy& self, const Args& args, VetchScriptContext&) {
                // The range is checked first; it is clamped to the storage's length only when an
                // editor exists. The proxy skips the invalidation while a native update is in
                // progress.
                const TextRange range = ScriptGeometry::rangeArgument(args.value(0), "invalidateRange");
                if (self.outlineEditor())
                    self.invalidateRange(ScriptGeometry::clampedRange(range, storageLength(self), "invalidateRange"));
                return none();
            }),
            ExportTable::method<Proxy>(QStringLiteral("endEditing"), [](Proxy& self, const Args&, VetchScriptContext&) {
                // Pops the innermost bracket and ends the storage's script update if that bracket
                // began one.
                self.endEditing();
                return none();
            }),
            ExportTable::method<Proxy>(QStringLiteral("focus"), [](Proxy& self, const Args&, VetchScriptContext&) {
                // The view takes focus only when it is in a window.
                self.focus();
                return none();
            }),
            ExportTable::method<Proxy>(QStringLiteral("importRemindersWithCallback:"),
                                       [](Proxy& self, const Args& args, VetchScriptContext& context) {
                                           // The callback is checked before any flow starts.
                                           self.importRemindersWithCallback(callbackArgument(args.value(0), "importRemindersWithCallback"), context);
                                           return none();
                                       }),
            ExportTable::method<Proxy>(QStringLiteral("exportToRemindersWithCallback:"),
                                       [](Proxy& self, const Args& args, VetchScriptContext& context) {
                                           self.exportToRemindersWithCallback(callbackArgument(args.value(0), "exportToRemindersWithCallback"), context);
                                           return none();
                                       }),
            ExportTable::method<Proxy>(QStringLiteral("exportCopyToRemindersWithCallback:"),
                                       [](Proxy& self, const Args& args, VetchScriptContext& context) {
                                           self.exportCopyToRemindersWithCallback(callbackArgument(args.value(0), "exportCopyToRemindersWithCallback"),
                                                                                  context);
                                           return none();
                                       }),
            ExportTable::method<Proxy>(QStringLiteral("getItemAttributesFromUser:callback:"),
                                       [](Proxy& self, const Args& args, VetchScriptContext& context) {
                                           // This name is the one used in this member's error
                                           // messages.
                                           const char* what = "getItemAttributesFromUserCallback";
                                           // The placeholder must be a string; it is checked
                                           // before the callback.
                                           const QString placeholder = textArgument(args.value(0), what);
                                           self.getItemAttributesFromUser(placeholder, callbackArgument(args.value(1), what), context);
                                           return none();
                                       }),
            ExportTable::method<Proxy>(QStringLiteral("getDateFromUser:dateStringTemplate:callback:"),
                                       [](Proxy& self, const Args& args, VetchScriptContext& context) {
                                           const char* what = "getDateFromUserDateStringTemplateCallback";
                                           const QString placeholder = textArgument(args.value(0), what);
                                           // The template may be left out; a present non-string
                                           // throws.
                                           const std::optional<QString> dateTemplate = optionalTextArgument(args.value(1), what);
                                           self.getDateFromUser(placeholder, dateTemplate, callbackArgument(args.value(2), what), context);
                                           return none();
                                       }),
        },
        {
            ExportTable::readOnly<Proxy>(QStringLiteral("isEditing"), [](Proxy& self, VetchScriptContext& context) {
                // True while at least one beginEditing is still open.
                return context.boolean(self.isEditing());
            }),
            ExportTable::readOnly<Proxy>(QStringLiteral("visibleRect"), [](Proxy& self, VetchScriptContext& context) {
                // An empty rect without a view; scrollPoint is the top-left corner of this same
                // rect.
                return ScriptGeometry::rectToScript(self.visibleRect(), context);
            }),
            ExportTable::readWrite<Proxy>(
                QStringLiteral("scrollPoint"),
                [](Proxy& self, VetchScriptContext& context) { return ScriptGeometry::pointToScript(self.scrollPoint(), context); },
                [](Proxy& self, const ScriptValue& value, VetchScriptContext&) {
                    // The point is checked even without a view, which then ignores it.
                    self.setScrollPoint(ScriptGeometry::pointArgument(value, "scrollPoint"));
                }),
            ExportTable::readWrite<Proxy>(
                QStringLiteral("selectedRange"),
                [](Proxy& self, VetchScriptContext& context) { return ScriptGeometry::rangeToScript(self.selectedRange(), context); },
                [](Proxy& self, const ScriptValue& value, VetchScriptContext&) {
                    // The range is checked, then clamped to the view's text; without a view
                    // nothing is set and nothing is logged.
                    const TextRange range = ScriptGeometry::rangeArgument(value, "selectedRange");
                    if (self.outlineEditorView())
                        self.setSelectedRange(ScriptGeometry::clampedRange(range, viewLength(self), "selectedRange"));
                }),
        },
    };
    return table;
}
