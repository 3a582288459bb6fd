// The conversion of a script computed-style object into text attributes and named values,
// through the real engine: values of the right form are converted, values of the wrong form are
// left out or have no effect, and the four dictionaries always agree.
#include "styletest.h"

#include "style/appearance.h"
#include "style/computedstyle.h"
#include "style/stylefonts.h"

#include <QGuiApplication>
#include <functional>

namespace {

using Check = std::function<void(const ComputedStyle&)>;

// Converts script object expressions into ComputedStyle through the real engine and checks every
// result against four dictionaries: all values, attributed values, the inherited subset and the
// span subset. Each table-driven test lists Cases; run() wraps each expression in parentheses,
// converts it, applies expectConsistent and then the case's own check under a scoped trace. The
// fixture installs a known application font before each test and restores the saved one after, so
// that user-font fallbacks have a value to compare against.
struct Case {
    const char* name;
    // The parentheses added by convert() make "{}" read as an empty object literal, not as an
    // empty block.
    const char* object; // a script expression
    Check check;
};

bool has(const TextAttributes& values, const QString& name) { return values.contains(name); }

int intValue(const ComputedStyle& style, const QString& name)
{
    const QVariant value = style.allValues().value(name);
    // Answers -1 both for a missing key and for a value of any other type; every expected mask in
    // the tests is zero or more, so masks(-1, ...) means the attribute was not written as an int.
    return value.typeId() == QMetaType::Int ? value.toInt() : -1;
}

// The invariants between the four dictionaries.
void expectConsistent(const ComputedStyle& style, const char* name)
{
    const TextAttributes& all = style.allValues();
    const TextAttributes& attributed = style.attributedStringValues();
    // Every attributed key must be a standard attribute name and must also appear among all
    // values.
    for (auto it = attributed.begin(); it != attributed.end(); ++it) {
        EXPECT_TRUE(TextAttribute::standardNames().contains(it.key())) << name << ": " << it.key().toStdString();
        EXPECT_TRUE(all.contains(it.key())) << name;
    }
    // The converse: a standard name is among all values exactly when it is attributed.
    for (const QString& key : TextAttribute::standardNames())
        EXPECT_EQ(all.contains(key), attributed.contains(key)) << name << ": " << key.toStdString();
    // Inherited keys are limited to foreground colour, font and paragraph style, and each of them
    // must also be attributed.
    for (auto it = style.inheritedAttributedStringValues().begin(); it != style.inheritedAttributedStringValues().end(); ++it) {
        EXPECT_TRUE(it.key() == TextAttribute::ForegroundColor || it.key() == TextAttribute::Font
                    || it.key() == TextAttribute::ParagraphStyle) << name;
        EXPECT_TRUE(attributed.contains(it.key())) << name;
    }
    // Each of those three, when attributed, must also be inherited.
    for (const QString& key : {TextAttribute::ForegroundColor, TextAttribute::Font, TextAttribute::ParagraphStyle})
        EXPECT_EQ(attributed.contains(key), style.inheritedAttributedStringValues().contains(key)) << name;
    // Span values are the attributed values minus the paragraph style, with the same count and
    // every key present; for "{}", attributed holds font and paragraph style, so span holds the
    // font alone.
    TextAttributes span = attributed;
    span.remove(TextAttribute::ParagraphStyle);
    EXPECT_EQ(span.keys().size(), style.attributedStringSpanValues().size()) << name;
    for (const QString& key : span.keys())
        EXPECT_TRUE(style.attributedStringSpanValues().contains(key)) << name;
}

// Opaque red as fractions; [255, 0, 0, 1] converts to exactly these components.
const QColor red = QColor::fromRgbF(1, 0, 0, 1);

} // namespace

class ComputedStyleTest : public StyleTest {
protected:
    void SetUp() override
    {
        StyleTest::SetUp();
        // A user font the system font cannot be mistaken for.
        savedFont = QGuiApplication::font();
        // Set before any conversion because an empty object and '-apple-user' both resolve to the
        // application font; DejaVu Sans Mono at 13 points must differ from the system font for the
        // font cases to tell the two apart.
        QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 13));
    }
    void TearDown() override
    {
        // Restored before the base teardown so later tests see the saved font.
        QGuiApplication::setFont(savedFont);
        StyleTest::TearDown();
    }

    ComputedStyle convert(const char* expression)
    {
        return ComputedStyle::fromScriptValue(eval(QStringLiteral("(%1)").arg(QLatin1String(expression))));
    }

    void run(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            // Tags every failure inside this case, including those from expectConsistent, with the
            // case's name.
            SCOPED_TRACE(c.name);
            const ComputedStyle style = convert(c.object);
            expectConsistent(style, c.name);
            c.check(style);
        }
    }

    QFont savedFont;
};

TEST_F(ComputedStyleTest, NoUsableObjectGivesTheEmptyStyle)
{
    // Primitives, null, an array and a function all convert to four empty dictionaries, unlike
    // "{}", which still yields the defaults.
    for (const char* expression : {"undefined", "null", "7", "'color'", "[1, 2, 3, 4]", "() => ({})"}) {
        const ComputedStyle style = convert(expression);
        EXPECT_TRUE(style.allValues().isEmpty()) << expression;
        EXPECT_TRUE(style.attributedStringValues().isEmpty()) << expression;
        EXPECT_TRUE(style.inheritedAttributedStringValues().isEmpty()) << expression;
        EXPECT_TRUE(style.attributedStringSpanValues().isEmpty()) << expression;
    }
    // Having no script value at all also gives the empty style.
    EXPECT_TRUE(ComputedStyle::fromScriptValue(std::nullopt).isEmpty());
}

TEST_F(ComputedStyleTest, AnObjectJSONCannotWriteIsReportedAndReadAsFarAsItGoes)
{
    // A cyclic object cannot be written as JSON: exactly one script error matching the pattern is
    // reported, yet the readable property is still converted.
    ExpectScriptError cycle(QRegularExpression(QStringLiteral("cyclic|circular|JSON")));
    const ComputedStyle style = convert("(() => { const o = {'item-indent': 20}; o.self = o; return o; })()");
    EXPECT_EQ(style.integer(QStringLiteral("item-indent")), 20);
    EXPECT_EQ(cycle.reports().size(), 1);
}

TEST_F(ComputedStyleTest, EmptyObjectGivesTheUserFontAndTheDefaultParagraphStyle)
{
    const ComputedStyle style = convert("{}");
    // Even with no properties there are two values, the user font and the default paragraph style;
    // both are inherited, and only the font is a span value.
    EXPECT_EQ(style.allValues().size(), 2);
    ASSERT_TRUE(style.font());
    EXPECT_EQ(style.font()->family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(style.font()->pointSizeF(), 13);
    EXPECT_EQ(style.font()->weight(), QFont::Normal);
    EXPECT_EQ(style.font()->style(), QFont::StyleNormal);
    EXPECT_EQ(style.paragraphStyle(), ParagraphStyle::defaultStyle());
    EXPECT_EQ(style.inheritedAttributedStringValues().size(), 2);
    EXPECT_EQ(style.attributedStringSpanValues().keys(), QList<QString>{TextAttribute::Font});
}

TEST_F(ComputedStyleTest, Colours)
{
    const QString fg = TextAttribute::ForegroundColor;
    // A colour is an array of four numbers, the first three 0 to 255 and the alpha 0 to 1, so
    // [255, 0, 0, 0.5] becomes fractions 1, 0, 0, 0.5. Fewer elements, a name, a text element, NaN
    // or an alpha above 1 leave the attribute out, while a fifth element is ignored.
    run({
        {"half-transparent red", "{color: [255, 0, 0, 0.5]}", [&](const ComputedStyle& s) {
             EXPECT_EQ(s.color(fg), QColor::fromRgbF(1, 0, 0, 0.5));
             EXPECT_EQ(s.attributedStringSpanValues().value(fg).value<QColor>(), QColor::fromRgbF(1, 0, 0, 0.5));
             EXPECT_EQ(s.inheritedAttributedStringValues().value(fg).value<QColor>(), QColor::fromRgbF(1, 0, 0, 0.5));
         }},
        {"three components", "{color: [255, 0, 0]}", [&](const ComputedStyle& s) { EXPECT_FALSE(has(s.allValues(), fg)); }},
        {"fifth element ignored", "{color: [255, 0, 0, 1, 9]}", [&](const ComputedStyle& s) { EXPECT_EQ(s.color(fg), red); }},
        {"a name", "{color: 'red'}", [&](const ComputedStyle& s) { EXPECT_FALSE(has(s.allValues(), fg)); }},
        {"a text element", "{color: [255, '0', 0, 1]}", [&](const ComputedStyle& s) { EXPECT_FALSE(has(s.allValues(), fg)); }},
        {"not a finite number", "{color: [NaN, 0, 0, 1]}", [&](const ComputedStyle& s) { EXPECT_FALSE(has(s.allValues(), fg)); }},
        {"alpha out of range", "{color: [255, 0, 0, 2]}", [&](const ComputedStyle& s) { EXPECT_FALSE(has(s.allValues(), fg)); }},
        {"background, underline and strikethrough colours",
         "{'background-color': [0, 0, 255, 1], 'text-underline-color': [255, 0, 0, 1], 'text-strikethrough-color': [255, 0, 0, 1]}",
         [&](const ComputedStyle& s) {
             EXPECT_EQ(s.color(TextAttribute::BackgroundColor), QColor::fromRgbF(0, 0, 1, 1));
             EXPECT_EQ(s.color(TextAttribute::UnderlineColor), red);
             EXPECT_EQ(s.color(TextAttribute::StrikethroughColor), red);
             // The script property name maps to the attribute key; the script name itself is not
             // kept among all values.
             EXPECT_FALSE(has(s.allValues(), QStringLiteral("background-color")));
         }},
        {"a named colour stays out of the attributes", "{'caret-color': [0, 0, 0, 1]}", [&](const ComputedStyle& s) {
             EXPECT_EQ(s.color(QStringLiteral("caret-color")), QColor(Qt::black));
             // A colour with no text attribute is kept under its own name among all values but
             // adds nothing to the attributes.
             EXPECT_EQ(s.attributedStringValues().size(), 2); // font and paragraph style only
         }},
        {"a named colour of the wrong form", "{'guide-line-color': 'blue', 'handle-color': [1, 2]}",
         [&](const ComputedStyle& s) {
             EXPECT_FALSE(has(s.allValues(), QStringLiteral("guide-line-color")));
             EXPECT_FALSE(has(s.allValues(), QStringLiteral("handle-color")));
         }},
    });
}

TEST_F(ComputedStyleTest, UnderlineAndStrikethroughMasks)
{
    const QString u = TextAttribute::Underline;
    const QString st = TextAttribute::Strikethrough;
    // Builds a check for both masks, with -1 standing for an attribute that is absent or not an
    // int.
    const auto masks = [&](int underline, int strikethrough) {
        return [=](const ComputedStyle& s) {
            EXPECT_EQ(intValue(s, u), underline);
            EXPECT_EQ(intValue(s, st), strikethrough);
        };
    };
    // Space-separated words are OR'd into a mask, as in the first case, where style, pattern and
    // by-word flags combine. A later style or pattern replaces an earlier one, and repeated spaces
    // are skipped, but a tab joins two words into one unknown word. Empty or unknown text writes
    // 0. text-decoration sets both masks to 1 or 0 and ignores other words, and a specific
    // property overrides it.
    run({
        {"style, pattern and by word", "{'text-underline': 'NSUnderlineStyleDouble NSUnderlinePatternDot NSUnderlineByWord'}",
         masks(9 | 256 | 0x8000, -1)},
        {"a later style wins, two spaces", "{'text-underline': 'NSUnderlineStyleSingle  NSUnderlineStyleThick'}", masks(2, -1)},
        {"a later pattern wins", "{'text-underline': 'NSUnderlinePatternDash NSUnderlinePatternSolid'}", masks(0, -1)},
        {"a tab does not separate", "{'text-underline': 'NSUnderlineStyleSingle\\tNSUnderlinePatternDot'}", masks(0, -1)},
        {"empty text writes 0", "{'text-underline': ''}", masks(0, -1)},
        {"unknown word writes 0", "{'text-strikethrough': 'wavy'}", masks(-1, 0)},
        {"strikethrough tokens", "{'text-strikethrough': 'NSUnderlineStyleThick NSUnderlinePatternDashDotDot'}", masks(-1, 2 | 1024)},
        {"not text", "{'text-underline': 1, 'text-strikethrough': ['NSUnderlineStyleSingle']}", masks(-1, -1)},
        {"decoration underline", "{'text-decoration': 'underline'}", masks(1, 0)},
        {"decoration line-through", "{'text-decoration': 'line-through'}", masks(0, 1)},
        {"decoration none", "{'text-decoration': 'none'}", masks(0, 0)},
        {"decoration other word", "{'text-decoration': 'blink'}", masks(-1, -1)},
        {"the specific property wins over the shorthand",
         "{'text-underline': 'NSUnderlineStyleDouble', 'text-decoration': 'line-through'}", masks(9, 1)},
    });
}

TEST_F(ComputedStyleTest, NumbersParagraphStyleAndCursor)
{
    // Falls back to a plain ParagraphStyle when none was produced, so the field checks below never
    // read an empty optional.
    const auto paragraph = [](const ComputedStyle& s) { return s.paragraphStyle().value_or(ParagraphStyle()); };
    // Only positive numbers replace the paragraph defaults; zero, negatives and text keep
    // defaultStyle. The paragraph style is attributed but never a span value. Other properties
    // pass unchanged into all values, where integer() reads 20.7 as 20. Only pointer, default and
    // text map to Qt cursor shapes; other words give no cursor.
    run({
        {"zero and negative values keep the defaults",
         "{'line-height-multiple': 0, 'paragraph-spacing-before': -1, 'paragraph-spacing-after': '4'}",
         [&](const ComputedStyle& s) { EXPECT_EQ(paragraph(s), ParagraphStyle::defaultStyle()); }},
        {"spacing and line height", "{'line-height-multiple': 1.5, 'paragraph-spacing-before': 6, 'paragraph-spacing-after': 2}",
         [&](const ComputedStyle& s) {
             EXPECT_EQ(paragraph(s).lineHeightMultiple, 1.5);
             EXPECT_EQ(paragraph(s).paragraphSpacingBefore, 6);
             EXPECT_EQ(paragraph(s).paragraphSpacing, 2);
             EXPECT_FALSE(s.attributedStringSpanValues().contains(TextAttribute::ParagraphStyle));
         }},
        {"baseline offset and expansion", "{'text-baseline-offset': 2, 'text-expansion': 0.25}", [&](const ComputedStyle& s) {
             EXPECT_EQ(s.number(TextAttribute::BaselineOffset), 2);
             EXPECT_EQ(s.number(TextAttribute::Expansion), 0.25);
         }},
        {"baseline offset and expansion of the wrong form", "{'text-baseline-offset': '2', 'text-expansion': [1]}",
         [&](const ComputedStyle& s) {
             EXPECT_FALSE(has(s.allValues(), TextAttribute::BaselineOffset));
             EXPECT_FALSE(has(s.allValues(), TextAttribute::Expansion));
         }},
        {"other properties pass unchanged", "{'item-indent': 20.7, 'ui-scale': 1, 'custom': 'x'}", [&](const ComputedStyle& s) {
             EXPECT_EQ(s.integer(QStringLiteral("item-indent")), 20);
             EXPECT_EQ(s.number(QStringLiteral("ui-scale")), 1);
             EXPECT_EQ(s.allValues().value(QStringLiteral("custom")), QVariant(QStringLiteral("x")));
             EXPECT_EQ(s.attributedStringValues().size(), 2);
         }},
        {"pointer cursor", "{cursor: 'pointer'}", [&](const ComputedStyle& s) {
             ASSERT_TRUE(s.cursor());
             EXPECT_EQ(s.cursor()->shape(), Qt::PointingHandCursor);
         }},
        {"default cursor", "{cursor: 'default'}", [&](const ComputedStyle& s) { EXPECT_EQ(s.cursor()->shape(), Qt::ArrowCursor); }},
        {"text cursor", "{cursor: 'text'}", [&](const ComputedStyle& s) { EXPECT_EQ(s.cursor()->shape(), Qt::IBeamCursor); }},
        {"unknown cursor", "{cursor: 'wait'}", [&](const ComputedStyle& s) { EXPECT_FALSE(s.cursor()); }},
    });
}

TEST_F(ComputedStyleTest, Appearance)
{
    // Aqua and both vibrant names are recognised, and only the vibrant dark one counts as dark;
    // other names, numbers and null leave no appearance value.
    const ComputedStyle aqua = convert("{appearance: 'NSAppearanceNameAqua'}");
    ASSERT_TRUE(aqua.appearance());
    EXPECT_FALSE(Appearance::isDark(*aqua.appearance()));
    ASSERT_TRUE(convert("{appearance: 'NSAppearanceNameVibrantLight'}").appearance());
    const ComputedStyle dark = convert("{appearance: 'NSAppearanceNameVibrantDark'}");
    ASSERT_TRUE(dark.appearance());
    EXPECT_TRUE(Appearance::isDark(*dark.appearance()));
    for (const char* expression : {"{appearance: 'NSAppearanceNameDarkAqua'}", "{appearance: 3}", "{appearance: null}"})
        EXPECT_FALSE(convert(expression).allValues().contains(QStringLiteral("appearance"))) << expression;
}

TEST_F(ComputedStyleTest, Fonts)
{
    const QString system = StyleFonts::systemFont().family();
    // The missing-font case falls back to the system family, so that family must differ from the
    // installed one the other cases expect.
    ASSERT_NE(system, QStringLiteral("DejaVu Serif")) << "the test needs a system font other than DejaVu Serif";
    const auto family = [](const char* name) {
        return [=](const ComputedStyle& s) { EXPECT_EQ(s.font()->family(), QLatin1String(name)); };
    };
    // font-family must be an array of strings scanned in order: '-apple-system' does not end the
    // scan, and when nothing later is installed the system family is used. The first installed
    // family ends the scan, and '-apple-user' gives the application font. A single string, or an
    // array holding a number, leaves the user font. Weights are read only from text: '3' lands on
    // the scale, '600' clamps to Black, and a bare number keeps Normal.
    run({
        {"system font, then a missing one", "{'font-family': ['-apple-system', 'No Such Font']}",
         [&](const ComputedStyle& s) { EXPECT_EQ(s.font()->family(), system); }},
        {"system font, then an installed one", "{'font-family': ['-apple-system', 'DejaVu Serif']}", family("DejaVu Serif")},
        {"the first installed family ends the scan", "{'font-family': ['DejaVu Serif', '-apple-system']}", family("DejaVu Serif")},
        {"user font", "{'font-family': ['-apple-user']}", family("DejaVu Sans Mono")},
        {"spaces and tabs trimmed", "{'font-family': [' \\tDejaVu Serif  ']}", family("DejaVu Serif")},
        {"a single string", "{'font-family': 'DejaVu Serif'}", family("DejaVu Sans Mono")},
        {"an array with a number", "{'font-family': ['DejaVu Serif', 3]}", family("DejaVu Sans Mono")},
        {"size", "{'font-size': 20}", [](const ComputedStyle& s) { EXPECT_EQ(s.font()->pointSizeF(), 20); }},
        {"size zero or text", "{'font-size': '20'}", [](const ComputedStyle& s) { EXPECT_EQ(s.font()->pointSizeF(), 13); }},
        {"italic", "{'font-style': 'italic'}", [](const ComputedStyle& s) { EXPECT_EQ(s.font()->style(), QFont::StyleItalic); }},
        {"bold", "{'font-weight': 'bold'}", [](const ComputedStyle& s) { EXPECT_EQ(s.font()->weight(), QFont::Bold); }},
        {"a weight on the scale", "{'font-weight': '3'}", [](const ComputedStyle& s) { EXPECT_EQ(s.font()->weight(), QFont::ExtraLight); }},
        {"a weight beyond the scale", "{'font-weight': '600'}", [](const ComputedStyle& s) { EXPECT_EQ(s.font()->weight(), QFont::Black); }},
        {"a number instead of text", "{'font-weight': 9}", [](const ComputedStyle& s) { EXPECT_EQ(s.font()->weight(), QFont::Normal); }},
    });
}

TEST_F(ComputedStyleTest, UnknownFontWordsPrintOneLineAndHaveNoEffect)
{
    // Printing goes to standard output, so it is captured around the conversion.
    testing::internal::CaptureStdout();
    const ComputedStyle style = convert("{'font-weight': 'heavy', 'font-style': 'oblique'}");
    const std::string printed = testing::internal::GetCapturedStdout();
    // One line per unknown word, style before weight although the object lists weight first;
    // neither word changes the font.
    EXPECT_EQ(printed, "unrecognized font style: oblique\nunrecognized font weight: heavy\n");
    EXPECT_EQ(style.font()->weight(), QFont::Normal);
    EXPECT_EQ(style.font()->style(), QFont::StyleNormal);

    testing::internal::CaptureStdout();
    convert("{'font-weight': 7, 'font-style': 1}");
    // Non-text values are dropped without printing anything.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(StyleFontsTest, WeightScaleMapsOntoQtWeights)
{
    // The scale is clamped at both ends: -3 and 2 both give Thin, while 15 and 400 both give
    // Black.
    const std::pair<int, QFont::Weight> table[] = {
        {-3, QFont::Thin}, {2, QFont::Thin}, {3, QFont::ExtraLight}, {4, QFont::Light}, {5, QFont::Normal},
        {6, QFont::Medium}, {8, QFont::DemiBold}, {9, QFont::Bold}, {10, QFont::ExtraBold}, {11, QFont::Black},
        {15, QFont::Black}, {400, QFont::Black},
    };
    for (const auto& [scale, weight] : table)
        EXPECT_EQ(StyleFonts::qtWeight(scale), weight) << scale;
}
