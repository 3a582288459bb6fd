// Item-path "matches" through the real engine: the editor script's linear-time regular
// expressions run in the host's JavaScriptCore, which has none of Node's globals.
#include "outlinetest.h"

TEST_F(OutlineTest, MatchesPatternsRunInLinearTimeInTheHost)
{
    // Against the first pattern, a backtracking engine tests the first line for minutes (the
    // host's own gives up after about a second and answers "no match").
    const Outline lines = Vetch::makeOutline(*context, QStringLiteral("org.quillet.text"),
                                               QStringLiteral("word word word word word word word word word word!\n"
                                                              "Call Bob\n"
                                                              "a\u00a0b\n"));
    const QList<ItemType> items = lines.root().children();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(lines.evaluateItemPath(QStringLiteral("matches \"(\\w+\\s?)+$\"")), (QList<ItemType>{items[1], items[2]}));
    EXPECT_EQ(lines.evaluateItemPath(QStringLiteral("matches \"^call\"")), (QList<ItemType>{items[1]}));
    EXPECT_TRUE(lines.evaluateItemPath(QStringLiteral("matches[s] \"^call\"")).isEmpty());
    EXPECT_EQ(lines.evaluateItemPath(QStringLiteral("matches \"a\\sb\"")), (QList<ItemType>{items[2]})); // a no-break space
}

TEST_F(OutlineTest, MatchesRefusesBackreferencesAndLookaroundAtTheValue)
{
    const ScriptValue parse = eval(QStringLiteral(
        "(q) => { const e = vetcheditor.ItemPath.parse(q).error; return e ? `${e.location.start.offset} ${e.message}` : ''; }"));
    const auto error = [&](const QString& query) { return parse.call({context->string(query)}).toString(); };
    EXPECT_EQ(error(QStringLiteral("matches \"(a)\\1\"")), QStringLiteral("8 \"matches\" does not support backreferences (\"\\1\")"));
    EXPECT_EQ(error(QStringLiteral("@text matches \"x(?=y)\"")), QStringLiteral("14 \"matches\" does not support lookahead (\"(?=\")"));
    EXPECT_EQ(error(QStringLiteral("matches \"(?<year>\\d{4})\"")), QString());
    EXPECT_TRUE(outline->evaluateItemPath(QStringLiteral("matches \"(?<!x)y\"")).isEmpty());
}
