// Releasing an editor: the sidebar ends first, the script editor last, and nothing the script
// does meanwhile or afterwards reaches the released editor.
#include "editortest.h"

#include "outlineeditor/outlineeditorweakproxy.h"
#include "outlineeditor/outlinesidebar.h"
#include "outlineeditor/outlinesidebaritem.h"
#include "palettes/palettewindow.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QTemporaryDir>
#include <QUrl>

namespace {

class LifecycleTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        open(QStringLiteral("Inbox:\n\t- Buy milk @today\n\tNote\nWork: @flag\n"));
    }
};

TEST_F(LifecycleTest, ReleaseEndsTheSidebarThenTheScriptEditorWithNothingReachingTheEditor)
{
    auto* sidebar = static_cast<OutlineSidebar*>(editor->outlineSidebar());
    eval(QStringLiteral("(sidebar) => { globalThis.order = []; const end = sidebar.destroy.bind(sidebar);"
                        "  sidebar.destroy = () => { order.push('sidebar'); end(); }; }"))
        .call({sidebar->jsOutlineSidebar()});
    // While the script editor ends it calls its proxy: the editor is half released by then.
    script(QStringLiteral("(editor) => { const proxy = editor.proxy; const end = editor.destroy.bind(editor);"
                          "  globalThis.keptProxy = proxy; globalThis.keptEditor = editor;"
                          "  editor.destroy = () => { order.push('editor');"
                          "    proxy.replaceCharactersInRangeWithString({location: 0, length: 0}, 'late ');"
                          "    proxy.invalidateRange({location: 0, length: 4});"
                          "    order.push(JSON.stringify(proxy.selectedRange)); end(); }; }"));
    int processedEdits = 0;
    QObject::connect(storage(), &TextStorage::didProcessEditing, [&processedEdits] { ++processedEdits; });

    editor.reset();
    EXPECT_EQ(eval(QStringLiteral("order.join(' ')")).toString(),
              QStringLiteral("sidebar editor {\"location\":0,\"length\":0}"));
    EXPECT_EQ(processedEdits, 0);
}

TEST_F(LifecycleTest, ScriptCallsAfterReleaseDoNothing)
{
    script(QStringLiteral("(editor) => { globalThis.keptProxy = editor.proxy; globalThis.keptEditor = editor; }"));
    QCoreApplication::processEvents(); // proxies of earlier tests' contexts go now
    const int proxies = OutlineEditorWeakProxy::instanceCount();
    editor.reset();
    // The script still holds the proxy: it stays, whatever the engine collects.
    context->collectGarbage();
    QCoreApplication::processEvents();
    EXPECT_EQ(OutlineEditorWeakProxy::instanceCount(), proxies);

    const QString answers = eval(QStringLiteral(
        "(() => { const p = keptProxy; const r = [];"
        "  p.replaceCharactersInRangeWithString({location: 0, length: 0}, 'late');"
        "  p.invalidateRange({location: 0, length: 5});"
        "  p.beginEditing(); r.push(p.isEditing); p.endEditing(); r.push(p.isEditing);"
        "  r.push(JSON.stringify(p.selectedRange), JSON.stringify(p.visibleRect), p.getCharacterIndexForPoint({x: 5, y: 5}),"
        "    JSON.stringify(p.getRectForRange({location: 0, length: 1})));"
        "  p.selectedRange = {location: 1, length: 1}; p.scrollPoint = {x: 0, y: 10}; p.focus(); p.selectWord();"
        "  p.getItemAttributesFromUserCallback('Tag With', (...a) => r.push('tags:' + a.length));"
        "  p.importRemindersWithCallback((...a) => r.push('import:' + a.join()));"
        "  p.exportToRemindersWithCallback((...a) => r.push('export:' + a.join()));"
        "  p.exportCopyToRemindersWithCallback((...a) => r.push('copy:' + a.join()));"
        "  p.getItemAttributesFromUserCallback('Tag With', null);"
        "  keptEditor.performCommand('outline-editor:fold', {});"
        "  return r.join(' '); })()"))
                                .toString();
    EXPECT_EQ(answers, QStringLiteral("true false {\"location\":0,\"length\":0} {\"x\":0,\"y\":0,\"width\":0,\"height\":0} 0 "
                                      "{\"x\":0,\"y\":0,\"width\":0,\"height\":0} tags:0 import:false "
                                      "export:false copy:false"));
    // The date picker still opens, on no window, and answers the script.
    ensureSharedContext();
    eval(QStringLiteral("keptProxy.getDateFromUserDateStringTemplateCallback('Due', undefined,"
                        "  (...a) => { globalThis.dateAnswer = a.length === 1 && a[0] instanceof Date ? a[0].getFullYear() : a.length; })"));
    DatePickerWindow* picker = DatePickerWindow::shownWindow();
    ASSERT_NE(picker, nullptr);
    QTest::keyClicks(picker->findChild<QLineEdit*>(), QStringLiteral("2026-12-24"));
    QTest::keyClick(picker->findChild<QLineEdit*>(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(eval(QStringLiteral("dateAnswer")).toNumber(), 2026);
    // The outline goes on changing without its released editor.
    outline->root().firstChild()->setBody(QStringLiteral("Changed"));

    // Once the script lets go of its proxy, the proxy goes too.
    eval(QStringLiteral("keptProxy = null; keptEditor = null;"));
    // Repeated: the engine's compiler threads may hold objects until they finish.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        context->collectGarbage();
        return OutlineEditorWeakProxy::instanceCount() < proxies;
    }, 5000));
}

TEST_F(LifecycleTest, TheSidebarAnswersItsEntriesAndCompletesTags)
{
    OutlineSidebarType* sidebar = editor->outlineSidebar();
    ASSERT_TRUE(sidebar);
    EXPECT_EQ(sidebar->homeItem()->representedObject().toString(), outline->root().id());
    ASSERT_EQ(sidebar->projectsGroup()->children().size(), 2);
    EXPECT_EQ(sidebar->projectsGroup()->children().at(1)->title(), QStringLiteral("Work"));
    EXPECT_EQ(sidebar->getAutocompleteTagsForPartialTag(std::nullopt), (QStringList{QStringLiteral("@flag"), QStringLiteral("@today")}));
    EXPECT_EQ(sidebar->getAutocompleteTagsForPartialTag(QStringLiteral("@t")), QStringList{QStringLiteral("@today")});
    // An exact title is offered only when more than one item carries the tag.
    EXPECT_TRUE(sidebar->getAutocompleteTagsForPartialTag(QStringLiteral("@today")).isEmpty());
    outline->root().lastChild()->setAttribute(QStringLiteral("data-today"), QString());
    EXPECT_EQ(sidebar->getAutocompleteTagsForPartialTag(QStringLiteral("@today")), QStringList{QStringLiteral("@today")});
    EXPECT_TRUE(sidebar->getAutocompleteTagsForPartialTag(QStringLiteral("@T")).isEmpty());
}

TEST_F(LifecycleTest, TheStyleUpdateFollowsEveryStyleSheetAssignment)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto sheet = [&](const char* name, const char* indent) {
        QFile file(folder.filePath(QLatin1String(name) + QStringLiteral(".less")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("editor { item-indent: ") + indent + "; }\n");
        file.close();
        return StyleSheet::create(QUrl::fromLocalFile(file.fileName()), *context);
    };
    const struct {
        const char* name;
        std::shared_ptr<StyleSheet> sheet;
        int indent;
    } cases[] = {
        {"20", sheet("twenty", "20"), 20},
        {"none", nullptr, 17},
        {"a fraction", sheet("fraction", "20.7"), 20},
        {"text", sheet("text", "wide"), 17},
        {"the base sheet", styleSheet, 17},
    };
    auto scriptSheet = [&] { return script(QStringLiteral("(editor) => editor.styleSheet")); };
    // Each case follows one that set another indent, so a value left over shows.
    for (const auto& c : cases) {
        editor->setStyleSheet(c.sheet);
        EXPECT_EQ(editor->computedItemIndent(), c.indent) << c.name;
        EXPECT_EQ(editor->computedStyle().has_value(), c.sheet != nullptr) << c.name;
        if (c.sheet)
            EXPECT_TRUE(scriptSheet().strictEquals(c.sheet->jsStyleSheet())) << c.name;
        else
            EXPECT_TRUE(scriptSheet().isAbsent()) << c.name;
    }
}

class ConstructionTest : public FakeEditorTest { };

// A script editor that cannot be made leaves no native editor behind: its storage would take
// typing that never reaches the outline.
TEST_F(ConstructionTest, AScriptEditorThatCannotBeMadeMakesNoEditorAndNamesTheCause)
{
    const struct {
        const char* name;
        const char* editorClass; // the export "OutlineEditor"
        const char* cause;
    } cases[] = {
        {"the constructor throws",
         "class { constructor(outline, sheet, proxy) { globalThis.keptProxy = proxy; proxy.beginEditing();"
         "  proxy.replaceCharactersInRangeWithString({location: 0, length: 0}, 'half\\n'); proxy.endEditing();"
         "  throw new Error('no room'); } }",
         "Error: no room"},
        {"no class", "undefined", "no class \"OutlineEditor\""},
        {"no constructor", "() => ({})", "not a constructor"},
        {"the registration throws",
         "class { static addOutlineEditor() { throw new Error('registry full'); } destroy() { globalThis.destroyed = true; } }",
         "Error: registry full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eval(QStringLiteral("globalThis.destroyed = false; globalThis.vetcheditor = Object.assign({}, globalThis.vetcheditor, "
                            "{OutlineEditor: %1})").arg(QLatin1String(c.editorClass)));
        const Outline made = Vetch::makeOutline(*context, QStringLiteral("org.quillet.text"), QStringLiteral("one\n"));
        const OutlineEditorCreation creation = OutlineEditor::create(made, styleSheet, *context);
        EXPECT_FALSE(creation.ok());
        ASSERT_TRUE(creation.error);
        EXPECT_TRUE(creation.error->message.startsWith(QStringLiteral("the script editor could not be made: ")))
            << creation.error->message;
        EXPECT_TRUE(creation.error->message.contains(QLatin1String(c.cause))) << creation.error->message;
    }
    // The half-made script editor was ended, and a proxy it kept reaches nothing.
    EXPECT_TRUE(eval(QStringLiteral("destroyed")).toBool());
    EXPECT_EQ(eval(QStringLiteral("keptProxy.replaceCharactersInRangeWithString({location: 0, length: 0}, 'late');"
                                  "JSON.stringify(keptProxy.selectedRange)")).toString(),
              QStringLiteral("{\"location\":0,\"length\":0}"));
}

class ReleaseDuringEditTest : public FakeEditorTest { };

// The last holder may let go of the editor while the script editor handles a native edit (a
// callback of the script reaching native code that drops it): the edit still closes and is
// processed on the live storage, and the script editor ends only after that.
TEST_F(ReleaseDuringEditTest, ANativeEditEndsBeforeTheEditorIsReleased)
{
    openFake(QStringLiteral("one\ntwo\n"));
    context->globalObject().setProperty(QStringLiteral("releaseEditor"),
                                        context->function(QStringLiteral("releaseEditor"), [this](const QList<ScriptValue>&) {
                                            editor.reset();
                                            return ScriptValue();
                                        }));
    eval(QStringLiteral("FakeOutlineEditor.prototype.replaceRangeWithString = function (...args) {"
                        "  FakeOutlineEditor.log.push(['replaceRangeWithString', ...args]); releaseEditor(); }"));
    OutlineEditorTextStorage* text = storage();
    QObject::connect(text, &TextStorage::didProcessEditing, [this](int mask) {
        if (mask & TextStorage::EditedCharacters)
            eval(QStringLiteral("FakeOutlineEditor.log.push(['processed'])"));
    });

    text->replaceCharacters(TextRange(0, 0), QStringLiteral("x"));
    EXPECT_FALSE(editor);
    EXPECT_EQ(log().join(QLatin1Char(' ')),
              QStringLiteral("[\"replaceRangeWithString\",0,0,\"x\",true] [\"processed\"] [\"destroy\"]"));
}

} // namespace
