#include "platform/text/layoutmanager.h"
#include "platform/text/textcontainer.h"
#include "platform/text/temporaryattributes.h"
#include "platform/text/textstorage.h"
#include "seededrandom.h"
#include "testfont.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString numberedLines(int count)
{
    QString text;
    text.reserve(qsizetype(count) * 12);
    for (int i = 0; i < count; ++i) {
        text += QStringLiteral("Line ");
        text += QString::number(i);
        text += QLatin1Char('\n');
    }
    return text;
}

struct LazySystem {
    TextStorage storage;
    LayoutManager lm;
    TextContainer container{QSizeF(600, TextContainer::UnlimitedHeight)};
    explicit LazySystem(const QString& text)
    {
        storage.replaceCharacters(TextRange(0, 0), text);
        lm.setDefaultFont(testFont());
        lm.addTextContainer(&container);
        lm.setTextStorage(&storage);
    }
};

TEST(LazyLayout, AMillionLinesShowFirstAndLastScreenLayingOutOnlyWhatIsShown)
{
    LazySystem s(numberedLines(1000000));
    const qreal line = QFontMetricsF(testFont()).lineSpacing();
    const QRectF screen(0, 0, 600, 30 * line);
    EXPECT_EQ(s.lm.paragraphLayoutCount(), 0);

    const TextRange first = s.lm.glyphRangeForBoundingRect(screen);
    EXPECT_EQ(first.location, 0);
    EXPECT_LE(s.lm.paragraphLayoutCount(), 32);
    EXPECT_GE(s.lm.paragraphLayoutCount(), 30);

    // The last screen: the end of the text, found through estimates of everything between.
    // Laying it out corrects the estimates near it, so look a second time, as a view does
    // after scrolling.
    s.lm.resetParagraphLayoutCount();
    TextRange shown;
    for (int pass = 0; pass < 2; ++pass) {
        const QRectF end = s.lm.boundingRectForGlyphRange(TextRange(s.storage.length(), 0));
        shown = s.lm.glyphRangeForBoundingRect(QRectF(0, end.bottom() - screen.height(), 600, screen.height()));
    }
    EXPECT_EQ(shown.end(), s.storage.length());
    EXPECT_EQ(s.storage.substring(TextRange(shown.end() - 12, 12)), QStringLiteral("Line 999999\n"));
    EXPECT_LE(s.lm.paragraphLayoutCount(), 70);
    // Only a small part of the text was ever split into paragraphs.
    EXPECT_LT(s.lm.paragraphEntryCount(), 200);
}

TEST(LazyLayout, LayingOutARangeDeepInANeverSeenStretchLaysOutThatRangeAlone)
{
    LazySystem s(numberedLines(200000));
    const qsizetype middle = s.storage.paragraphRange(TextRange(s.storage.length() / 2, 0)).location;
    s.lm.ensureLayoutForCharacterRange(TextRange(middle, 30)); // three lines
    EXPECT_LE(s.lm.paragraphLayoutCount(), 4);
    s.lm.resetParagraphLayoutCount();
    s.lm.enumerateEnclosingRects(TextRange(middle + 500000, 5), TextRange::notFound(), nullptr, [](const QRectF&, bool&) { });
    EXPECT_LE(s.lm.paragraphLayoutCount(), 2) << "the one or two lines the five characters are on";
}

TEST(LazyLayout, AnEditInvalidatesOnlyTheParagraphsItTouches)
{
    LazySystem s(numberedLines(200));
    s.lm.ensureLayoutForCharacterRange(TextRange(0, s.storage.length()));
    ASSERT_EQ(s.lm.paragraphLayoutCount(), 200);
    s.lm.resetParagraphLayoutCount();

    const TextRange p50 = s.storage.paragraphRange(TextRange(s.storage.string().indexOf(QStringLiteral("Line 50\n")), 0));
    s.storage.replaceCharacters(TextRange(p50.location + 2, 0), QStringLiteral("X"));
    s.lm.ensureLayoutForCharacterRange(TextRange(0, s.storage.length()));
    EXPECT_EQ(s.lm.paragraphLayoutCount(), 1);

    // Splitting a paragraph lays out the two halves; an attribute change only its paragraphs.
    s.lm.resetParagraphLayoutCount();
    s.storage.replaceCharacters(TextRange(p50.location + 3, 0), QStringLiteral("\n"));
    s.storage.addAttribute(TextAttribute::Kern, 1.0, TextRange(0, 3));
    s.lm.ensureLayoutForCharacterRange(TextRange(0, s.storage.length()));
    EXPECT_EQ(s.lm.paragraphLayoutCount(), 3);
}

TEST(LazyLayout, EstimatedHeightsAreCorrectedWhenLaidOut)
{
    // Long paragraphs wrap into several lines; before layout they count as estimates.
    QString text;
    for (int i = 0; i < 50; ++i)
        text += QString(300, QChar(u'a' + i % 26)).replace(QRegularExpression(QStringLiteral("(.{7})")), QStringLiteral("\\1 ")) + QLatin1Char('\n');
    LazySystem s(text);
    s.lm.ensureLayoutForCharacterRange(TextRange(0, s.storage.length()));
    qreal sum = 0;
    for (qsizetype i = 0; i < s.storage.length();) {
        TextRange line;
        sum += s.lm.lineFragmentRectForGlyphAtIndex(i, &line).height();
        i = line.end();
    }
    sum += s.lm.extraLineFragmentRect().height();
    EXPECT_DOUBLE_EQ(s.lm.usedRectForTextContainer().height(), sum);
}

TEST(LazyLayout, EstimatesFollowTheDefaultFont)
{
    // Short and long texts: one entry per paragraph, or one gap (whose estimate comes from a
    // sampled mean line length, so it is looser).
    for (const int lines : {100, 100000}) {
        LazySystem s(numberedLines(lines));
        const QFont big = testFont(40);
        s.lm.setDefaultFont(big);
        const qreal estimated = s.lm.usedRectForTextContainer().height();
        const qreal line = QFontMetricsF(big).lineSpacing();
        EXPECT_NEAR(estimated, lines * line, std::max(2.0, lines * 0.1) * line) << lines << " lines";
        EXPECT_EQ(s.lm.paragraphLayoutCount(), 0);
    }
}

TEST(LazyLayout, NothingIsLaidOutWhileABatchIsOpen)
{
    LazySystem s(numberedLines(10));
    s.storage.beginEditing();
    s.storage.replaceCharacters(TextRange(0, 0), QStringLiteral("x"));
    s.lm.ensureLayoutForCharacterRange(TextRange(0, s.storage.length()));
    EXPECT_TRUE(s.lm.lineFragmentRectForGlyphAtIndex(3).isNull());
    EXPECT_EQ(s.lm.paragraphLayoutCount(), 0);
    s.storage.endEditing();
    s.lm.ensureLayoutForCharacterRange(TextRange(0, s.storage.length()));
    EXPECT_EQ(s.lm.paragraphLayoutCount(), 10);
}

std::string note(const char* who, int mask, TextRange range, qsizetype delta)
{
    return std::string(who) + " " + std::to_string(mask) + " " + std::to_string(range.location) + "+"
        + std::to_string(range.length) + " " + std::to_string(delta);
}

// Records the order in which the layout manager and observers hear of processed edits.
class RecordingLayoutManager : public LayoutManager {
public:
    std::vector<std::string>* log = nullptr;
    void textStorageEdited(int mask, TextRange range, qsizetype delta) override
    {
        log->push_back(note("layout", mask, range, delta));
        LayoutManager::textStorageEdited(mask, range, delta);
    }
};

TEST(TextStorage, LayoutFirstThenObserversAndReentrantEditsKeepTheirOrder)
{
    TextStorage storage(QStringLiteral("one\ntwo\n"));
    RecordingLayoutManager lm;
    std::vector<std::string> log;
    lm.log = &log;
    TextContainer container(QSizeF(400, 1000));
    lm.addTextContainer(&container);
    lm.setTextStorage(&storage);
    // The first observer resets the edited paragraphs' attributes in a batch of its own, as a
    // lazily styled storage does; both observers must see the character edit before it.
    QObject::connect(&storage, &TextStorage::didProcessEditing, [&](int m, TextRange r, qsizetype d) {
        log.push_back(note("first", m, r, d));
        if (m & TextStorage::EditedCharacters) {
            storage.beginEditing();
            storage.setAttributes({}, storage.paragraphRange(r));
            storage.endEditing();
            // The layout manager has not heard of the reset yet: no layout may run now.
            EXPECT_TRUE(storage.isEditing());
            EXPECT_EQ(lm.paragraphLayoutCount(), 0);
            lm.ensureLayoutForCharacterRange(TextRange(0, storage.length()));
            EXPECT_EQ(lm.paragraphLayoutCount(), 0);
        }
    });
    QObject::connect(&storage, &TextStorage::didProcessEditing,
                     [&](int m, TextRange r, qsizetype d) { log.push_back(note("second", m, r, d)); });
    storage.replaceCharacters(TextRange(5, 0), QStringLiteral("X"));
    const std::vector<std::string> expected = {
        "layout 2 5+1 1", "first 2 5+1 1", "second 2 5+1 1",
        "layout 1 4+5 0", "first 1 4+5 0", "second 1 4+5 0",
    };
    EXPECT_EQ(log, expected);
    lm.ensureLayoutForCharacterRange(TextRange(0, storage.length()));
    EXPECT_EQ(lm.paragraphLayoutCount(), 2);
}

TEST(LazyLayout, RandomEditsKeepTheParagraphMapInStepWithTheText)
{
    // Every paragraph of the text starts a line fragment at its first character (all of them,
    // or every 31st for a quick look between edits).
    const auto check = [](LazySystem& s, int step, int every) {
        int k = 0;
        s.storage.enumerateParagraphRanges(TextRange(0, s.storage.length()), [&](TextRange p, bool& stop) {
            if (k++ % every != 0)
                return;
            TextRange line;
            s.lm.lineFragmentRectForGlyphAtIndex(p.location, &line);
            if (line.location != p.location || line.end() > p.end()) {
                ADD_FAILURE() << "step " << step << " paragraph " << p.location << "+" << p.length << " line "
                              << line.location << "+" << line.length;
                stop = true;
            }
        });
    };
    // Longer than what is split into paragraphs at once, so edits meet gaps as well as
    // paragraphs, and some edits span thousands of characters.
    SeededRandom random = SeededRandom::fromEnvironment(7);
    SCOPED_TRACE(random.describe());
    LazySystem s(numberedLines(8000));
    ASSERT_GT(s.storage.length(), 1 << 16);
    ASSERT_EQ(s.lm.paragraphEntryCount(), 1);
    const QString pieces[] = {QStringLiteral("\n"), QStringLiteral("ab"), QStringLiteral("\r\n"), QStringLiteral("x\ny\n"),
                              QString(), QStringLiteral("\r"), QString(9000, u'z') + QLatin1Char('\n')};
    for (int step = 0; step < 300; ++step) {
        const qsizetype n = s.storage.length();
        qsizetype at = random.below(n + 1);
        qsizetype len = std::min<qsizetype>(random.below(step % 7 == 0 ? 20000 : 6), n - at);
        // Now and then an edit inside a \r\n, which joins or splits paragraphs around it.
        if (const qsizetype crlf = step % 4 == 1 ? s.storage.string().indexOf(QStringLiteral("\r\n"), at) : -1; crlf >= 0) {
            at = crlf + 1;
            len = random.below(2);
        }
        // Lay out a stretch first so edits meet both paragraphs and gaps.
        if (step % 3 == 0)
            s.lm.glyphRangeForBoundingRect(QRectF(0, random.below(100000), 600, 200));
        s.storage.replaceCharacters(TextRange(at, len), random.pick(pieces));
        // Checked after each edit: a map that lost step is only rebuilt at the next one.
        ASSERT_EQ(s.lm.mappedLength(), s.storage.length()) << "step " << step;
        if (step % 25 == 24)
            check(s, step, 31);
    }
    check(s, 300, 1);
}

TEST(LazyLayout, ABatchOfScatteredEditsRedoesOnlyTheParagraphsOfItsEdits)
{
    // Edits in any order, touching or apart, with attribute edits among them: after each batch
    // the map is in step with the text and laying out everything again lays out only the
    // paragraphs the edits reached (a batch that redid everything between its first and last
    // edit, or rebuilt the map, would lay out hundreds).
    SeededRandom random = SeededRandom::fromEnvironment(5);
    SCOPED_TRACE(random.describe());
    LazySystem s(numberedLines(400));
    const QString pieces[] = {QStringLiteral("\n"), QStringLiteral("ab"), QStringLiteral("x\ny\n"), QString(), QStringLiteral("\r\n")};
    for (int batch = 0; batch < 60; ++batch) {
        s.lm.ensureLayoutForCharacterRange(TextRange(0, s.storage.length()));
        s.lm.resetParagraphLayoutCount();
        int reached = 0; // an upper bound of the paragraphs the edits reach
        s.storage.beginEditing();
        for (int e = 1 + random.below(5); e > 0; --e) {
            const qsizetype n = s.storage.length();
            const qsizetype at = random.below(n + 1);
            const qsizetype len = std::min<qsizetype>(random.below(6), n - at);
            if (random.chance(0.25) && len > 0) {
                s.storage.addAttribute(TextAttribute::Kern, double(batch), TextRange(at, len));
                reached += 2;
            } else {
                const QString& piece = random.pick(pieces);
                s.storage.replaceCharacters(TextRange(at, len), piece);
                reached += int(piece.count(u'\n') + piece.count(u'\r')) + 2;
            }
        }
        s.storage.endEditing();
        ASSERT_EQ(s.lm.mappedLength(), s.storage.length()) << "batch " << batch;
        s.lm.ensureLayoutForCharacterRange(TextRange(0, s.storage.length()));
        ASSERT_LE(s.lm.paragraphLayoutCount(), reached) << "batch " << batch;
        s.storage.enumerateParagraphRanges(TextRange(0, s.storage.length()), [&](TextRange p, bool& stop) {
            TextRange line;
            s.lm.lineFragmentRectForGlyphAtIndex(p.location, &line);
            if (line.location != p.location || line.end() > p.end()) {
                ADD_FAILURE() << "batch " << batch << " paragraph " << p.location << "+" << p.length << " line " << line.location
                              << "+" << line.length;
                stop = true;
            }
        });
    }
}

TEST(LazyLayout, ABatchOfThousandsOfScatteredEditsKeepsTheMapAndTheMarksInStep)
{
    // Thousands of stretches in one batch, with spelling marks over the text and without: a
    // filter hiding every third line of a long outline, and a command over every line but the
    // few it leaves as they are (every 50th), whose stretches lie apart by those.
    for (const bool most : {false, true}) {
        for (const bool marked : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(most ? "most lines" : "every third line", marked ? "marked" : "unmarked").toStdString());
            LazySystem s(numberedLines(12000));
            s.lm.ensureLayoutForCharacterRange(TextRange(0, 4000));
            // A line no edit reaches, and one an edit takes out or redoes.
            const QString kept = most ? QStringLiteral("Line 11950") : QStringLiteral("Line 11999");
            const QString redone = QStringLiteral("Line 3");
            if (marked) {
                s.lm.addTemporaryAttribute(TemporaryAttribute::SpellingState, 1, TextRange(s.storage.string().indexOf(kept), kept.size()));
                s.lm.addTemporaryAttribute(TemporaryAttribute::SpellingState, 1,
                                           TextRange(s.storage.string().indexOf(redone + QLatin1Char('\n')), redone.size()));
            }
            s.storage.beginEditing();
            qsizetype change = 0;
            if (most) {
                qsizetype at = 0;
                for (int i = 0; i < 12000; ++i) {
                    if (i % 50 != 0) {
                        s.storage.replaceCharacters(TextRange(at, 0), QStringLiteral("*"));
                        ++change;
                    }
                    at = s.storage.string().indexOf(QLatin1Char('\n'), at) + 1;
                }
            } else {
                for (int i = 0; i < 12000; i += 3) {
                    const QString line = QStringLiteral("Line %1\n").arg(i);
                    s.storage.replaceCharacters(TextRange(s.storage.string().indexOf(line), line.size()), QString());
                    change -= line.size();
                }
            }
            s.storage.endEditing();
            ASSERT_EQ(s.lm.mappedLength(), s.storage.length());
            EXPECT_EQ(s.storage.length(), numberedLines(12000).size() + change);
            // Every paragraph starts a line fragment at its first character, far from the first screen too.
            int k = 0;
            s.storage.enumerateParagraphRanges(TextRange(0, s.storage.length()), [&](TextRange p, bool& stop) {
                if (k++ % 97 != 0)
                    return;
                TextRange line;
                s.lm.lineFragmentRectForGlyphAtIndex(p.location, &line);
                if (line.location != p.location || line.end() > p.end()) {
                    ADD_FAILURE() << "paragraph " << p.location << "+" << p.length << " line " << line.location << "+" << line.length;
                    stop = true;
                }
            });
            // The mark of a line no edit reached moved with its text; the one of a line taken out
            // or redone is gone.
            const QList<std::pair<TextRange, QVariant>> marks =
                s.lm.temporaryAttributes().runs(TemporaryAttribute::SpellingState, TextRange(0, s.storage.length()));
            if (marked) {
                ASSERT_EQ(marks.size(), 1);
                EXPECT_EQ(marks.first().first, TextRange(s.storage.string().indexOf(kept), kept.size()));
            } else {
                EXPECT_TRUE(marks.isEmpty());
            }
        }
    }
}

} // namespace
