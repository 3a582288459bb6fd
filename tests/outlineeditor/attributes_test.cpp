// Paragraph attributes are filled from style records when first read, and only then; an edit
// resets and refills only the paragraphs it touched; task lines carry the bullet on their
// first character.
#include "editortest.h"

#include "outlineeditor/outlineeditorbullettextattachmentcell.h"
#include "outlineeditor/outlineeditortextattachment.h"
#include "platform/text/layoutmanager.h"
#include "platform/text/textcontainer.h"

#include <QImage>
#include <QPainter>
#include <limits>

namespace {

// Fixture that opens a seven-line outline and wraps two script editor methods, so each fill the
// storage asks for is logged with its arguments.
class AttributesTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // Paragraphs 0 and 4 are projects with three and two children; paragraphs 1, 3 and 5 are
        // tasks.
        open(QStringLiteral("Inbox:\n"
                            "\t- Buy milk @due(2024-05-01)\n"
                            "\tA note with a link https://example.com\n"
                            "\t- Call Ann\n"
                            "Work:\n"
                            "\t- Send report @today\n"
                            "\tPlain note\n"));
        // Logs the fill requests the storage makes of the script editor.
        script(QStringLiteral("(editor) => { globalThis.requests = [];"
                              "  for (const name of ['getItemIDsInRange', 'getComputedStyleMetadataForItemIDs']) {"
                              "    const ask = editor[name].bind(editor);"
                              "    editor[name] = (...args) => { requests.push(name + ' ' + JSON.stringify(args)); return ask(...args); };"
                              "  } }"));
    }

    QStringList requests()
    {
        // Reading the log also empties it, so each call returns only the requests made since the
        // last call.
        const QStringList list = eval(QStringLiteral("globalThis.requests")).toStringList();
        eval(QStringLiteral("globalThis.requests = []"));
        return list;
    }

    QList<TextRange> paragraphs() const
    {
        QList<TextRange> list;
        // The stop flag is never set, so every paragraph is listed.
        storage()->enumerateParagraphRanges(TextRange(0, storage()->length()),
                                            [&list](TextRange p, bool&) { list.append(p); });
        return list;
    }

    // What the backing store holds, read without starting a fill.
    QVariant storedID(qsizetype index) const
    {
        // An invalid QVariant means the paragraph has not been filled.
        return storage()->backingStorage().attributeAt(TextAttribute::StorageItemID, index);
    }
    QString scriptID(TextRange paragraph)
    {
        // Asks the script editor for the first item ID in the paragraph's range; the tests compare
        // stored IDs against this.
        return script(QStringLiteral("(editor, l, n) => editor.getItemIDsInRange(l, n)[0]"),
                      {context->number(double(paragraph.location)), context->number(double(paragraph.length))})
            .toString();
    }

    void fillAll()
    {
        // Reading attributes at a paragraph's start is what fills it.
        for (const TextRange p : paragraphs())
            storage()->attributesAt(p.location);
    }
};

TEST_F(AttributesTest, AParagraphIsFilledOnItsFirstReadOnly)
{
    const QList<TextRange> lines = paragraphs();
    // One paragraph per line of the outline opened in SetUp.
    ASSERT_EQ(lines.size(), 7);
    for (const TextRange p : lines)
        EXPECT_FALSE(storedID(p.location).isValid()) << "filled before any read";
    // The script calls made during setup were not logged as requests, because the log is empty
    // here.
    EXPECT_TRUE(requests().isEmpty());

    // String questions never fill.
    storage()->paragraphRange(TextRange(10, 0));
    // Neither paragraphRange nor substring adds a request.
    storage()->substring(lines.at(1));
    EXPECT_TRUE(requests().isEmpty());

    TextRange run;
    // Reading one character of paragraph 1 starts the first fill.
    const TextAttributes attributes = storage()->attributesAt(lines.at(1).location + 3, &run);
    const QStringList fill = requests();
    EXPECT_EQ(attributes.value(TextAttribute::StorageItemID).toString(), scriptID(lines.at(1)));
    // The run returned does not reach beyond paragraph 1.
    EXPECT_TRUE(lines.at(1).contains(run));
    // The fill asks for IDs first and then for style metadata, one request each.
    ASSERT_EQ(fill.size(), 2) << fill.join(QLatin1Char('\n'));
    EXPECT_TRUE(fill.at(0).startsWith(QStringLiteral("getItemIDsInRange")));
    EXPECT_TRUE(fill.at(1).startsWith(QStringLiteral("getComputedStyleMetadataForItemIDs")));
    // That one read filled all seven paragraphs, each with its own item's ID.
    for (const TextRange p : lines)
        EXPECT_EQ(storedID(p.location).toString(), scriptID(p)) << "each paragraph carries its own item";

    requests();
    fillAll();
    // Reads every character, not only paragraph starts, to show that nothing asks again.
    for (qsizetype i = 0; i < storage()->length(); ++i)
        storage()->attributesAt(i);
    EXPECT_TRUE(requests().isEmpty()) << "a filled paragraph was filled again";
}

TEST_F(AttributesTest, AnEditResetsAndRefillsOnlyTheParagraphsItTouched)
{
    const struct {
        const char* name;
        int line;       // the paragraph edited
        int offset;     // where in it
        QString text;   // inserted
        int touched;    // paragraphs reset by the edit, from `line` on
    } edits[] = {
        {"one character", 2, 3, QStringLiteral("x"), 1},
        {"a line break", 6, 4, QStringLiteral("\n"), 2},
    };
    for (const auto& edit : edits) {
        // Each edit starts from a fully filled storage and an empty log.
        fillAll();
        requests();
        const QList<TextRange> before = paragraphs();
        storage()->replaceCharacters(TextRange(before.at(edit.line).location + edit.offset, 0), edit.text);
        // Moves the caret past the inserted text, as typing would.
        editor->setSelectedRange(TextRange(before.at(edit.line).location + edit.offset + edit.text.size(), 0));

        const QList<TextRange> after = paragraphs();
        for (int i = 0; i < after.size(); ++i) {
            // For the line break into "Plain note" (paragraph 6), the paragraph splits into 6 and
            // 7, so both are reset and 0 to 5 keep their IDs.
            const bool touched = i >= edit.line && i < edit.line + edit.touched;
            EXPECT_EQ(storedID(after.at(i).location).isValid(), !touched) << edit.name << ", paragraph " << i;
        }
        const QStringList edited = requests();
        // The edit only resets; no IDs are asked for until the next read.
        EXPECT_TRUE(edited.filter(QStringLiteral("getItemIDs")).isEmpty()) << edit.name << ": the edit filled";

        fillAll();
        const QStringList refill = requests();
        // The span runs from the first touched paragraph's start to the last one's end; for the
        // single character it is just paragraph 2.
        const TextRange span = TextRange::fromBounds(after.at(edit.line).location, after.at(edit.line + edit.touched - 1).end());
        ASSERT_EQ(refill.filter(QStringLiteral("getItemIDsInRange")).size(), 1) << edit.name << ": " << refill.join(QLatin1Char('\n'));
        // The refill is one request for exactly that span, logged as "[location,length]".
        EXPECT_EQ(refill.first(), QStringLiteral("getItemIDsInRange [%1,%2]").arg(span.location).arg(span.length)) << edit.name;
        for (const TextRange p : after)
            EXPECT_EQ(storedID(p.location).toString(), scriptID(p)) << edit.name;
    }
}

TEST_F(AttributesTest, ABatchResetsTheParagraphsOfEachEditNotThoseBetween)
{
    fillAll();
    const QList<TextRange> before = paragraphs();
    // Both edits fall inside one beginEditing/endEditing pair.
    storage()->beginEditing();
    storage()->replaceCharacters(TextRange(before.at(1).location + 4, 0), QStringLiteral("x"));
    storage()->replaceCharacters(TextRange(before.at(5).location + 4, 0), QStringLiteral("y"));
    storage()->endEditing();
    const QList<TextRange> after = paragraphs();
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i)
        EXPECT_EQ(storedID(after.at(i).location).isValid(), i != 1 && i != 5) << "paragraph " << i;
    requests();
    fillAll();
    for (const TextRange p : after)
        EXPECT_EQ(storedID(p.location).toString(), scriptID(p));
}

TEST_F(AttributesTest, ABatchOfManyStretchesDropsAndResetsWhatOneReplacementAtATimeWould)
{
    // Projects of tasks tagged @a, @b or neither: each filter below shows and hides lines in
    // dozens of stretches, and clearing it puts lines back after filled ones, whose attributes
    // the new lines take until they are reset; then commands change every line's text, or
    // only its level.
    QString text;
    // Every tenth line is a project. Tasks get @a when i % 3 is 0 and @b when it is 1: task 3 has
    // @a, task 4 has @b, task 5 has no tag.
    for (int i = 0; i < 120; ++i)
        text += i % 10 == 0 ? QStringLiteral("Project %1:\n").arg(i)
            : QStringLiteral("\t- task %1%2\n").arg(i).arg(i % 3 == 0 ? " @a" : i % 3 == 1 ? " @b" : "");
    // Per step: each paragraph's text with its stored record (its own item's, or none) and
    // whether each character keeps the base style; then, in outline order, whether each
    // item's record is cached.
    const auto run = [&](size_t batchedFrom) {
        // Each run reopens the same text, so the two runs start alike and differ only in
        // batchedFrom.
        open(text);
        storage()->setBatchedFrom(batchedFrom);
        storage()->setFillWindow(1);
        // The base style's inherited values are what an unstyled character holds.
        const ComputedStyle base = *editor->computedStyle();
        QStringList steps;
        const QStringList changes{QStringLiteral("@a"), QStringLiteral("@a or @b"), QStringLiteral("@b"), QString(),
                                  QStringLiteral("outline-editor:toggle-done"), QStringLiteral("outline-editor:move-lines-right")};
        for (const QString& change : changes) {
            const QList<TextRange> shown = paragraphs();
            // Fills paragraphs 0, 3, 6 and so on before each change, so the change meets both
            // filled and unfilled lines.
            for (qsizetype k = 0; k < shown.size(); k += 3) // every third line filled, the others not
                storage()->attributesAt(shown.at(k).location);
            if (change.startsWith(QLatin1String("outline-editor:")))
                script(QStringLiteral("(editor, name) => { editor.setSelectedRange(0, editor.lines.chars); editor.performCommand(name, {}); }"),
                       {context->string(change)});
            else
                editor->setItemPathFilter(change);
            QString step = change + QLatin1Char('\n');
            for (const TextRange p : paragraphs()) {
                const QVariant id = storedID(p.location);
                // A stored ID, if present, must be the paragraph's own item's.
                EXPECT_TRUE(!id.isValid() || id.toString() == scriptID(p)) << "a line holds another item's record";
                step += storage()->substring(p) + (id.isValid() ? QStringLiteral("[own]") : QStringLiteral("[none]"));
                for (qsizetype i = p.location; i < p.end(); ++i)
                    step += storage()->backingStorage().attributesAt(i) == base.inheritedAttributedStringValues() ? u'.' : u'*';
                step += QLatin1Char('\n');
            }
            for (const QString& id : script(QStringLiteral("(editor) => editor.outline.root.descendants.map((item) => item.id)")).toStringList())
                step += storage()->hasCachedStorageItem(id) ? u'c' : u'-';
            if (change.endsWith(QLatin1String("toggle-done"))) {
                EXPECT_TRUE(step.contains(QLatin1String("@done"))) << "the command changed no line";
            }
            steps.append(step);
        }
        return steps;
    };
    // batchedFrom 1 against the size_t maximum: the two runs' step logs must match line for line.
    const QStringList batched = run(1);
    const QStringList oneByOne = run(std::numeric_limits<size_t>::max());
    ASSERT_EQ(batched.size(), oneByOne.size());
    for (qsizetype k = 0; k < batched.size(); ++k)
        EXPECT_EQ(batched.at(k).toStdString(), oneByOne.at(k).toStdString());
}

TEST_F(AttributesTest, TheBulletSitsOnTheFirstCharacterOfEachTaskLine)
{
    fillAll();
    int tasks = 0;
    for (const TextRange p : paragraphs()) {
        // Every filled paragraph must have a record.
        const std::optional<OutlineEditorTextStorageItem> record = storage()->storageItemAt(p.location);
        ASSERT_TRUE(record);
        const bool task = record->type == QLatin1String("task");
        tasks += task;
        // A record's type is "task" exactly when its line starts with "- ".
        EXPECT_EQ(task, storage()->substring(p).startsWith(QStringLiteral("- ")));
        for (qsizetype i = p.location; i < p.end(); ++i) {
            const TextAttributes attributes = storage()->attributesAt(i);
            const auto attachment = TextAttachment::fromVariant(attributes.value(TextAttribute::Attachment));
            // Only the first character of a task line may carry an attachment.
            if (!(task && i == p.location)) {
                EXPECT_FALSE(attachment) << "an attachment at " << i << " in " << storage()->substring(p);
                continue;
            }
            const auto* bullet = dynamic_cast<OutlineEditorTextAttachment*>(attachment.data());
            ASSERT_TRUE(bullet) << "no bullet on " << storage()->substring(p);
            // The bullet is drawn as the line's first character looked once filled.
            TextAttributes expected = attributes;
            // The cell holds the character's own attributes less the attachment.
            expected.remove(TextAttribute::Attachment);
            EXPECT_EQ(bullet->bulletCell()->string(), QStringLiteral("\u2013 "));
            EXPECT_EQ(bullet->bulletCell()->attributes(), expected);
            // The bullet takes up width, so it is not drawn empty.
            EXPECT_GT(bullet->bulletCell()->cellFrame(nullptr, {}, {}, i).width(), 0);
        }
    }
    // The three tasks: Buy milk, Call Ann and Send report.
    EXPECT_EQ(tasks, 3);
}

TEST_F(AttributesTest, TheHandleSitsLeftOfTheItemAndIsDrawnThere)
{
    // The layout manager and container are built here, separate from any view, with a width of 400
    // and unlimited height.
    LayoutManager layoutManager;
    TextContainer container(QSizeF(400, TextContainer::UnlimitedHeight));
    layoutManager.setTextStorage(storage());
    layoutManager.addTextContainer(&container);
    const TextRange line = paragraphs().at(2);
    const std::optional<OutlineEditorTextStorageItem> record = storage()->storageItemAt(line.location);
    ASSERT_TRUE(record);
    const TextRange body = record->displayedBodyCharacterRange();
    // The body is the paragraph without its final newline.
    EXPECT_EQ(body, TextRange(line.location, line.length - 1));

    const ItemGeometry geometry = record->geometry(body, &layoutManager);
    // The handle is one indent wide and sits directly left of the item, with the same top.
    EXPECT_EQ(geometry.handleRect.width(), editor->computedItemIndent());
    EXPECT_EQ(geometry.handleRect.right(), geometry.itemRect.left());
    EXPECT_EQ(geometry.handleRect.top(), geometry.itemRect.top());
    EXPECT_GT(geometry.itemRect.height(), 0);

    // The base sheet's handle: a filled oval of side 6 minus nothing (no border colour), centred.
    QImage image(500, 300, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QPointF origin(40, 10);
    // Drawn at origin (40, 10), so the handle's centre is found by adding its rectangle's centre
    // to the origin.
    record->drawHandle(&painter, body, &layoutManager, origin);
    painter.end();
    const QPointF centre = origin + geometry.handleRect.center();
    EXPECT_GT(qAlpha(image.pixel(centre.toPoint())), 0);
    // 5 right of the centre is outside the 6-wide oval, so nothing is drawn there.
    EXPECT_EQ(qAlpha(image.pixel((centre + QPointF(5, 0)).toPoint())), 0);
    // Called with a null painter as well; the test only needs the call to return.
    record->drawHandle(nullptr, body, &layoutManager, origin);

    // A record outlives its editor: geometry falls back to the default handle width.
    layoutManager.setTextStorage(nullptr);
    const OutlineEditorTextStorageItem orphan = *record;
    editor.reset();
    TextContainer aloneContainer(QSizeF(400, TextContainer::UnlimitedHeight));
    LayoutManager alone;
    TextStorage text(QStringLiteral("one\ntwo\n"));
    alone.setTextStorage(&text);
    alone.addTextContainer(&aloneContainer);
    // With the editor gone, the copy measures its handle at the default width in an unrelated
    // text.
    EXPECT_EQ(orphan.geometry(TextRange(4, 3), &alone).handleRect.width(), OutlineEditorTextStorageItem::DefaultHandleWidth);
    // The orphaned record no longer reaches an item.
    EXPECT_FALSE(orphan.item());
}

} // namespace
