// The native style sheet over the real bundle and the real sheets: the assembled text, key paths
// and converted styles, the cache, and a sheet that does not compile.
#include "styletest.h"

#include "style/appearance.h"
#include "style/stylesheet.h"

namespace {

// QString::replace changes the copy taken by value and replaces every occurrence, e.g. "font-size:
// $USER_FONT_SIZE + 1" with 14 becomes "font-size: 14 + 1".
QString withFontSize(QString text, int size)
{
    return text.replace(QStringLiteral("$USER_FONT_SIZE"), QString::number(size));
}

// Reads the bundled Light.less; a failed open records a non-fatal failure, and readAll then
// answers empty text.
QString lightSheetText()
{
    QFile file(resourcePath(QStringLiteral("Light"), QStringLiteral("less")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

} // namespace

// The helpers reach the script side of a sheet through jsStyleSheet().
class StyleSheetTest : public StyleTest {
protected:
    // Replaces the script sheet's getComputedStyleForKeyPath with one that counts its calls and
    // answers undefined for "undefined-path".
    void countStyleCalls(const StyleSheet& sheet)
    {
        // The wrapper is set on the script sheet object itself, and the original method is bound
        // first so that it keeps its `this`; calls answered with undefined still count.
        eval(QStringLiteral("(sheet) => { const ask = sheet.getComputedStyleForKeyPath.bind(sheet); sheet.styleCalls = 0;"
                            " sheet.getComputedStyleForKeyPath = (path) => { sheet.styleCalls++;"
                            " return path === 'undefined-path' ? undefined : ask(path); }; }"))
            .call({sheet.jsStyleSheet()});
    }
    // Reads the counter that countStyleCalls puts on the script sheet, so that must be called
    // first on the same sheet.
    int styleCalls(const StyleSheet& sheet) { return sheet.jsStyleSheet().property(QStringLiteral("styleCalls")).toInt(); }

    // The element of an item line, described as the script's elements are.
    QString itemKeyPath(const StyleSheet& sheet, const char* attributes)
    {
        // The attributes text is pasted verbatim into a script object literal, so it must be valid
        // script, e.g. "{'data-type': 'project'}".
        return sheet.computedStyleKeyPath(
            eval(QStringLiteral("({name: 'item', attributes: %1, parent: 'editor'})").arg(QLatin1String(attributes))));
    }
};

TEST_F(StyleSheetTest, AssemblesBaseAndChosenSheetWithTheUserFontSize)
{
    const QByteArray mine = "editor { font-size: $USER_FONT_SIZE + 1; }\n";
    const QUrl source = writeSheet(QStringLiteral("Mine.less"), mine);
    const QString base = StyleSheet::baseStyleSheetSource();
    ASSERT_TRUE(base.contains(QStringLiteral("$USER_FONT_SIZE")));

    // size is the number expected after substitution: a stored 6 is raised to 8, a non-number and
    // an unset value give 8, and 14 is kept.
    const struct {
        const char* name;
        QVariant stored; // invalid: none
        int size;
    } cases[] = {
        {"below the minimum", 6, 8},
        {"a size", 14, 14},
        {"not a number", QStringLiteral("large"), 8},
        {"unset", QVariant(), 8},
    };
    for (const auto& c : cases) {
        // Each case stores its value before a new sheet is built from the same source, so every
        // sheet reads that case's size.
        userDefaults().setObject(c.stored, DefaultsKeys::UserFontSize);
        const StyleSheet sheet(source, *context);
        EXPECT_EQ(sheet.source(), source) << c.name;
        // For stored 14 the expected text is the base with 14 in place of the marker, a blank
        // line, then "editor { font-size: 14 + 1; }".
        EXPECT_EQ(sheet.lessText(), withFontSize(base + QStringLiteral("\n\n") + QString::fromUtf8(mine), c.size)) << c.name;
        EXPECT_FALSE(sheet.error()) << c.name;
        const ComputedStyle& editor = sheet.computedStyle(sheet.computedStyleKeyPath(QStringLiteral("editor")));
        ASSERT_TRUE(editor.font()) << c.name;
        // Mine.less adds 1 to the user size, so for a stored 6 the size becomes 8 and the editor
        // font is 9 points.
        EXPECT_EQ(editor.font()->pointSizeF(), c.size + 1) << c.name;
    }
}

TEST_F(StyleSheetTest, BaseSheetStandsAloneAndAnUnreadableSheetIsAnErrorNamingTheFile)
{
    userDefaults().setInteger(14, DefaultsKeys::UserFontSize);
    // With the base URL as source, nothing is appended: lessText is the base text alone.
    const StyleSheet base(StyleSheet::baseStyleSheetURL(), *context);
    EXPECT_EQ(base.lessText(), withFontSize(StyleSheet::baseStyleSheetSource(), 14));
    EXPECT_FALSE(base.error());

    // A folder named like a sheet, so that a path which exists but is no file is also tried.
    QDir().mkpath(scratch.filePath(QStringLiteral("Folder.less")));
    const struct {
        QUrl source;
        const char* name;
        const char* reason;
    } cases[] = {
        {QUrl::fromLocalFile(scratch.filePath(QStringLiteral("Gone.less"))), "Gone.less", "cannot be read"},
        {QUrl::fromLocalFile(scratch.filePath(QStringLiteral("Folder.less"))), "Folder.less", "cannot be read"},
        {QUrl(QStringLiteral("https://example.com/Remote.less")), "https://example.com/Remote.less", "only local files"},
    };
    for (const auto& c : cases) {
        // The guard must exist before the sheet is built; it ends with the loop body and fails the
        // test if no matching warning came.
        ExpectWarning logged(QRegularExpression(QStringLiteral("Style sheet error: ") + QLatin1String(c.name)));
        const StyleSheet unreadable(c.source, *context);
        ASSERT_TRUE(unreadable.error()) << c.name;
        EXPECT_EQ(unreadable.error()->file, c.source);
        // A local file is named by its file name and the remote one by its full URL, each followed
        // by ": ".
        EXPECT_TRUE(unreadable.error()->toString().startsWith(QLatin1String(c.name) + QStringLiteral(": "))) << unreadable.error()->toString().toStdString();
        EXPECT_TRUE(unreadable.error()->message.contains(QLatin1String(c.reason))) << unreadable.error()->message.toStdString();
        // The base sheet alone answers.
        EXPECT_EQ(unreadable.lessText(), withFontSize(StyleSheet::baseStyleSheetSource(), 14)) << c.name;
        // A nonzero item-indent shows that the base sheet still compiled and answers.
        EXPECT_TRUE(unreadable.computedStyle(unreadable.computedStyleKeyPath(QStringLiteral("editor"))).integer(QStringLiteral("item-indent")));
    }
}

TEST_F(StyleSheetTest, LightSheetConvertsIntoEditorItemAndRunStyles)
{
    userDefaults().setInteger(14, DefaultsKeys::UserFontSize);
    // The bundled Light.less text is written to a scratch file, and the sheet is built from that
    // file at size 14.
    const StyleSheet sheet(writeSheet(QStringLiteral("Light.less"), lightSheetText().toUtf8()), *context);
    ASSERT_FALSE(sheet.error()) << sheet.error()->toString().toStdString();

    const ComputedStyle& window = sheet.computedStyle(sheet.computedStyleKeyPath(QStringLiteral("window")));
    ASSERT_TRUE(window.appearance());
    EXPECT_FALSE(Appearance::isDark(*window.appearance()));

    const ComputedStyle& editor = sheet.computedStyle(sheet.computedStyleKeyPath(QStringLiteral("editor")));
    EXPECT_EQ(editor.integer(QStringLiteral("item-indent")), 20);
    EXPECT_EQ(editor.color(QStringLiteral("caret-color")), QColor(0x2f, 0x6d, 0xb3));
    EXPECT_EQ(editor.number(QStringLiteral("caret-width")), 2);
    EXPECT_EQ(editor.font()->pointSizeF(), 14);
    EXPECT_FLOAT_EQ(editor.paragraphStyle()->lineHeightMultiple, 1.3f);
    EXPECT_EQ(editor.paragraphStyle()->paragraphSpacing, 2);
    EXPECT_EQ(editor.cursor()->shape(), Qt::IBeamCursor);
    EXPECT_EQ(editor.inheritedAttributedStringValues().size(), 3);

    // The attributes pick the project rule of an item line; the same helper with data-done picks
    // the done task rule below.
    const ComputedStyle& project = sheet.computedStyle(itemKeyPath(sheet, "{'data-type': 'project'}"));
    EXPECT_EQ(project.font()->weight(), QFont::Bold);
    EXPECT_EQ(project.paragraphStyle()->paragraphSpacingBefore, 6);

    const ComputedStyle& done = sheet.computedStyle(itemKeyPath(sheet, "{'data-type': 'task', 'data-done': ''}"));
    EXPECT_EQ(done.allValues().value(TextAttribute::Strikethrough), 1);
    EXPECT_EQ(done.allValues().value(TextAttribute::Underline), 0);
    EXPECT_TRUE(done.color(TextAttribute::StrikethroughColor));
    EXPECT_EQ(done.color(TextAttribute::ForegroundColor), QColor(0xb3, 0xb3, 0xad));
    EXPECT_TRUE(done.color(QStringLiteral("handle-color")));
    EXPECT_EQ(done.number(QStringLiteral("handle-size")), 6);
}

TEST_F(StyleSheetTest, EachKeyPathAsksTheScriptOncePerSheet)
{
    const QUrl source = writeSheet(QStringLiteral("Mine.less"), "item { color: red; }\n");
    const StyleSheet sheet(source, *context);
    countStyleCalls(sheet);
    const QString editor = sheet.computedStyleKeyPath(QStringLiteral("editor"));

    // Comparing addresses shows that the second lookup answers the same cached ComputedStyle.
    const ComputedStyle* first = &sheet.computedStyle(editor);
    EXPECT_EQ(first, &sheet.computedStyle(editor));
    EXPECT_EQ(styleCalls(sheet), 1);
    EXPECT_FALSE(first->isEmpty());

    // Empty answers are kept too: undefined, and null for text that is no key path.
    for (const QString& path : {QStringLiteral("undefined-path"), QStringLiteral("editor:9999")}) {
        // Each empty path is asked twice but reaches the script once, so the count becomes 1 + 2 =
        // 3.
        EXPECT_TRUE(sheet.computedStyle(path).isEmpty());
        EXPECT_TRUE(sheet.computedStyle(path).isEmpty());
    }
    EXPECT_EQ(styleCalls(sheet), 3);

    // A second sheet from the same source keeps its own cache, so it asks the script again while
    // the first sheet's count stays at 3.
    const StyleSheet again(source, *context);
    countStyleCalls(again);
    again.computedStyle(editor);
    EXPECT_EQ(styleCalls(again), 1);
    EXPECT_EQ(styleCalls(sheet), 3);
}

TEST_F(StyleSheetTest, SheetWithAnErrorFallsBackAndTellsTheLineInTheUsersFile)
{
    userDefaults().setInteger(16, DefaultsKeys::UserFontSize);
    const struct {
        const char* name;
        QByteArray text;
        // line counts from 1 in the user's file, not in the assembled text that has the base in
        // front, e.g. "@nope" stands on the third line, so the line is 3.
        int line;
    } cases[] = {
        {"undefined variable", "// mine\neditor {\n  color: @nope;\n}\n", 3},
        {"unclosed call", "item { color: red; }\nrun { color: darken(; }\n", 2},
    };
    for (const auto& c : cases) {
        const QUrl source = writeSheet(QStringLiteral("Broken.less"), c.text);
        // The expected warning carries the file name and that user-file line, e.g.
        // "Broken.less:3:".
        ExpectWarning logged(QRegularExpression(QStringLiteral("Style sheet error: Broken.less:%1:").arg(c.line)));
        const StyleSheet sheet(source, *context);
        ASSERT_TRUE(sheet.error()) << c.name;
        EXPECT_EQ(sheet.error()->file, source) << c.name;
        EXPECT_EQ(sheet.error()->line, c.line) << c.name;
        EXPECT_GT(sheet.error()->column, 0) << c.name;
        EXPECT_FALSE(sheet.error()->message.isEmpty()) << c.name;
        EXPECT_TRUE(sheet.error()->toString().startsWith(QStringLiteral("Broken.less:%1:").arg(c.line))) << c.name;

        // The base sheet still answers, at the user's font size.
        const ComputedStyle& editor = sheet.computedStyle(sheet.computedStyleKeyPath(QStringLiteral("editor")));
        // 16 comes from the stored user size, which the base sheet still applies after the user's
        // sheet failed.
        EXPECT_EQ(editor.font()->pointSizeF(), 16) << c.name;
        EXPECT_TRUE(editor.integer(QStringLiteral("item-indent"))) << c.name;
    }
}
