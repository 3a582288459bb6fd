#include "expectreports.h"
#include "seededrandom.h"
#include "platform/text/attributedstring.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

TextAttributes color(Qt::GlobalColor c)
{
    return {{TextAttribute::ForegroundColor, QColor(c)}};
}

// Counts every attribute read; fills a run with a marker the first time it is read, as a lazily
// styled storage does.
class FillingString : public AttributedString {
public:
    using AttributedString::AttributedString;
    mutable int reads = 0;
    mutable int fills = 0;
    TextAttributes attributesAt(qsizetype index, TextRange* range = nullptr) const override
    {
        ++reads;
        TextRange run;
        TextAttributes a = AttributedString::attributesAt(index, &run);
        if (!a.contains(TextAttribute::StorageItemID) && length() > 0) {
            ++fills;
            auto* self = const_cast<FillingString*>(this);
            a.insert(TextAttribute::StorageItemID, QStringLiteral("filled"));
            self->setAttributes(a, run);
            a = AttributedString::attributesAt(index, range);
        } else if (range) {
            *range = run;
        }
        return a;
    }
};

TEST(AttributedString, EqualRunsMerge)
{
    AttributedString s(QStringLiteral("abcdef"), color(Qt::red));
    EXPECT_EQ(s.runCount(), 1);
    s.setAttributes(color(Qt::blue), TextRange(2, 2));
    EXPECT_EQ(s.runCount(), 3);
    s.setAttributes(color(Qt::red), TextRange(2, 2));
    EXPECT_EQ(s.runCount(), 1);
    // Deleting the middle run joins equal neighbours.
    s.setAttributes(color(Qt::blue), TextRange(2, 2));
    s.deleteCharacters(TextRange(2, 2));
    EXPECT_EQ(s.runCount(), 1);
    TextRange r;
    s.attributesAt(1, &r);
    EXPECT_EQ(r, TextRange(0, 4));
    // addAttribute over a range that already has it changes nothing.
    s.addAttribute(TextAttribute::ForegroundColor, QColor(Qt::red), TextRange(0, 4));
    EXPECT_EQ(s.runCount(), 1);
}

TEST(AttributedString, InsertedTextInheritsAttributes)
{
    AttributedString s(QStringLiteral("ab"), color(Qt::red));
    s.setAttributes(color(Qt::blue), TextRange(1, 1));
    s.insertString(QStringLiteral("X"), 1); // after 'a': takes 'a''s attributes
    EXPECT_EQ(s.attributeAt(TextAttribute::ForegroundColor, 1), QColor(Qt::red));
    s.insertString(QStringLiteral("Y"), 0); // at the start: takes the following character's
    EXPECT_EQ(s.attributeAt(TextAttribute::ForegroundColor, 0), QColor(Qt::red));
    s.replaceCharacters(TextRange(3, 1), QStringLiteral("ZZ")); // replacing: the first replaced one's
    EXPECT_EQ(s.string(), QStringLiteral("YaXZZ"));
    EXPECT_EQ(s.attributeAt(TextAttribute::ForegroundColor, 4), QColor(Qt::blue));
}

TEST(AttributedString, ParagraphRanges)
{
    struct Case {
        const char16_t* text;
        TextRange range;
        TextRange expected;
    };
    const Case cases[] = {
        {u"ab\ncd\nef", {4, 0}, {3, 3}},
        {u"ab\ncd\nef", {2, 0}, {0, 3}},    // at the separator: its own paragraph
        {u"ab\ncd\nef", {3, 0}, {3, 3}},    // right after it: the next one
        {u"ab\ncd\nef", {1, 3}, {0, 6}},    // a range over two paragraphs
        {u"ab\ncd\nef", {7, 0}, {6, 2}},    // the last, unterminated
        {u"ab\ncd\nef", {8, 0}, {6, 2}},    // at the very end
        {u"ab\r\ncd", {1, 0}, {0, 4}},      // \r\n is one separator
        {u"ab\r\ncd", {3, 0}, {0, 4}},      // inside \r\n
        {u"ab\rcd\u2029ef\u0085g", {4, 0}, {3, 3}},
        {u"ab\rcd\u2029ef\u0085g", {7, 0}, {6, 3}},
        {u"ab\u2028cd\nx", {4, 0}, {0, 6}}, // U+2028 breaks a line, not a paragraph
        {u"", {0, 0}, {0, 0}},
        {u"a\n\nb", {2, 0}, {2, 1}},        // an empty paragraph
    };
    for (const Case& c : cases) {
        const AttributedString s(QString::fromUtf16(c.text));
        EXPECT_EQ(s.paragraphRange(c.range), c.expected) << QString::fromUtf16(c.text).toStdString() << " at "
                                                         << c.range.location;
    }
}

TEST(AttributedString, EnumeratesParagraphsWithTheirSeparators)
{
    const AttributedString s(QStringLiteral("one\r\ntwo\n\nthree"));
    std::vector<TextRange> seen;
    s.enumerateParagraphRanges(TextRange(4, 7), [&](TextRange r, bool&) { seen.push_back(r); });
    EXPECT_EQ(seen, (std::vector<TextRange>{{0, 5}, {5, 4}, {9, 1}, {10, 5}}));
    seen.clear();
    s.enumerateParagraphRanges(TextRange(0, s.length()), [&](TextRange r, bool& stop) {
        seen.push_back(r);
        stop = seen.size() == 2;
    });
    EXPECT_EQ(seen.size(), 2u);
}

// A text whose paragraphs end at "\n" alone holds "\r", U+2029 and U+0085 as characters.
TEST(AttributedString, ParagraphsEndAtTheSeparatorsTheTextUses)
{
    using Separators = AttributedString::ParagraphSeparators;
    AttributedString s(QString::fromUtf16(u"a\rb\r\nc\u2029d\u0085e\nf"));
    const auto paragraphs = [&s] {
        std::vector<TextRange> seen;
        s.enumerateParagraphRanges(TextRange(0, s.length()), [&](TextRange r, bool&) { seen.push_back(r); });
        return seen;
    };
    EXPECT_EQ(paragraphs(), (std::vector<TextRange>{{0, 2}, {2, 3}, {5, 2}, {7, 2}, {9, 2}, {11, 1}}));
    EXPECT_EQ(s.separatorLengthBefore(5), 2);

    s.setParagraphSeparators(Separators::LineFeed);
    EXPECT_EQ(paragraphs(), (std::vector<TextRange>{{0, 5}, {5, 6}, {11, 1}}));
    EXPECT_EQ(s.separatorLengthBefore(5), 1) << "the \r before a \n is the line's last character";
    EXPECT_EQ(s.separatorLengthBefore(2), 0);
    for (const qsizetype at : {0, 1, 3, 4})
        EXPECT_EQ(s.paragraphRange(TextRange(at, 0)), TextRange(0, 5)) << at;
    EXPECT_EQ(s.paragraphRange(TextRange(6, 2)), TextRange(5, 6));
    EXPECT_EQ(s.paragraphRange(TextRange(2, 4)), TextRange(0, 11));
    EXPECT_EQ(s.paragraphRange(TextRange(12, 0)), TextRange(11, 1));
    EXPECT_EQ(s.attributedSubstring(TextRange(0, 6)).paragraphRange(TextRange(1, 0)), TextRange(0, 5));
}

TEST(AttributedString, EveryAttributeReadPassesTheFunnelAndStringQueriesNone)
{
    FillingString s(QStringLiteral("one\ntwo\nthree\n"));
    s.setAttributes(color(Qt::red), TextRange(4, 4));
    s.reads = 0;
    // String questions never read attributes, so they never fill.
    EXPECT_EQ(s.characterAt(5), QChar(u'w'));
    EXPECT_EQ(s.substring(TextRange(4, 3)), QStringLiteral("two"));
    EXPECT_EQ(s.paragraphRange(TextRange(5, 0)), TextRange(4, 4));
    s.enumerateParagraphRanges(TextRange(0, s.length()), [](TextRange, bool&) { });
    EXPECT_EQ(s.reads, 0);
    EXPECT_EQ(s.fills, 0);

    // Each kind of attribute read goes through attributesAt and fills what it touches.
    EXPECT_TRUE(s.attributeAt(TextAttribute::StorageItemID, 5).isValid());
    EXPECT_EQ(s.fills, 1);
    TextRange longest;
    s.longestAttributeAt(TextAttribute::StorageItemID, 5, &longest, TextRange(0, s.length()));
    EXPECT_EQ(s.fills, 3); // the runs either side were read to find the longest range
    EXPECT_EQ(longest, TextRange(0, s.length()));
    const int reads = s.reads;
    s.enumerateAttributes(TextRange(0, s.length()), [](const TextAttributes& a, TextRange, bool&) {
        EXPECT_TRUE(a.contains(TextAttribute::StorageItemID));
    });
    s.enumerateAttribute(TextAttribute::ForegroundColor, TextRange(0, s.length()), [](const QVariant&, TextRange, bool&) { });
    EXPECT_GT(s.reads, reads);
    EXPECT_EQ(s.fills, 3); // a filled run is never filled again
}

TEST(AttributedString, OutOfRangeArgumentsAreClampedNotFatal)
{
    ExpectWarning outside(QRegularExpression(QStringLiteral("outside text of length")));
    AttributedString s(QStringLiteral("abc"));
    s.replaceCharacters(TextRange(2, 10), QStringLiteral("Z"));
    EXPECT_EQ(s.string(), QStringLiteral("abZ"));
    s.setAttributes(color(Qt::red), TextRange(-5, 100));
    EXPECT_EQ(s.attributeAt(TextAttribute::ForegroundColor, 0), QColor(Qt::red));
    EXPECT_EQ(s.substring(TextRange(TextRange::NotFound, 3)), QString());
    EXPECT_EQ(s.characterAt(99), QChar());
    EXPECT_EQ(s.attributeAt(TextAttribute::ForegroundColor, 99), QColor(Qt::red)); // clamped to the last
    const AttributedString empty;
    TextRange r(7, 7);
    EXPECT_TRUE(empty.attributesAt(0, &r).isEmpty());
    EXPECT_EQ(r, TextRange(0, 0));
    EXPECT_EQ(outside.reports().size(), 5);
}

TEST(AttributedString, RandomEditsKeepRunsConsistentWithAPlainOracle)
{
    // Each character's colour index is tracked beside the string; runs must agree everywhere.
    SeededRandom random = SeededRandom::fromEnvironment(20240601);
    const std::string seed = random.describe();
    AttributedString s;
    QString text;
    std::vector<int> colors;
    const Qt::GlobalColor palette[] = {Qt::red, Qt::green, Qt::blue};
    for (int step = 0; step < 400; ++step) {
        const qsizetype at = random.below(text.size() + 1);
        const qsizetype len = std::min<qsizetype>(random.below(4), text.size() - at);
        if (random.chance(0.5)) {
            const QString ins = QString(random.below(3), QChar(u'a' + step % 26));
            const bool wasEmpty = text.isEmpty();
            const int inherit = ins.isEmpty() || text.isEmpty() ? 0
                : colors[size_t(len > 0 ? at : (at > 0 ? at - 1 : 0))];
            s.replaceCharacters(TextRange(at, len), ins);
            text.replace(at, len, ins);
            colors.erase(colors.begin() + at, colors.begin() + at + len);
            colors.insert(colors.begin() + at, ins.size(), inherit);
            if (!ins.isEmpty() && wasEmpty)
                std::fill(colors.begin(), colors.end(), -1); // inserted into an empty string: no attributes
        } else if (len > 0) {
            const int c = random.below(3);
            s.setAttributes(color(palette[c]), TextRange(at, len));
            std::fill(colors.begin() + at, colors.begin() + at + len, c);
        }
        ASSERT_EQ(s.string(), text) << seed << " step " << step;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QVariant v = s.attributeAt(TextAttribute::ForegroundColor, i);
            const QVariant expected = colors[size_t(i)] < 0 ? QVariant() : QVariant(QColor(palette[colors[size_t(i)]]));
            ASSERT_EQ(v, expected) << seed << " step " << step << " index " << i;
        }
        // A run is the longest stretch of one colour: equal neighbours have merged.
        for (qsizetype i = 0; i < text.size(); ++i) {
            TextRange r;
            s.attributesAt(i, &r);
            qsizetype from = i;
            qsizetype to = i + 1;
            while (from > 0 && colors[size_t(from - 1)] == colors[size_t(i)])
                --from;
            while (to < text.size() && colors[size_t(to)] == colors[size_t(i)])
                ++to;
            ASSERT_EQ(r, TextRange::fromBounds(from, to)) << seed << " step " << step << " index " << i;
        }
    }
}

// A long text's code units move to memory of another kind once they pass 2 MB (huge pages where
// the system gives them): growing past that, edited at both ends and in the middle (the gap goes
// back and forth across the buffer), and shrunk to nothing, it keeps its characters.
TEST(AttributedString, AMegabyteTextKeepsItsCharactersAcrossItsGrowth)
{
    AttributedString s;
    QString text;
    const QString line = QStringLiteral("- a line of some length @tag(value)\n");
    for (int k = 0; k < 40000; ++k) { // 1.5M code units, 3 MB, the buffer grown time and again
        s.replaceCharacters(TextRange(text.size(), 0), line);
        text.append(line);
    }
    ASSERT_EQ(s.string(), text);
    for (const qsizetype at : {qsizetype(0), text.size() / 3, text.size() - 100, qsizetype(5), text.size() / 2}) {
        s.replaceCharacters(TextRange(at, 7), QStringLiteral("X"));
        text.replace(at, 7, QStringLiteral("X"));
    }
    EXPECT_EQ(s.string(), text);
    s.replaceCharacters(TextRange(0, s.length()), QString());
    EXPECT_EQ(s.length(), 0);
}

} // namespace
