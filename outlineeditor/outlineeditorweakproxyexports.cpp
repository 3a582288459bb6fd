// What scripts see of OutlineEditorWeakProxy: the members of NativeOutlineEditor under the
// names made from their selectors. Arguments are checked here before they reach the proxy.
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditortextstorage.h"
#include "outlineeditor/outlineeditorweakproxy.h"
#include "outlineeditor/scriptgeometry.h"
#include "platform/text/textstorage.h"
#include "platform/text/textview.h"
#include "vetch/vetchscriptcontext.h"

#include <cmath>

namespace {

using Proxy = OutlineEditorWeakProxy;
using Args = QList<ScriptValue>;

// The length of the text a range from the script is clamped into: the editor's storage for
// text changes, the view's text for view requests.
qsizetype storageLength(const Proxy& proxy)
{
    const std::shared_ptr<OutlineEditor> editor = proxy.outlineEditor();
    return editor ? editor->textStorage()->length() : 0;
}

qsizetype viewLength(const Proxy& proxy)
{
    TextView* view = proxy.outlineEditorView();
    return view && view->textStorage() ? view->textStorage()->length() : 0;
}

std::optional<QString> optionalText(const ScriptValue& value)
{
    if (value.isAbsent())
        return std::nullopt;
    return value.toString();
}

ScriptValue none() { return ScriptValue(); }

} // namespace

const ExportTable& OutlineEditorWeakProxy::exportTable() const
{
    static const ExportTable table{
        QStringLiteral("OutlineEditorWeakProxy"),
        {
            ExportTable::method<Proxy>(QStringLiteral("selectWord"), [](Proxy& self, const Args&, VetchScriptContext&) {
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
                if (!self.outlineEditorView())
                    return ScriptGeometry::rectToScript(QRectF(), context);
                const auto range = ScriptGeometry::rangeFromScript(args.value(0), viewLength(self), "getRectForRange");
                return ScriptGeometry::rectToScript(range ? self.getRectForRange(*range) : QRectF(), context);
            }),
            ExportTable::method<Proxy>(QStringLiteral("getCharacterIndexForPoint:"),
                                       [](Proxy& self, const Args& args, VetchScriptContext& context) {
                                           const auto point = ScriptGeometry::pointFromScript(args.value(0), "getCharacterIndexForPoint");
                                           return context.number(point ? double(self.getCharacterIndexForPoint(*point)) : 0.0);
                                       }),
            ExportTable::method<Proxy>(QStringLiteral("scrollRangeToVisible:"), [](Proxy& self, const Args& args, VetchScriptContext&) {
                if (!self.outlineEditorView())
                    return none();
                // A negative location stands for "not found": the current selection.
                const double location = args.value(0).property(QStringLiteral("location")).toNumber();
                if (std::isfinite(location) && location < 0)
                    self.scrollRangeToVisible(TextRange::notFound());
                else if (const auto range = ScriptGeometry::rangeFromScript(args.value(0), viewLength(self), "scrollRangeToVisible"))
                    self.scrollRangeToVisible(*range);
                return none();
            }),
            ExportTable::method<Proxy>(QStringLiteral("invalidateRestorableState"), [](Proxy& self, const Args&, VetchScriptContext&) {
                self.invalidateRestorableState();
                return none();
            }),
            ExportTable::method<Proxy>(QStringLiteral("beginEditing"), [](Proxy& self, const Args&, VetchScriptContext&) {
                self.beginEditing();
                return none();
            }),
            ExportTable::method<Proxy>(QStringLiteral("replaceCharactersInRange:withString:"),
                                       [](Proxy& self, const Args& args, VetchScriptContext&) {
                                           if (!self.outlineEditor())
                                               return none();
                                           if (!args.value(1).isString()) {
                                               qCWarning(lcOutlineEditor, "replaceCharactersInRangeWithString: no text given; ignored");
                                               return none();
                                           }
                                           if (const auto range = ScriptGeometry::rangeFromScript(args.value(0), storageLength(self),
                                                                                                  "replaceCharactersInRangeWithString"))
                                               self.replaceCharactersInRange(*range, args.value(1).toString());
                                           return none();
                                       }),
            ExportTable::method<Proxy>(QStringLiteral("invalidateRange:"), [](Proxy& self, const Args& args, VetchScriptContext&) {
                if (!self.outlineEditor())
                    return none();
                if (const auto range = ScriptGeometry::rangeFromScript(args.value(0), storageLength(self), "invalidateRange"))
                    self.invalidateRange(*range);
                return none();
            }),
            ExportTable::method<Proxy>(QStringLiteral("endEditing"), [](Proxy& self, const Args&, VetchScriptContext&) {
                self.endEditing();
                return none();
            }),
            ExportTable::method<Proxy>(QStringLiteral("focus"), [](Proxy& self, const Args&, VetchScriptContext&) {
                self.focus();
                return none();
            }),
            ExportTable::method<Proxy>(QStringLiteral("importRemindersWithCallback:"),
                                       [](Proxy& self, const Args& args, VetchScriptContext& context) {
                                           self.importRemindersWithCallback(ScriptCallback(args.value(0)), context);
                                           return none();
                                       }),
            ExportTable::method<Proxy>(QStringLiteral("exportToRemindersWithCallback:"),
                                       [](Proxy& self, const Args& args, VetchScriptContext& context) {
                                           self.exportToRemindersWithCallback(ScriptCallback(args.value(0)), context);
                                           return none();
                                       }),
            ExportTable::method<Proxy>(QStringLiteral("exportCopyToRemindersWithCallback:"),
                                       [](Proxy& self, const Args& args, VetchScriptContext& context) {
                                           self.exportCopyToRemindersWithCallback(ScriptCallback(args.value(0)), context);
                                           return none();
                                       }),
            ExportTable::method<Proxy>(QStringLiteral("getItemAttributesFromUser:callback:"),
                                       [](Proxy& self, const Args& args, VetchScriptContext&) {
                                           self.getItemAttributesFromUser(args.value(0).toString(), ScriptCallback(args.value(1)));
                                           return none();
                                       }),
            ExportTable::method<Proxy>(QStringLiteral("getDateFromUser:dateStringTemplate:callback:"),
                                       [](Proxy& self, const Args& args, VetchScriptContext&) {
                                           self.getDateFromUser(args.value(0).toString(), optionalText(args.value(1)),
                                                                ScriptCallback(args.value(2)));
                                           return none();
                                       }),
        },
        {
            ExportTable::readOnly<Proxy>(QStringLiteral("isEditing"), [](Proxy& self, VetchScriptContext& context) {
                return context.boolean(self.isEditing());
            }),
            ExportTable::readOnly<Proxy>(QStringLiteral("visibleRect"), [](Proxy& self, VetchScriptContext& context) {
                return ScriptGeometry::rectToScript(self.visibleRect(), context);
            }),
            ExportTable::readWrite<Proxy>(
                QStringLiteral("scrollPoint"),
                [](Proxy& self, VetchScriptContext& context) { return ScriptGeometry::pointToScript(self.scrollPoint(), context); },
                [](Proxy& self, const ScriptValue& value, VetchScriptContext&) {
                    if (const auto point = ScriptGeometry::pointFromScript(value, "scrollPoint"))
                        self.setScrollPoint(*point);
                }),
            ExportTable::readWrite<Proxy>(
                QStringLiteral("selectedRange"),
                [](Proxy& self, VetchScriptContext& context) { return ScriptGeometry::rangeToScript(self.selectedRange(), context); },
                [](Proxy& self, const ScriptValue& value, VetchScriptContext&) {
                    if (!self.outlineEditorView())
                        return;
                    if (const auto range = ScriptGeometry::rangeFromScript(value, viewLength(self), "selectedRange"))
                        self.setSelectedRange(*range);
                }),
        },
    };
    return table;
}
