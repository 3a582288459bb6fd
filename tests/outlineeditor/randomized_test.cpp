// A seeded random mix of native edits, script commands, undo and redo: after every step the
// storage holds exactly the script editor's displayed text.
#include "editortest.h"
#include "seededrandom.h"

#include <QCoreApplication>

namespace {

// Drives a real editor; the storage and the script's line model are compared after each random
// step.
class RandomizedTest : public EditorTest {
protected:
    QString displayedText() { return script(QStringLiteral("(editor) => editor.lines.toText()")).toString(); }

    QString randomText(SeededRandom& random)
    {
        // Besides plain words the pieces carry a carriage return, a paragraph separator, an emoji
        // needing a surrogate pair and several lines at once, so edits can split or join lines in
        // unusual ways.
        static const QStringList pieces{QStringLiteral("a"), QStringLiteral("word "), QStringLiteral("\n"), QStringLiteral("- "),
                                        QStringLiteral(":"), QStringLiteral(" @tag"), QStringLiteral("\t"),
                                        QStringLiteral("\u00e9"), QStringLiteral("\U0001F600"), QStringLiteral("x\ny\n- z"),
                                        QStringLiteral("\r"), QStringLiteral("\u2029")};
        QString text;
        // At least one piece, so an insert is never empty; empty replacements come only from kind
        // 3.
        const int count = 1 + random.below(3);
        for (int i = 0; i < count; ++i)
            text += random.pick(pieces);
        return text;
    }

    // A range of the current text; never splitting a surrogate pair, as the text view does not.
    TextRange randomRange(SeededRandom& random, qsizetype maxLength)
    {
        const QString text = storageText();
        // An index on a low surrogate moves back onto its high surrogate: in "a" followed by an
        // emoji, three code units, index 2 becomes 1.
        auto boundary = [&text](qsizetype i) {
            return i > 0 && i < text.size() && text.at(i).isLowSurrogate() ? i - 1 : i;
        };
        const qsizetype start = boundary(random.below(text.size() + 1));
        // The end is clamped to the text, then snapped back like the start; max keeps the length
        // from going negative.
        const qsizetype end = boundary(std::min<qsizetype>(text.size(), start + random.below(maxLength + 1)));
        return TextRange::fromBounds(start, std::max(start, end));
    }
};

TEST_F(RandomizedTest, StorageAndScriptTextStayEqual)
{
    SeededRandom random = SeededRandom::fromEnvironment(20240501u);
    // The description goes into every failure message so the failing sequence can be replayed with
    // the same seed.
    const std::string seed = random.describe();
    open(QStringLiteral("Inbox:\n\t- Buy milk @due(2024-05-01)\n\t- Call Ann\r(mobile)\n\t\tAbout the trip\u2029\n"
                        "Work:\n\tReview draft @waiting\n\t- Send report\n\t\t- Attach figures\nNotes\n"));
    // undo appears twice, so it is drawn about twice as often as any other command.
    static const QStringList commands{
        QStringLiteral("fold"), QStringLiteral("expand"), QStringLiteral("collapse"), QStringLiteral("expand-all"),
        QStringLiteral("move-lines-right"), QStringLiteral("move-lines-left"), QStringLiteral("move-lines-up"),
        QStringLiteral("move-lines-down"), QStringLiteral("hoist"), QStringLiteral("unhoist"), QStringLiteral("newline"),
        QStringLiteral("backspace"), QStringLiteral("undo"), QStringLiteral("redo"), QStringLiteral("undo"),
    };
    for (int step = 0; step < 400; ++step) {
        // Out of ten: 0 to 3 native edits (0 with ranges up to 30 units, 1 and 2 up to 2, 3
        // deleting), 4 and 5 commands, 6 a filter change, the rest attribute reads.
        const int kind = random.below(10);
        QString what;
        if (kind <= 3) {
            const TextRange range = randomRange(random, kind == 0 ? 30 : 2);
            const QString text = kind == 3 ? QString() : randomText(random);
            what = QStringLiteral("native replace {%1, %2} with \"%3\"").arg(range.location).arg(range.length).arg(text);
            storage()->replaceCharacters(range, text);
            // The caret goes after the inserted text, clamped to the length in case the storage
            // ended up shorter than that.
            editor->setSelectedRange(TextRange(std::min(range.location + text.size(), storage()->length()), 0));
        } else if (kind <= 5) {
            // Commands act on a random selection of up to 20 units.
            editor->setSelectedRange(randomRange(random, 20));
            const QString name = random.pick(commands);
            what = QStringLiteral("command ") + name;
            editor->performCommand(QStringLiteral("outline-editor:") + name);
        } else if (kind == 6) {
            const bool clear = random.chance(0.5);
            what = clear ? QStringLiteral("clear the filter") : QStringLiteral("filter a");
            // An empty string clears the filter.
            editor->setItemPathFilter(clear ? QString() : QStringLiteral("a"));
        } else {
            what = QStringLiteral("read attributes");
            // The location is clamped to the last character, or to 0 when the text is empty.
            storage()->attributesAt(std::min(randomRange(random, 0).location, std::max<qsizetype>(storage()->length() - 1, 0)));
        }
        const QString expected = displayedText();
        ASSERT_EQ(storageText(), expected) << seed << ", step " << step << ": " << what;
        qsizetype paragraphs = 0;
        // Paragraph ranges of the whole storage must match the script's line count one to one.
        storage()->enumerateParagraphRanges(TextRange(0, storage()->length()), [&paragraphs](TextRange, bool&) { ++paragraphs; });
        ASSERT_EQ(paragraphs, script(QStringLiteral("(editor) => editor.lines.count")).toInt())
            << seed << ", step " << step << ": " << what;
        // The storage keeps a trailing newline whenever it holds any text.
        ASSERT_TRUE(storageText().isEmpty() || storageText().endsWith(QLatin1Char('\n'))) << seed << ", step " << step;
        // An unexpected script error or warning of this step has failed the test already.
        ASSERT_FALSE(HasFailure()) << seed << ", step " << step << ": " << what;
        // Every bracket the step opened is closed again, so its edits were processed.
        ASSERT_EQ(storage()->isEditingCount(), 0u) << seed << ", step " << step << ": " << what;
        ASSERT_FALSE(storage()->isEditing()) << seed << ", step " << step << ": " << what;
    }
}

} // namespace
