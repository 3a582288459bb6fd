/*
 * Tests the substitutions made while typing. Smart quotes, smart dashes and text replacement each
 * take the text before the caret plus what was just typed, and return either nothing or a range
 * with its replacement text. substitute applies only the rules whose switches are on. A shared
 * helper runs tables of cases, checking both whether there is an answer and what it is, and prints
 * the input on any mismatch.
 */
#include "platform/textchecking/textcheckingswitches.h"
#include "platform/textchecking/textsubstitutions.h"

#include <gtest/gtest.h>

namespace {

using Answer = std::optional<TextSubstitution>;

struct Case {
    const char* before;
    const char* typed;
    Answer expected;
};

// The location and length count characters in the before-text followed by the typed text.
Answer replace(qsizetype location, qsizetype length, const char* with)
{
    return TextSubstitution{{location, length}, QString::fromUtf8(with)};
}

template <class Substitute>
void expectCases(std::initializer_list<Case> cases, Substitute substitute)
{
    // Presence is compared first, and values only when both sides have one, so a missing answer
    // reports one failure rather than dereferencing an empty optional.
    for (const Case& c : cases) {
        const QString before = QString::fromUtf8(c.before);
        const QString typed = QString::fromUtf8(c.typed);
        const Answer answer = substitute(before, typed);
        EXPECT_EQ(answer.has_value(), c.expected.has_value()) << '"' << c.before << "\" + \"" << c.typed << '"';
        if (answer && c.expected) {
            EXPECT_EQ(*answer, *c.expected) << '"' << c.before << "\" + \"" << c.typed << "\" gave "
                                            << answer->replacement << " at " << answer->range.location;
        }
    }
}

} // namespace

TEST(TextSubstitutions, SmartQuotesOpenCloseAndApostrophes)
{
    // The typed quote is replaced in place with length 1; for example, "say " has 4 characters, so
    // the quote sits at 4. It opens at the start of the text or after a space, "(" or a newline.
    // It closes after a word, punctuation or an open curly quote. Nothing changes inside a tag
    // value or a link, when more than one character is typed, or when the typed character is not a
    // quote.
    expectCases({
        {"", "\"", replace(0, 1, "\u201c")},
        {"say ", "\"", replace(4, 1, "\u201c")},
        {"say \u201chi", "\"", replace(7, 1, "\u201d")},
        {"end.", "\"", replace(4, 1, "\u201d")},
        {"(", "'", replace(1, 1, "\u2018")},
        {"a\n", "'", replace(2, 1, "\u2018")},
        {"don", "'", replace(3, 1, "\u2019")},
        {"the dogs", "'", replace(8, 1, "\u2019")},
        // Straight quotes are syntax in a tag value (an item path) and in a link.
        {"- task @search(", "\"", std::nullopt},
        {"- task @search(\"a", "\"", std::nullopt},
        {"- task @search(a) ", "\"", replace(18, 1, "\u201c")},
        {"see https://example.com/?q=", "'", std::nullopt},
        {"x", "\"\"", std::nullopt},
        {"x", "a", std::nullopt},
    }, [](const QString& before, const QString& typed) { return TextSubstitutions::smartQuote(before, typed); });
}

TEST(TextSubstitutions, SmartDashes)
{
    // "--" followed by anything except "-" or ">" becomes an em dash over just the two hyphens
    // ("word--" plus "w" gives {4, 2}). A spaced single hyphen followed by a space becomes an en
    // dash. Hyphens between digits, triple hyphens, a task's leading "- " (even after tabs) and
    // hyphens in tags or links stay.
    expectCases({
        {"word--", "w", replace(4, 2, "\u2014")},
        {"a --", " ", replace(2, 2, "\u2014")},
        {"--", " ", replace(0, 2, "\u2014")},
        {"a---", " ", std::nullopt},
        {"a--", "-", std::nullopt},
        {"a--", ">", std::nullopt}, // an arrow
        {"a -", " ", replace(2, 1, "\u2013")},
        {"a -", "b", std::nullopt},
        {"1-", "5", std::nullopt},
        // "- " at the line start marks a task.
        {"-", " ", std::nullopt},
        {"\t\t-", " ", std::nullopt},
        {"first line\n\t-", " ", std::nullopt},
        {"@due(1--", "2", std::nullopt},
        {"@long-", "-", std::nullopt},
        {"@long--", "x", std::nullopt},
        {"http://a.b/x--", "y", std::nullopt},
    }, [](const QString& before, const QString& typed) { return TextSubstitutions::smartDash(before, typed); });
}

TEST(TextSubstitutions, TextReplacementOfWholeWordsOnADelimiter)
{
    // Custom entries are added to the defaults to test word boundaries and overlapping keys.
    const ReplacementTable table = TextSubstitutions::defaultReplacements()
        + ReplacementTable{{"omw", "on my way"}, {"b", "B"}, {"a b", "A B"}};
    // A replacement fires only when a delimiter is typed and the key stands as a whole word:
    // "x(c)" has no boundary before the key. For "x a b", both "b" and "a b" match, and the longer
    // key wins over {2, 3}.
    expectCases({
        {"(c)", " ", replace(0, 3, "\u00a9")},
        {"note (tm)", ".", replace(5, 4, "\u2122")},
        {"x\n(r)", "\n", replace(2, 3, "\u00ae")},
        {"omw", "!", replace(0, 3, "on my way")},
        {"x a b", " ", replace(2, 3, "A B")}, // the longest key wins
        {"x(c)", " ", std::nullopt},
        {"(c)", "x", std::nullopt},
        {"omw", "s", std::nullopt},
        {"@note((c)", " ", std::nullopt},
    }, [&](const QString& before, const QString& typed) {
        return TextSubstitutions::textReplacement(before, typed, table);
    });
}

TEST(TextSubstitutions, SubstituteFollowsTheSwitches)
{
    const ReplacementTable& table = TextSubstitutions::defaultReplacements();
    TextCheckingSwitches switches;
    // With every switch off, nothing is substituted, even for inputs that each rule would change.
    EXPECT_EQ(TextSubstitutions::substitute(u"say ", u"\"", switches, table), std::nullopt);
    EXPECT_EQ(TextSubstitutions::substitute(u"a--", u" ", switches, table), std::nullopt);
    EXPECT_EQ(TextSubstitutions::substitute(u"(c)", u" ", switches, table), std::nullopt);

    switches.setValue(TextCheckingSwitch::SmartQuotes, true);
    switches.setValue(TextCheckingSwitch::SmartDashes, true);
    switches.setValue(TextCheckingSwitch::TextReplacement, true);
    EXPECT_EQ(TextSubstitutions::substitute(u"say ", u"\"", switches, table), replace(4, 1, "\u201c"));
    // The em dash here covers the two hyphens at {1, 2}.
    EXPECT_EQ(TextSubstitutions::substitute(u"a--", u" ", switches, table), replace(1, 2, "\u2014"));
    EXPECT_EQ(TextSubstitutions::substitute(u"(c)", u" ", switches, table), replace(0, 3, "\u00a9"));
}
