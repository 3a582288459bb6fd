// The script palette through the real engine, over native items: what the host reads of it.
#include "palettes/scriptchoicepalette.h"
#include "scripttest.h"

#include <gtest/gtest.h>

namespace {

class ScriptChoicePaletteTest : public ScriptTest {
protected:
    // Entries starting with "~" become labels without the tilde, and all others become commands,
    // each under its group. The two groups are then flattened into rows.
    static ChoicePaletteItemList items()
    {
        auto group = [](const QString& title, const QStringList& entries) {
            ChoicePaletteItemPtr made = ChoicePaletteItem::make(ChoicePaletteItem::groupType, title);
            for (const QString& entry : entries)
                made->appendChild(entry.startsWith(u'~') ? ChoicePaletteItem::make(ChoicePaletteItem::labelType, entry.mid(1))
                                                         : ChoicePaletteItem::make(QStringLiteral("command"), entry));
            return made;
        };
        return ChoicePaletteItem::itemsWithDescendents(
            {group(QStringLiteral("Commands"), {QStringLiteral("~No recent commands"), QStringLiteral("Move to Project"),
                                                QStringLiteral("Go to Project"), QStringLiteral("Toggle Done")}),
             group(QStringLiteral("Tags"), {QStringLiteral("@due"), QStringLiteral("@done"), QStringLiteral("@t\u00e9l\u00e9")})});
    }

    // Each row's title with its matched characters in brackets, as the host draws them.
    static QStringList shown(const ScriptChoicePalette& palette)
    {
        QStringList rows;
        for (int row = 0; row < palette.count(); ++row) {
            const ChoicePaletteItemPtr item = palette.itemAt(row);
            if (!item) {
                rows.append(QStringLiteral("<none>"));
                continue;
            }
            const QList<int> marked = item->titleMatchPositions();
            QString text;
            for (int i = 0; i < item->title().size(); ++i)
                text += marked.contains(i) ? QStringLiteral("[%1]").arg(item->title()[i]) : QString(item->title()[i]);
            rows.append(text);
        }
        return rows;
    }
};

TEST_F(ScriptChoicePaletteTest, FiltersAndRanksNativeItemsAsTheQueryChanges)
{
    ScriptChoicePalette palette(*context);
    palette.setItems(items());
    // [query, rows, top row]
    const struct {
        const char* query;
        QStringList rows;
        int top;
    } cases[] = {
        {"", {"Commands", "No recent commands", "Move to Project", "Go to Project", "Toggle Done", "Tags", "@due", "@done", "@t\u00e9l\u00e9"}, 2},
        {"proj", {"Commands", "Go to [P][r][o][j]ect", "Move to [P][r][o][j]ect"}, 1},
        {"do", {"Commands", "Toggle [D][o]ne", "Tags", "@[d][o]ne"}, 3},
        {"D", {"Commands", "Toggle [D]one", "Tags", "@[d]ue", "@[d]one"}, 3},
        {"T\u00c9L", {"Tags", "@[t][\u00e9][l]\u00e9"}, 1},
        {"recent", {}, -1},
        {"", {"Commands", "No recent commands", "Move to Project", "Go to Project", "Toggle Done", "Tags", "@due", "@done", "@t\u00e9l\u00e9"}, 2},
    };
    for (const auto& c : cases) {
        const QString query = QString::fromUtf8(c.query);
        palette.setFilterQuery(query);
        EXPECT_EQ(palette.filterQuery(), query);
        EXPECT_EQ(shown(palette), c.rows) << query;
        EXPECT_EQ(palette.topIndex(), c.top) << query;
    }
    // The items the host asks for are the very items it gave.
    EXPECT_EQ(palette.itemAt(2), palette.items().at(2));
}

TEST_F(ScriptChoicePaletteTest, AFailingScriptIsReportedAndReadsAsNoRows)
{
    ScriptChoicePalette palette(*context);
    palette.setItems(items());
    {
        // Each block expects a script error matching the pattern to be reported while it runs.
        ExpectScriptError thrown(QRegularExpression(QStringLiteral("row is broken")));
        eval(QStringLiteral("(p) => { p.matchingChoicePaletteItemAtIndex = () => { throw new Error('row is broken'); }; }"))
            .call({palette.scriptObject()});
        EXPECT_EQ(palette.itemAt(0), nullptr);
    }
    {
        ExpectScriptError wrongKind(QRegularExpression(QStringLiteral("answered no palette item")));
        // An answer that is not a wrapped palette item is reported too, and the row still reads as
        // null.
        eval(QStringLiteral("(p) => { p.matchingChoicePaletteItemAtIndex = () => ({ title: 'fake' }); }"))
            .call({palette.scriptObject()});
        EXPECT_EQ(palette.itemAt(0), nullptr);
    }
    {
        ExpectScriptError failed(QRegularExpression(QStringLiteral("no palette today")));
        // The global ChoicePalette class is replaced by one whose constructor throws. A palette
        // built afterwards then reads as empty: no rows, top -1, no item, and an empty query even
        // after "x" was set.
        eval(QStringLiteral("globalThis.vetcheditor = { ...vetcheditor, ChoicePalette: class { constructor() { throw new Error('no palette today'); } } }"));
        ScriptChoicePalette broken(*context);
        broken.setItems(items());
        broken.setFilterQuery(QStringLiteral("x"));
        EXPECT_EQ(broken.count(), 0);
        EXPECT_EQ(broken.topIndex(), -1);
        EXPECT_EQ(broken.itemAt(0), nullptr);
        EXPECT_EQ(broken.filterQuery(), QString());
    }
}

} // namespace
