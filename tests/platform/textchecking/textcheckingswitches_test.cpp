/*
 * Tests the table of text-checking switches. In table order, each switch's name round-trips
 * through fromName, and exactly the grammar and data-detection switches report having no effect.
 * Two switch sets compare by value, and their differences come back in table order, not in the
 * order they were set.
 */
#include "platform/textchecking/textcheckingswitches.h"

#include <gtest/gtest.h>

TEST(TextCheckingSwitches, TableOrderNamesAndEffects)
{
    // Index i of this list must name TextCheckingSwitches::all[i].
    const char* names[] = {
        "continuousSpellCheckingEnabled", "grammarCheckingEnabled", "automaticSpellingCorrectionEnabled",
        "smartInsertDeleteEnabled", "automaticQuoteSubstitutionEnabled", "automaticDashSubstitutionEnabled",
        "automaticDataDetectionEnabled", "automaticTextReplacementEnabled",
    };
    for (std::size_t i = 0; i < TextCheckingSwitches::all.size(); ++i) {
        const TextCheckingSwitch which = TextCheckingSwitches::all[i];
        EXPECT_EQ(TextCheckingSwitches::name(which), QLatin1String(names[i]));
        TextCheckingSwitch found{};
        ASSERT_TRUE(TextCheckingSwitches::fromName(QLatin1String(names[i]), &found));
        EXPECT_EQ(found, which);
        // Grammar checking and data detection are kept but have no counterpart here.
        const bool noEffect = which == TextCheckingSwitch::GrammarWithSpelling || which == TextCheckingSwitch::DataDetection;
        EXPECT_EQ(TextCheckingSwitches::hasEffect(which), !noEffect) << names[i];
    }
    TextCheckingSwitch unused{};
    // An unknown name makes fromName return false.
    EXPECT_FALSE(TextCheckingSwitches::fromName(QStringLiteral("automaticLinkDetectionEnabled"), &unused));
}

TEST(TextCheckingSwitches, DifferencesComeInTableOrder)
{
    TextCheckingSwitches a;
    TextCheckingSwitches b;
    EXPECT_EQ(a, b);
    b.setValue(TextCheckingSwitch::TextReplacement, true);
    b.setValue(TextCheckingSwitch::SpellingAsYouType, true);
    b.setValue(TextCheckingSwitch::SmartQuotes, true);
    // SmartQuotes is set on both sides, so it is not a difference; SpellingAsYouType is listed
    // before TextReplacement even though it was set later.
    a.setValue(TextCheckingSwitch::SmartQuotes, true);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.differences(b),
              (QList<TextCheckingSwitch>{TextCheckingSwitch::SpellingAsYouType, TextCheckingSwitch::TextReplacement}));
    EXPECT_TRUE(b.value(TextCheckingSwitch::SmartQuotes));
    // A switch never set reads false.
    EXPECT_FALSE(b.value(TextCheckingSwitch::GrammarWithSpelling));
}
