/*
 * Tests the spell checker against a real en_US dictionary, skipping when none is installed. It
 * covers which words are reported misspelt and which text is never checked, checking limited to a
 * range, suggestions and corrections, learnt versus ignored words, a checker with no dictionary,
 * and how language codes are derived from locale strings and environment variables. The fixture's
 * helper turns the returned ranges back into words, so cases compare readable text rather than
 * offsets.
 */
#include "platform/textchecking/spellchecker.h"

#include "expectreports.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class SpellCheckerTest : public ::testing::Test {
protected:
    // Each test gets a fresh checker. GTEST_SKIP inside SetUp stops the test body from running, so
    // a machine without the dictionary skips these tests rather than failing them.
    void SetUp() override
    {
        checker = std::make_unique<SpellChecker>(QStringList{QStringLiteral("en_US")});
        if (!checker->isAvailable())
            GTEST_SKIP() << "Enchant has no en_US dictionary (scripts/setup installs hunspell-en-us)";
    }

    // The misspelt words of `text`, as text.
    QStringList misspelt(const QString& text, std::optional<TextCheckRange> range = std::nullopt) const
    {
        QStringList words;
        // With a range, only misspellings that the range touches come back; without one, the whole
        // text is checked. Each range's location and length index the QString, so mid() recovers
        // the word.
        for (const TextCheckRange r : range ? checker->misspelledRanges(text, *range) : checker->misspelledRanges(text))
            words.append(text.mid(r.location, r.length));
        return words;
    }

    std::unique_ptr<SpellChecker> checker;
};

// The warning an unavailable checker gives is expected by the tests that make one.
std::unique_ptr<SpellChecker> makeUnavailable()
{
    // The tests rely on "zz_ZZ" having no dictionary, so this checker comes up unavailable.
    return std::make_unique<SpellChecker>(QStringList{QStringLiteral("zz_ZZ")});
}

} // namespace

TEST_F(SpellCheckerTest, MarksAMisspeltWordAndNotACorrectOne)
{
    EXPECT_EQ(checker->language(), QStringLiteral("en_US"));
    const QString text = QStringLiteral("The quick brwon fox");
    const QList<TextCheckRange> ranges = checker->misspelledRanges(text);
    ASSERT_EQ(ranges.size(), 1);
    // "The quick " is 10 characters long, so "brwon" starts at 10 and spans 5.
    EXPECT_EQ(ranges[0], (TextCheckRange{10, 5}));
    EXPECT_TRUE(checker->isMisspelled(QStringLiteral("brwon")));
    EXPECT_FALSE(checker->isMisspelled(QStringLiteral("brown")));
}

TEST_F(SpellCheckerTest, LeavesTagsLinksNumbersAndAcronymsAlone)
{
    struct Case {
        const char* text;
        QStringList misspelt;
    };
    // Expected words are listed in text order. Tags, tag values (even with an escaped
    // parenthesis), links, email addresses, all-caps words and words containing digits are
    // skipped, and both apostrophe forms of "don't" pass. An @ inside a word does not start a tag,
    // so "teh" after "bob@" is still checked.
    const Case cases[] = {
        {"see @tommorow and @due(nexxt week) then wrok", {"wrok"}},
        {"escaped @note(a \\) brwon) brwon", {"brwon"}},
        {"visit https://exampel.com/pathh or www.exampel.org or (mailto:bob@exampel.com)", {}},
        {"mail bob@exampel.com", {}},
        {"call NASAA about the 3rdd item and v2beta", {}},
        {"don\u2019t and don't misteak", {"misteak"}},
        {"\"Teh\" cat\nwrod @x", {"Teh", "wrod"}},
        {"bob@teh is no tag", {"teh"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(misspelt(QString::fromUtf8(c.text)), c.misspelt) << c.text;
}

TEST_F(SpellCheckerTest, ChecksTheWordsARangeTouches)
{
    // Offsets: "wrod" is 8..11, the newline is 12, the tag's "teh" is 18..20 and the final "teh"
    // is 23..25.
    const QString text = QStringLiteral("teh cat wrod\n@due(teh) teh");
    EXPECT_EQ(misspelt(text, TextCheckRange{9, 1}), QStringList{"wrod"}); // partly inside counts whole
    EXPECT_EQ(misspelt(text, TextCheckRange{12, 0}), QStringList{"wrod"}); // the caret at its end
    EXPECT_EQ(misspelt(text, TextCheckRange{18, 1}), QStringList{}); // inside the tag's value
    EXPECT_EQ(misspelt(text, TextCheckRange{23, 2}), QStringList{"teh"});
    // A range covering only "te" still yields the whole word's range {23, 3}, not the clipped one.
    EXPECT_EQ(checker->misspelledRanges(text, TextCheckRange{23, 2}), (QList<TextCheckRange>{{23, 3}}));
}

TEST_F(SpellCheckerTest, SuggestsAndCorrects)
{
    // The second argument caps how many suggestions come back, and a cap of 0 gives none.
    const QStringList suggestions = checker->suggestions(QStringLiteral("brwon"), 2);
    EXPECT_LE(suggestions.size(), 2);
    EXPECT_TRUE(suggestions.contains(QStringLiteral("brown"))) << suggestions.join(", ").toStdString();
    EXPECT_TRUE(checker->suggestions(QStringLiteral("brwon"), 0).isEmpty());

    // A correction is offered only for a misspelt word that has a close suggestion.
    EXPECT_EQ(checker->correction(QStringLiteral("brwon")), QStringLiteral("brown"));
    EXPECT_EQ(checker->correction(QStringLiteral("brown")), std::nullopt); // correct already
    EXPECT_EQ(checker->correction(QStringLiteral("qzxvbnmw")), std::nullopt); // nothing close
}

TEST_F(SpellCheckerTest, LearntWordsStayAndIgnoredWordsLastTheSession)
{
    const QString learnt = QStringLiteral("quilletish");
    const QString ignored = QStringLiteral("zorbify");
    ASSERT_TRUE(checker->isMisspelled(learnt));
    ASSERT_TRUE(checker->isMisspelled(ignored));
    checker->learnWord(learnt);
    checker->ignoreWord(ignored);
    EXPECT_FALSE(checker->isMisspelled(learnt));
    EXPECT_FALSE(checker->isMisspelled(ignored));
    EXPECT_TRUE(checker->misspelledRanges(learnt + u' ' + ignored).isEmpty());

    // A new checker for the same language still accepts the learnt word, so learning outlives the
    // instance. The ignored word is known only to the checker that ignored it.
    SpellChecker next(QStringList{QStringLiteral("en_US")});
    EXPECT_FALSE(next.isMisspelled(learnt)); // the personal word list is kept
    EXPECT_TRUE(next.isMisspelled(ignored));
}

TEST(SpellCheckerUnavailable, SaysSoOnceAndChecksNothing)
{
    std::unique_ptr<SpellChecker> checker;
    {
        // The warning is expected only while the checker is being built, which is when the missing
        // dictionary is reported.
        ExpectWarning warning(QRegularExpression(QStringLiteral("no dictionary for zz_ZZ")));
        checker = makeUnavailable();
    }
    EXPECT_FALSE(checker->isAvailable());
    EXPECT_TRUE(checker->language().isEmpty());
    EXPECT_TRUE(checker->misspelledRanges(QStringLiteral("brwon teh")).isEmpty());
    EXPECT_FALSE(checker->isMisspelled(QStringLiteral("brwon")));
    EXPECT_TRUE(checker->suggestions(QStringLiteral("brwon")).isEmpty());
    EXPECT_EQ(checker->correction(QStringLiteral("brwon")), std::nullopt);
    // These calls carry no expectations; on an unavailable checker they only have to return.
    checker->learnWord(QStringLiteral("brwon"));
    checker->ignoreWord(QStringLiteral("brwon"));
}

TEST(SpellCheckerLanguage, FromTheLocaleWithFallbacks)
{
    struct Case {
        const char* locale;
        QStringList languages;
    };
    // Encoding (".UTF-8") and modifier ("@latin") suffixes are dropped, and "-" becomes "_". The
    // bare language follows the full code, then en_US and en are added as fallbacks without
    // repeating any entry. C, POSIX and an empty locale give just the fallbacks.
    const Case cases[] = {
        {"de_DE.UTF-8", {"de_DE", "de", "en_US", "en"}},
        {"sr_RS.UTF-8@latin", {"sr_RS", "sr", "en_US", "en"}},
        {"pt-BR", {"pt_BR", "pt", "en_US", "en"}},
        {"fr", {"fr", "en_US", "en"}},
        {"en_GB.UTF-8", {"en_GB", "en", "en_US"}},
        {"en_US.UTF-8", {"en_US", "en"}},
        {"C.UTF-8", {"en_US", "en"}},
        {"POSIX", {"en_US", "en"}},
        {"", {"en_US", "en"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpellChecker::languagesForLocale(QString::fromUtf8(c.locale)), c.languages) << c.locale;
}

TEST(SpellCheckerLanguage, TheUsersIsTheFirstLocaleVariableSet)
{
    // The test changes the process environment, so it records each variable and whether it was set
    // at all. That way an unset variable is restored as unset rather than as empty.
    const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG")};
    const bool wasSet[] = {qEnvironmentVariableIsSet("LC_ALL"), qEnvironmentVariableIsSet("LC_MESSAGES"),
                           qEnvironmentVariableIsSet("LANG")};
    qunsetenv("LC_ALL");
    // An empty LC_MESSAGES is passed over, so LANG decides; once LC_MESSAGES has a value, it wins
    // over LANG.
    qputenv("LC_MESSAGES", "");
    qputenv("LANG", "de_DE.UTF-8");
    EXPECT_EQ(SpellChecker::userLanguages().value(0), QStringLiteral("de_DE"));
    qputenv("LC_MESSAGES", "nl_NL.UTF-8");
    EXPECT_EQ(SpellChecker::userLanguages().value(0), QStringLiteral("nl_NL"));
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (int i = 0; i < 3; ++i)
        wasSet[i] ? qputenv(names[i], saved[i]) : qunsetenv(names[i]);
}
