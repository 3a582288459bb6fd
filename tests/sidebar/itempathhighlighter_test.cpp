// The item-path colouring over the editor script's own parser, and over stand-in parsers that
// answer what the real one never does (ranges outside the query, broken replies).
#include "scripttest.h"

#include "platform/text/attributedstring.h"
#include "platform/text/drawing.h"
#include "sidebar/itempathhighlighter.h"

namespace {

const QColor Text(1, 1, 1);
const QColor Secondary(2, 2, 2);
const QColor Error(3, 3, 3);

// One letter a character: t text colour, s secondary, e error, ? anything else; F when the
// character's font is not the system font.
QString colours(const AttributedString& text)
{
    // Each character gets exactly one letter, so the returned string has the text's length in
    // UTF-16 units and the expected strings below line up with query offsets.
    QString out;
    for (qsizetype i = 0; i < text.length(); ++i) {
        const TextAttributes a = text.attributesAt(i);
        // The font is checked before the colour: a character whose font differs reads F whatever
        // its colour, so a highlighter that changed fonts fails even where its colours are right.
        if (a.value(TextAttribute::Font).value<QFont>() != Drawing::systemFont()) {
            out += u'F';
            continue;
        }
        const QColor c = a.value(TextAttribute::ForegroundColor).value<QColor>();
        // A missing colour attribute gives an invalid QColor, which equals none of the three and
        // reads '?'.
        out += c == Text ? u't' : c == Secondary ? u's' : c == Error ? u'e' : u'?';
    }
    return out;
}

class ItemPathHighlighterTest : public ScriptTest {
protected:
    QString highlight(const QString& query)
    {
        // The text starts with an underline and no colour or font of its own, so a character the
        // highlighter leaves untouched cannot read as t, s or e.
        AttributedString text(query, {{TextAttribute::Underline, 1}});
        ItemPathHighlighter::highlightItemPathSyntax(text, Text, Secondary, Error, *context);
        return colours(text);
    }
    // Makes ItemPath.parse answer `reply` (a script expression) whatever the query.
    void stubParse(const QString& reply) { eval(QStringLiteral("vetcheditor.ItemPath.parse = () => (%1);").arg(reply)); }
};

TEST_F(ItemPathHighlighterTest, ColoursKeywordsAndTheErrorOfRealQueries)
{
    // Trace of the error case: "@done " is six t, "and" three s, the space one t, and from the ")"
    // at offset 10 all eleven remaining units are e, covering the keyword "or" as well. The emoji
    // takes two UTF-16 units, so with its space it gives "ttt" before "and".
    const struct {
        const char* query;
        const char* expected;
    } cases[] = {
        {"@done and project", "ttttttssstttttttt"},                     // a Boolean word
        {"@due < today", "tttttstttttt"},                                // a relation
        {"@text contains[i] \"x\"", "ttttttssssssssssstttt"},           // a relation and its modifier
        {"//project/task union @today", "tttttttttttttttsssssttttttt"},  // a set operator
        {"ancestor::project", "ssssssssttttttttt"},                      // an axis
        {"@done and ) or @today", "ttttttsssteeeeeeeeeee"},              // from the error to the end
        {"\U0001F600 and b", "tttssstt"},                                // offsets in UTF-16 units
        {"inbox", "ttttt"},                                              // no structure at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(highlight(QString::fromUtf8(c.query)), QString::fromLatin1(c.expected)) << c.query;
}

TEST_F(ItemPathHighlighterTest, ReplacesEveryEarlierAttributeAndGivesTheSameResultTwice)
{
    // The text starts green and underlined, so a pass that only added colours over these would
    // leave green or the underline showing.
    AttributedString text(QStringLiteral("not @a"), {{TextAttribute::ForegroundColor, QColor(Qt::green)},
                                                      {TextAttribute::Underline, 1}});
    ItemPathHighlighter::highlightItemPathSyntax(text, Text, Secondary, Error, *context);
    // The run count after one pass must match the count after a second pass over the already
    // coloured text, so repeating the highlight neither splits nor merges runs.
    const int runs = text.runCount();
    ItemPathHighlighter::highlightItemPathSyntax(text, Text, Secondary, Error, *context);
    EXPECT_EQ(colours(text), QStringLiteral("sssttt"));
    EXPECT_EQ(text.runCount(), runs);
    // Offset 5 is the last character, inside "@a", which the highlighter coloured t; the underline
    // must be gone there too.
    EXPECT_FALSE(text.attributesAt(5).contains(TextAttribute::Underline));
}

TEST_F(ItemPathHighlighterTest, ColoursWhatTheReportSays)
{
    // Traced on "0123456789": the tag at 0 leaves four t, the Boolean at 4 gives sss, offset 7
    // stays t, the axis at 8 gives s, and 'Keyword.set' at 9 stays t because labels are compared
    // with their case. In the second case the keyword covers 4 to 8 but the error from 6 on wins,
    // giving "ttttsseeee". An error offset that is fractional or a string is ignored rather than
    // fatal, unlike a keyword offset.
    const struct {
        const char* name;
        const char* report;
        const char* expected;
    } cases[] = {
        {"only the five structural labels",
         "{keywords: [{label: 'entity.other.tag', text: 'abcd', offset: 0}, {label: 'keyword.boolean', text: 'xyz', offset: 4},"
         " {label: 'entity.other.axis', text: 'a', offset: 8}, {label: 'Keyword.set', text: 'a', offset: 9}]}",
         "ttttssstst"},
        {"the error over keywords", "{keywords: [{label: 'keyword.set', text: 'abcde', offset: 4}], error: {location: {start: {offset: 6}}}}",
         "ttttsseeee"},
        {"a non-integer error offset", "{keywords: [], error: {location: {start: {offset: 1.5}}}}", "tttttttttt"},
        {"an error offset of another form", "{keywords: [], error: {location: {start: {offset: '2'}}}}", "tttttttttt"},
    };
    for (const auto& c : cases) {
        // The stub stays in place until the next case replaces it, so each case sets its own reply
        // before highlighting.
        stubParse(QString::fromUtf8(c.report));
        EXPECT_EQ(highlight(QStringLiteral("0123456789")), QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST_F(ItemPathHighlighterTest, ClampsRangesOutsideTheQuery)
{
    // Traced on ten characters: 'union' at 8 would end at 13 and is cut to 8 and 9; at 40 nothing
    // is left; at -2 it is cut to 0 to 2, giving sss; an error past the end colours nothing and
    // one before the start colours from 0 on.
    const struct {
        const char* name;
        const char* report;
        const char* expected;
    } cases[] = {
        {"a keyword past the end", "{keywords: [{label: 'keyword.set', text: 'union', offset: 8}]}", "ttttttttss"},
        {"a keyword wholly after the text", "{keywords: [{label: 'keyword.set', text: 'union', offset: 40}]}", "tttttttttt"},
        {"a keyword before the start", "{keywords: [{label: 'keyword.set', text: 'union', offset: -2}]}", "sssttttttt"},
        {"an error past the end", "{keywords: [], error: {location: {start: {offset: 12}}}}", "tttttttttt"},
        {"an error before the start", "{keywords: [], error: {location: {start: {offset: -3}}}}", "eeeeeeeeee"},
    };
    for (const auto& c : cases) {
        stubParse(QString::fromUtf8(c.report));
        // Declared inside the loop so each case has its own expectation of the clamping warning,
        // ending with that iteration.
        ExpectWarning clamped(QRegularExpression(QStringLiteral("outside the query; clamped")));
        EXPECT_EQ(highlight(QStringLiteral("0123456789")), QString::fromLatin1(c.expected)) << c.name;
    }
}

using ItemPathHighlighterDeathTest = ItemPathHighlighterTest;

TEST_F(ItemPathHighlighterDeathTest, RepliesThatBreakTheContractStopTheProgram)
{
    // The messages are regular expressions matched against the dying program's output; each reply
    // breaks one part of the expected shape: not an object, no keywords array, a keyword offset
    // missing or fractional, a non-string label, a missing text.
    const struct {
        const char* report;
        const char* message;
    } cases[] = {
        {"'keywords'", "answered no object"},
        {"[]", "answered no object"},
        {"{}", "no \"keywords\" array"},
        {"{keywords: [{label: 'keyword.set', text: 'a'}]}", "without an integer \"offset\""},
        {"{keywords: [{label: 'keyword.set', text: 'a', offset: 0.5}]}", "without an integer \"offset\""},
        {"{keywords: [{label: 7, text: 'a', offset: 0}]}", "string \"label\""},
        {"{keywords: [{label: 'keyword.set', offset: 0}]}", "string \"label\" and \"text\""},
    };
    for (const auto& c : cases) {
        stubParse(QString::fromUtf8(c.report));
        // EXPECT_DEATH runs the highlight in a child process, so the stub and the death leave this
        // process as they were.
        EXPECT_DEATH(highlight(QStringLiteral("query")), c.message) << c.report;
    }
}

} // namespace
