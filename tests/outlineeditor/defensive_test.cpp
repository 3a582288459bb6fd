// What the script answers is read defensively: style-record arrays that are short or of the
// wrong kinds fill what they can, numbers are checked before use, and unusable replies give
// empty answers. The stand-in script editor of fakescripteditor.js gives the bad answers.
#include "editortest.h"

#include "outlineeditor/outlineeditorviewcontrollerbase.h"
#include "palettes/palettewindow.h"
#include "platform/text/layoutmanager.h"
#include "platform/text/textcontainer.h"
#include "platform/text/textview.h"

#include <QLineEdit>
#include <QTest>

namespace {

// A view controller showing the editor's storage in a text view, as the editor view's does.
class ViewController : public OutlineEditorViewControllerBase {
public:
    // Wires the storage into the layout manager, the layout manager to the container and the
    // container into the view, so the view shows the editor's storage; the size gives the view an
    // area rather than an empty one.
    explicit ViewController(OutlineEditorTextStorage* storage)
    {
        layoutManager.setTextStorage(storage);
        layoutManager.addTextContainer(&container);
        view.replaceTextContainer(&container);
        view.resize(400, 300);
    }
    // The body runs before any member is destroyed, so the view lets go of the container while
    // both are still alive.
    ~ViewController() override { view.replaceTextContainer(nullptr); }
    // The view is mutable, so this const override can hand out a pointer to it that is not const.
    TextView* outlineEditorView() const override { return &view; }
    // Both do nothing, so selection calls that reach the controller leave the view's selection as
    // it is.
    void expandSelection(QObject*) override { }
    void contractSelection(QObject*) override { }

    // Members are destroyed in reverse order: the view first, then the container, then the layout
    // manager that refers to both.
    LayoutManager layoutManager;
    TextContainer container;
    mutable TextView view;
};

// Adds readers of how the storage's paragraphs were filled from the script's style records.
class DefensiveTest : public FakeEditorTest {
protected:
    // Per paragraph, after a read: F filled from its record, B kept at the base style (the fill
    // failed), - unfilled.
    QString filled()
    {
        // Reading the first character of each paragraph is what triggers its fill; for "- a
        // @t\nb\n" this gives two marks, such as "FF".
        QString marks;
        storage()->enumerateParagraphRanges(TextRange(0, storage()->length()), [&](TextRange p, bool&) {
            storage()->attributesAt(p.location);
            marks += mark(p.location);
        });
        return marks;
    }

    QChar mark(qsizetype location) const
    {
        // Reads the backing storage directly, so looking does not trigger a fill: no id at all
        // gives '-', an id that is set but empty gives 'B', any other id gives 'F'.
        const QVariant id = storage()->backingStorage().attributeAt(TextAttribute::StorageItemID, location);
        return !id.isValid() ? u'-' : id.toString().isEmpty() ? u'B' : u'F';
    }
};

TEST_F(DefensiveTest, StyleRecordArraysFillWhatTheyCan)
{
    // A record here is five fields (id, type, level, a text field, run count) followed by three
    // fields per run, the second being the link and the last the length; in "the second record cut
    // short" b's record stops after its type, so a fills (F) and b stays at the base style (B).
    const struct {
        const char* name;
        const char* answer; // the script's answer; a and b are the ids of the lines "- a @t" and "b"
        const char* filled;
        const char* warning; // what the reading logs; nullptr: nothing
    } cases[] = {
        {"two records in reverse order", "[b, 'note', 1, '', 0, a, 'task', 2, '', 1, '', null, 3]", "FF", nullptr},
        {"a link that is no text", "[a, 'task', 1, '', 2, '', 7, 2, '', '', 99, b, 'note', 1, '', 0]", "FF", nullptr},
        {"fields of the wrong kind", "[a, 5, 'deep', {}, 0, b, null, NaN, [], 0]", "FF", "is no (text|level)"},
        {"runs longer than their line", "[a, 'task', 1, '', 1, '', '', 1e15, b, 'note', 1, '', 1, '', '', -4]", "FF",
         "run length: -4 is no count"},
        {"the second record cut short", "[a, 'task', 1, '', 0, b, 'note']", "FB", "ends inside a record"},
        {"runs past the array's end", "[a, 'task', 1, '', 0, b, 'note', 1, '', 3, '', '', 1]", "FB", "do not fit the array"},
        {"a run count that is no count", "[a, 'task', 1, '', NaN, b, 'note', 1, '', 0]", "BB", "run count at 4 is no number"},
        {"a negative run count", "[a, 'task', 1, '', -1, b, 'note', 1, '', 0]", "BB", "run count: -1 is no count"},
        {"a run count given as text", "[a, 'task', 1, '', '0', b, 'note', 1, '', 0]", "BB", "run count at 4 is no number"},
        {"an id that is no text", "[42, 'task', 1, '', 0, b, 'note', 1, '', 0]", "BB", "the id at 0 is no text"},
        {"a record for another id only", "['elsewhere', 'task', 1, '', 0]", "BB", "no style record"},
        {"no array", "({length: 5})", "BB", "answered no array"},
        {"undefined", "undefined", "BB", "answered no array"},
        {"an empty array", "[]", "BB", "no style record"},
    };
    // Each case installs its answer before opening a new editor, so the fill on that open reads
    // this case's records.
    for (const auto& c : cases) {
        // The case's own complaint, and the fill's about the records it did not get.
        std::optional<ExpectWarning> warned;
        // The alternation also accepts the follow-on complaints about records that were not used,
        // which some cases log besides their own.
        if (c.warning)
            warned.emplace(QRegularExpression(QLatin1String(c.warning) + QStringLiteral("|do not fit|fill: ")));
        // The answer is pasted in as code, with a and b bound to the ids of the editor's two
        // lines.
        eval(QStringLiteral("FakeOutlineEditor.recordsFor = (ids, e) => { const [a, b] = e.lines.map((l) => l.id); return %1; }")
                 .arg(QLatin1String(c.answer)));
        openFake(QStringLiteral("- a @t\nb\n"));
        EXPECT_EQ(filled(), QLatin1String(c.filled)) << c.name;
        // Whatever was stored reads back as a record of sane values.
        for (qsizetype i = 0; i < storage()->length(); ++i) {
            // Storage items may be absent; each one present must hold a finite, non-negative
            // indent and no negative run length, even after answers such as 1e15 or -4.
            if (const auto record = storage()->storageItemAt(i)) {
                EXPECT_TRUE(std::isfinite(record->indentLevel) && record->indentLevel >= 0) << c.name;
                for (const RunStyle& run : record->runStyles)
                    EXPECT_GE(run.length, 0) << c.name;
            }
        }
    }

    // Fewer ids than paragraphs: no paragraph gets another one's record.
    ExpectWarning mismatch(QRegularExpression(QStringLiteral("1 ids for 2 paragraphs")));
    // Only the second line's id comes back for two paragraphs; both marks stay B, so the first
    // paragraph does not take b's record.
    eval(QStringLiteral("FakeOutlineEditor.recordsFor = null; FakeOutlineEditor.idsFor = (l, n, e) => [e.lines[1].id]"));
    openFake(QStringLiteral("- a\nb\n"));
    EXPECT_EQ(filled(), QStringLiteral("BB"));
}

// Each case breaks only the first line, reads it several times, then repairs the script and edits
// that line.
TEST_F(DefensiveTest, AFailedFillKeepsTheBaseStyleLogsOnceAndTriesAgainAfterAnEdit)
{
    const struct {
        const char* name;
        const char* hook; // breaks the answers for the first line, "- a"
        const char* warning;
        const char* marks;
        const char* afterEdit; // only the edited line is tried again
        bool baseStyle;
    } cases[] = {
        {"ids that do not pair with the paragraphs", "FakeOutlineEditor.idsFor = (l, n, e) => [e.lines[1].id]",
         "1 ids for 2 paragraphs", "BB", "FB", true},
        {"a missing record", "FakeOutlineEditor.recordsFor = (ids, e) => e.record(e.lines[1], 1)", "no style record", "BF", "FF", true},
        {"a missing record before a base style is set", "FakeOutlineEditor.recordsFor = (ids, e) => e.record(e.lines[1], 1)",
         "no style record", "BF", "FF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both hooks are cleared before the case's own is added, so nothing from an earlier case
        // carries over.
        eval(QStringLiteral("FakeOutlineEditor.idsFor = null; FakeOutlineEditor.recordsFor = null; %1").arg(QLatin1String(c.hook)));
        openFake(QStringLiteral("- a\nb\n"), c.baseStyle);
        // Without a base style the failed paragraph should carry no attributes at all once its id
        // is removed.
        const TextAttributes base = c.baseStyle ? editor->computedStyle()->inheritedAttributedStringValues() : TextAttributes();
        {
            ExpectWarning failed(QRegularExpression(QLatin1String(c.warning)));
            // Three reads of the same failed paragraph: each gives the base attributes and no
            // storage item, and none repeats the warning.
            for (int read = 0; read < 3; ++read) {
                TextAttributes attributes = storage()->attributesAt(0);
                attributes.remove(TextAttribute::StorageItemID);
                EXPECT_EQ(attributes, base);
                EXPECT_FALSE(storage()->storageItemAt(0));
            }
            // "- a\n" is four characters, so 4 is the start of "b"; reading it too must still
            // leave a single report.
            storage()->attributesAt(4);
            EXPECT_EQ(failed.reports().size(), 1);
        }
        // The id mismatch fails the whole range ("BB"); a missing record fails only the first line
        // ("BF").
        EXPECT_EQ(QString(mark(0)) + mark(4), QLatin1String(c.marks));
        // One question to the script, not one per read.
        EXPECT_EQ(log(QStringLiteral("getItemIDsInRange")).size(), 1);

        // Once the script answers well, an edit of the line makes the next read try again.
        eval(QStringLiteral("FakeOutlineEditor.idsFor = null; FakeOutlineEditor.recordsFor = null;"
                            "{ const e = FakeOutlineEditor.instances.at(-1);"
                            "  e.push(() => e.proxy.replaceCharactersInRangeWithString({location: 2, length: 1}, 'z')); }"));
        // Replacing the 'a' at 2 clears the first line's mark before any read; the following read
        // fills it, while in the id case the second line, not edited, stays B.
        EXPECT_EQ(mark(0), u'-');
        EXPECT_EQ(filled(), QLatin1String(c.afterEdit));
    }
}

// Runs of lengths 1, 0 and 2 over "abcd": the empty run must not shift the linked run, so only b
// and c carry the link.
TEST_F(DefensiveTest, AnEmptyRunLeavesTheRunsAfterItInPlace)
{
    // Runs of "abcd": one character, an empty run, then a link over "bc".
    eval(QStringLiteral("FakeOutlineEditor.recordsFor = (ids, e) => { const [a, b] = e.lines.map((l) => l.id);"
                        "  return [a, 'note', 1, '', 3, '', '', 1, '', '', 0, '', 'https://example.com', 2, b, 'note', 1, '', 0]; }"));
    openFake(QStringLiteral("abcd\nb\n"));
    QString links;
    // Only the four characters of the first line are checked; d lies past the three runs and gets
    // no link.
    for (qsizetype i = 0; i < 4; ++i)
        links += storage()->attributesAt(i).contains(TextAttribute::Link) ? u'L' : u'-';
    EXPECT_EQ(links, QStringLiteral("-LL-"));
}

TEST_F(DefensiveTest, BadArgumentsFromTheScriptThrowWhatTheScriptCanCatch)
{
    openFake(QStringLiteral("one\ntwo\nthree\n"));
    // The controller lives on the stack and must be detached from the editor before the test ends.
    ViewController controller(storage());
    editor->setOutlineEditorViewController(&controller);
    const ScriptValue proxy = eval(QStringLiteral("FakeOutlineEditor.instances.at(-1).proxy"));
    // Runs the code as the script editor pushes its changes (its own edits, not native ones) and
    // answers the name of what it threw, or "".
    auto call = [&](const QString& code) {
        // The flag is set around the code and reset in finally, so it is reset even when the call
        // throws; only the error's name comes back.
        return eval(QStringLiteral("(p) => { const e = FakeOutlineEditor.instances.at(-1); e.isUpdatingNativeBuffer = true;"
                                   " try { %1; return ''; } catch (error) { return error.name; }"
                                   " finally { e.isUpdatingNativeBuffer = false; } }")
                        .arg(code))
            .call({proxy})
            .toString();
    };
    // Snapshot of text and selection (4, 2), compared after every bad call has run.
    const QString text = storageText();
    call(QStringLiteral("p.selectedRange = {location: 4, length: 2}"));
    // Values of the wrong type throw TypeError, values of the right type that are out of range or
    // not finite throw RangeError: location '1' versus location NaN.
    const struct {
        const char* code;
        const char* thrown;
    } calls[] = {
        {"p.replaceCharactersInRangeWithString({location: NaN, length: 1}, 'x')", "RangeError"},
        {"p.replaceCharactersInRangeWithString({location: 1, length: Infinity}, 'x')", "RangeError"},
        {"p.replaceCharactersInRangeWithString({location: -2, length: 1}, 'x')", "RangeError"},
        {"p.replaceCharactersInRangeWithString({location: 1}, 'x')", "TypeError"},
        {"p.replaceCharactersInRangeWithString({location: '1', length: 0}, 'x')", "TypeError"},
        {"p.replaceCharactersInRangeWithString({location: 0, length: 0}, 42)", "TypeError"},
        {"p.replaceCharactersInRangeWithString({location: 0, length: 0})", "TypeError"},
        {"p.replaceCharactersInRangeWithString(null, 'x')", "TypeError"},
        {"p.replaceCharactersInRangesWithStrings([0, 0, 1], 'x')", "TypeError"},
        {"p.replaceCharactersInRangesWithStrings(new Float64Array([0, 0, 1]))", "TypeError"},
        {"p.replaceCharactersInRangesWithStrings(new Float64Array([0, 0]), '')", "RangeError"},
        {"p.replaceCharactersInRangesWithStrings(new Float64Array([0, 0, 1, 2, 0, 1]), 'x')", "RangeError"},
        {"p.replaceCharactersInRangesWithStrings(new Float64Array([0, 0, 1, NaN, 0, 1]), 'xy')", "RangeError"},
        {"p.replaceCharactersInRangesWithStrings(new Float64Array([0, 0, 1, 2, -1, 1]), 'xy')", "RangeError"},
        {"p.replaceCharactersInRangesWithStrings(new Float64Array([0, 0, 1]), ['x', 2])", "TypeError"},
        {"p.replaceCharactersInRangesWithStrings(new Float64Array([0, 0, 1, 2, 0, 1]), ['x', 'yz'])", "RangeError"},
        {"p.replaceCharactersInRangesWithStrings(new Float64Array([0, 0, 1]), new Uint16Array([120]))", "TypeError"},
        {"p.replaceCharactersInRangesWithStrings(new Float64Array([0, 0, 1]), [new Uint8Array([120])])", "TypeError"},
        {"p.replaceCharactersInRangesWithStrings(new Float64Array([0, 0, 1]), [new Uint16Array([120, 121])])", "RangeError"},
        {"p.replaceCharactersInRangesWithStrings(new Float64Array([0, 0, 1]), 'x', -1)", "RangeError"},
        {"p.replaceCharactersInRangesWithStrings(new Float64Array([0, 0, 1]), 'x', NaN)", "RangeError"},
        {"p.replaceCharactersInRangesWithStrings(new Float64Array([0, 0, 1]), 'x', '9')", "TypeError"},
        {"p.invalidateRange({location: 0, length: -3})", "RangeError"},
        {"p.invalidateRange()", "TypeError"},
        {"p.selectedRange = {location: NaN, length: 0}", "RangeError"},
        {"p.selectedRange = {location: 1, length: -1}", "RangeError"},
        {"p.selectedRange = 7", "TypeError"},
        {"p.scrollPoint = {x: Infinity, y: 0}", "RangeError"},
        {"p.scrollPoint = {x: 1}", "TypeError"},
        {"p.scrollRangeToVisible({location: NaN, length: 0})", "RangeError"},
        {"p.getRectForRange('x')", "TypeError"},
        {"p.getCharacterIndexForPoint({x: NaN, y: 3})", "RangeError"},
        {"p.getItemAttributesFromUserCallback('Tag With', 5)", "TypeError"},
        {"p.getItemAttributesFromUserCallback(undefined, () => {})", "TypeError"},
        {"p.getDateFromUserDateStringTemplateCallback('Due', 7, () => {})", "TypeError"},
        {"p.importRemindersWithCallback('no function')", "TypeError"},
    };
    // Each call must throw exactly the named error, so the script can tell one kind from the
    // other.
    for (const auto& c : calls)
        EXPECT_EQ(call(QLatin1String(c.code)), QLatin1String(c.thrown)) << c.code;
    // Nothing changed on the way.
    EXPECT_EQ(storageText(), text);
    // The selection set before the bad calls is still in the view, so no rejected call moved it.
    EXPECT_EQ(controller.view.selectedRange(), TextRange(4, 2));
    // Absent callbacks and templates are no error: the picker opens, and its answer goes nowhere.
    ensureSharedContext();
    // An undefined template and a null callback throw nothing; the picker still opens.
    EXPECT_EQ(call(QStringLiteral("p.getDateFromUserDateStringTemplateCallback('Due', undefined, null)")), QString());
    ASSERT_NE(DatePickerWindow::shownWindow(), nullptr);
    // Return closes the picker; posting the deferred deletes lets shownWindow report no window.
    QTest::keyClick(DatePickerWindow::shownWindow()->findChild<QLineEdit*>(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(DatePickerWindow::shownWindow(), nullptr);

    // Ranges past the text are clamped into it, with a warning.
    {
        // A location of 1e300 is clamped to the end, so "end\n" is appended; a length of 1e12 from
        // 2 becomes the rest of the text, length minus 2.
        ExpectWarning clamped(QRegularExpression(QStringLiteral("clamped to a text of")));
        EXPECT_EQ(call(QStringLiteral("p.replaceCharactersInRangeWithString({location: 1e300, length: 1e300}, 'end\\n')")), QString());
        EXPECT_EQ(storageText(), text + QStringLiteral("end\n"));
        call(QStringLiteral("p.selectedRange = {location: 2, length: 1e12}"));
        EXPECT_EQ(controller.view.selectedRange(), TextRange(2, storage()->length() - 2));
    }
    // Room asked for past what a storage is made to hold is only that much: a hint.
    const QString before = storageText();
    // Unlike -1, NaN or '9' above, a huge third argument throws nothing, and the empty replacement
    // at 0 leaves the text as it was.
    EXPECT_EQ(call(QStringLiteral("p.replaceCharactersInRangesWithStrings(new Float64Array([0, 0, 0]), '', 1e300)")), QString());
    EXPECT_EQ(storageText(), before);
    // A negative location stands for the current selection.
    EXPECT_EQ(call(QStringLiteral("p.scrollRangeToVisible({location: -1, length: 0})")), QString());

    // The script's own selection, read back by the host, cannot throw back: it is logged.
    {
        // The host reads a location of -5 and a NaN length as no counts, logs them and answers the
        // empty range at 0.
        ExpectWarning refused(QRegularExpression(QStringLiteral("selection (location|length): .* is no count")));
        eval(QStringLiteral("FakeOutlineEditor.instances.at(-1).selection = {location: -5, length: NaN}"));
        EXPECT_EQ(editor->selectedRange(), TextRange(0, 0));
    }
    // A fractional location is cut down to a whole index: 3.7 reads back as 3.
    eval(QStringLiteral("FakeOutlineEditor.instances.at(-1).selection = {location: 3.7, length: 1}"));
    EXPECT_EQ(editor->selectedRange(), TextRange(3, 1));
    // Detached before the controller goes out of scope, so the editor keeps no pointer to a
    // destroyed controller.
    editor->setOutlineEditorViewController(nullptr);
}

// The editor opens hoisted at the outline's root; undefined and null from the script both read as
// no hoisted item.
TEST_F(DefensiveTest, AHoistedItemTheScriptDoesNotAnswerIsAbsent)
{
    openFake(QStringLiteral("one\n"));
    EXPECT_EQ(editor->hoistedItem(), outline->root());
    for (const char* none : {"undefined", "null"}) {
        eval(QStringLiteral("FakeOutlineEditor.instances.at(-1).hoistedItem = %1").arg(QLatin1String(none)));
        // A new expectation for each value, so each read must log its own warning.
        ExpectWarning logged(QRegularExpression(QStringLiteral("answered no hoisted item")));
        EXPECT_EQ(editor->hoistedItem(), std::nullopt) << none;
        // The editor state reports the same absence as the direct read.
        EXPECT_EQ(editor->editorState().hoistedItem, std::nullopt) << none;
    }
}

// Guide replies are flat pairs of location and length; any pair that is not two whole,
// non-negative numbers empties the whole answer.
TEST_F(DefensiveTest, UnusableRepliesGiveEmptyAnswers)
{
    openFake(QStringLiteral("one\ntwo\nthree\nfour\n"));
    // A trailing odd element is dropped: [3, 4, 10, 2, 7] gives (3, 4) and (10, 2) and ignores 7.
    const struct {
        const char* reply;
        QList<TextRange> ranges;
    } guides[] = {
        {"[3, 4, 10, 2, 7]", {TextRange(3, 4), TextRange(10, 2)}},
        {"[5]", {}},
        {"[3, 'x']", {}},
        {"[3, NaN]", {}},
        {"[-1, 2]", {}},
        {"[1.5, 2]", {}},
        {"null", {}},
        {"[10, 1e9]", {TextRange(10, 9)}},
    };
    for (const auto& g : guides) {
        eval(QStringLiteral("FakeOutlineEditor.guideAnswer = %1").arg(QLatin1String(g.reply)));
        std::optional<ExpectWarning> clamped;
        // The text "one\ntwo\nthree\nfour\n" is 19 characters, so the length 1e9 from 10 is
        // clamped to 9, with a warning expected only for that reply.
        if (g.reply == QLatin1String("[10, 1e9]"))
            clamped.emplace(QRegularExpression(QStringLiteral("clamped to a text of")));
        EXPECT_EQ(editor->guideRangesForOverlappingRange(TextRange(0, 5)), g.ranges) << g.reply;
    }

    // Script evaluation: options and results travel under "_wrappedValue".
    eval(QStringLiteral("FakeOutlineEditor.evaluateAnswer = '{\"_wrappedValue\":[1,2]}'"));
    // Options go out as JSON under "_wrappedValue", and the result is taken from that key of the
    // reply.
    EXPECT_EQ(editor->evaluateScript(QStringLiteral("x"), QVariantMap{{QStringLiteral("a"), 1}}),
              std::optional<QVariant>(QVariantList{1, 2}));
    EXPECT_EQ(log(QStringLiteral("evaluateScript")).last(), QStringLiteral("[\"evaluateScript\",\"x\",\"{\\\"_wrappedValue\\\":{\\\"a\\\":1}}\"]"));
    editor->evaluateScript(QStringLiteral("y"));
    // Without options the logged call has only the command and the script.
    EXPECT_EQ(log(QStringLiteral("evaluateScript")).last(), QStringLiteral("[\"evaluateScript\",\"y\"]"));
    const struct {
        const char* reply;
        bool present;
    } replies[] = {{"'{\"_wrappedValue\":null}'", true}, {"'{}'", false}, {"''", false},
                   {"'undefined'", false}, {"'[1]'", false}, {"undefined", false}};
    // Only a reply holding the key gives a value, even when it is null; an empty object, an empty
    // string, unparsable text, an array or undefined give none.
    for (const auto& r : replies) {
        eval(QStringLiteral("FakeOutlineEditor.evaluateAnswer = %1").arg(QLatin1String(r.reply)));
        const std::optional<QVariant> result = editor->evaluateScript(QStringLiteral("x"));
        EXPECT_EQ(result.has_value(), r.present) << r.reply;
    }
    // Options JSON cannot hold are left out.
    editor->evaluateScript(QStringLiteral("z"), QVariant(std::nan("")));
    EXPECT_EQ(log(QStringLiteral("evaluateScript")).last(), QStringLiteral("[\"evaluateScript\",\"z\"]"));
}

} // namespace
