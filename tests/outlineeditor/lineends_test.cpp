// The storage's paragraphs are the outline's lines, which end at "\n" alone: a "\r", U+2029 or
// U+0085 inside a line is a character of its item. Such a line shows as one styled paragraph, an
// edit changes only what it touches, and the file keeps its bytes.
#include "editortest.h"

namespace {

class LineEndsTest : public EditorTest {
protected:
    QList<TextRange> paragraphs() const
    {
        QList<TextRange> list;
        storage()->enumerateParagraphRanges(TextRange(0, storage()->length()),
                                            [&list](TextRange p, bool&) { list.append(p); });
        return list;
    }
    QString displayedText() { return script(QStringLiteral("(editor) => editor.lines.toText()")).toString(); }
    int displayedLines() { return script(QStringLiteral("(editor) => editor.lines.count")).toInt(); }
    QString scriptID(TextRange paragraph)
    {
        return script(QStringLiteral("(editor, l, n) => editor.getItemIDsInRange(l, n).join(' ')"),
                      {context->number(double(paragraph.location)), context->number(double(paragraph.length))})
            .toString();
    }
    QString serialized() const { return outline->serialize().value_or(QStringLiteral("(no text)")); }

    // One paragraph a displayed line, each filled with its own item's record, and the storage
    // holding what the script shows.
    void expectOneParagraphPerLine(const QString& what)
    {
        EXPECT_EQ(storageText(), displayedText()) << what;
        const QList<TextRange> list = paragraphs();
        ASSERT_EQ(list.size(), displayedLines()) << what;
        for (const TextRange p : list) {
            const QString id = storage()->attributeAt(TextAttribute::StorageItemID, p.location).toString();
            EXPECT_EQ(id, scriptID(p)) << what << ", paragraph at " << p.location;
            EXPECT_EQ(storage()->backingStorage().attributeAt(TextAttribute::StorageItemID, p.end() - 1).toString(), id)
                << what << ": the paragraph was not filled whole";
        }
    }

    // A native edit, as the text view makes it; the script editor puts the caret after it.
    void type(qsizetype at, const QString& text) { storage()->replaceCharacters(TextRange(at, 0), text); }
};

TEST_F(LineEndsTest, ALineHoldingOtherLineEndsIsOneItemAndKeepsThemThroughAnEdit)
{
    const struct {
        const char* name;
        QString file;
        QString typedAfter; // typing "x" after the first occurrence of this in the storage
        QString saved;      // the file then
    } cases[] = {
        {"lone \\r line ends", QStringLiteral("Work:\r\t- call\r- mail\r"), QStringLiteral("Work:"),
         QStringLiteral("Work:x\r\t- call\r- mail\r")},
        {"U+2029 and U+0085", QStringLiteral("A\u2029B\n\t- c\u0085d\nE"), QStringLiteral("- c"),
         QStringLiteral("A\u2029B\n\t- cx\u0085d\nE")},
        {"a lone \\r in a CRLF file", QStringLiteral("one\r\ntwo\rthree\r\n"), QStringLiteral("three"),
         QStringLiteral("one\r\ntwo\rthreex\r\n")},
    };
    for (const auto& c : cases) {
        open(c.file);
        EXPECT_EQ(serialized(), c.file) << c.name;
        expectOneParagraphPerLine(c.name);
        const QString before = storageText();
        const qsizetype at = before.indexOf(c.typedAfter) + c.typedAfter.size();
        type(at, QStringLiteral("x"));
        EXPECT_EQ(storageText(), QString(before).insert(at, QLatin1Char('x'))) << c.name;
        EXPECT_EQ(serialized(), c.saved) << c.name;
        expectOneParagraphPerLine(c.name);
    }
}

// Typed one character at a time or pasted at once, a text makes the same items: "\r", "\r\n",
// U+2029 and U+0085 each break the line.
TEST_F(LineEndsTest, PastingATextAndTypingItGiveTheSameItems)
{
    const struct {
        const char* name;
        QStringList keys; // what each keystroke (or input-method commit) inserts
        QString saved;
    } cases[] = {
        {"\\r", {QStringLiteral("1"), QStringLiteral("\r"), QStringLiteral("2")}, QStringLiteral("a1\n2b\n")},
        {"\\r\\n", {QStringLiteral("1"), QStringLiteral("\r\n"), QStringLiteral("2")}, QStringLiteral("a1\n2b\n")},
        {"U+2029 and U+0085",
         {QStringLiteral("1"), QStringLiteral("\u2029"), QStringLiteral("2"), QStringLiteral("\u0085"), QStringLiteral("3")},
         QStringLiteral("a1\n2\n3b\n")},
    };
    for (const auto& c : cases) {
        open(QStringLiteral("ab\n"));
        type(1, c.keys.join(QString()));
        EXPECT_EQ(serialized(), c.saved) << c.name << " pasted";
        expectOneParagraphPerLine(c.name);

        open(QStringLiteral("ab\n"));
        editor->setSelectedRange(TextRange(1, 0));
        for (const QString& key : c.keys)
            type(editor->selectedRange().location, key);
        EXPECT_EQ(serialized(), c.saved) << c.name << " typed";
        expectOneParagraphPerLine(c.name);
    }
}

} // namespace
