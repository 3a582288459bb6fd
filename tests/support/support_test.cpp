// The test helpers themselves: the seeded generator agrees with the node suite's, and the test
// font is the one the expected positions were measured with.
#include "seededrandom.h"
#include "testfont.h"

#include <QFontInfo>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(SeededRandom, GivesTheSequenceOfTheNodeSuitesGenerator)
{
    // First values of test/seeded-random.js's random(seed), printed by node.
    const struct {
        std::uint32_t seed;
        double first[3];
    } cases[] = {
        {1, {0.6270739405881613, 0.002735721180215478, 0.5274470399599522}},
        {20240501, {0.7720305563416332, 0.6602162639610469, 0.2478965383488685}},
        {4294967295, {0.8964226141106337, 0.189478256739676, 0.7156526781618595}},
    };
    // A fresh generator per seed, because next advances the state each time; equality is exact,
    // since every step is 32-bit integer arithmetic divided by 2^32 and any drift from the script
    // changes the bits.
    for (const auto& c : cases) {
        SeededRandom random(c.seed);
        for (double expected : c.first)
            EXPECT_EQ(random.next(), expected) << random.describe();
    }
    // A new generator for seed 1 starts over, so below draws the first value, 0.627..., which
    // times 1000 truncates to 627.
    SeededRandom random(1);
    EXPECT_EQ(random.below(1000), 627); // floor(0.627... * 1000)
    // A non-positive bound takes the other branch and returns 0.
    EXPECT_EQ(random.below(0), 0);
}

TEST(SeededRandom, QuilletSeedReplacesTheTestsOwnSeed)
{
    const QByteArray saved = qgetenv("QUILLET_SEED");
    // Whether the variable existed is kept apart from its value, so the end of the test can
    // restore unset and set-but-empty alike.
    const bool wasSet = qEnvironmentVariableIsSet("QUILLET_SEED");
    qunsetenv("QUILLET_SEED");
    EXPECT_EQ(SeededRandom::fromEnvironment(7).seed(), 7u);
    qputenv("QUILLET_SEED", "4294967295");
    EXPECT_EQ(SeededRandom::fromEnvironment(7).seed(), 4294967295u);
    // The malformed value is set inside the death statement, so it exists only in the process that
    // qFatal ends.
    EXPECT_DEATH(
        {
            qputenv("QUILLET_SEED", "7x");
            SeededRandom::fromEnvironment(7);
        },
        "QUILLET_SEED=\"7x\" is no unsigned 32-bit number");
    if (wasSet)
        qputenv("QUILLET_SEED", saved);
    else
        qunsetenv("QUILLET_SEED");
}

TEST(TestFont, IsDejaVuSansAndAMissingFileFailsTheTest)
{
    // QFontInfo reports the family actually matched, so a fallback font would fail here.
    EXPECT_EQ(QFontInfo(testFont()).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(QFontInfo(testFont(13)).pixelSize(), 13);
    // The failure that fontFromFile adds is caught here; the test passes only if the report names
    // the missing file.
    EXPECT_NONFATAL_FAILURE(fontFromFile(QStringLiteral("/nonexistent/NoSuchFont.ttf"), 20), "NoSuchFont.ttf\" cannot be loaded");
}
