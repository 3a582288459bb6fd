// Words and composed characters of a range, found paragraph by paragraph: units keep their
// places in the whole text, a range may start inside a unit, and stop ends the walk.
#include "outlineeditor/textstorageperformance.h"

#include <gtest/gtest.h>

namespace {

TEST(TextStoragePerformance, WordsAndCharactersOfARangeKeepTheirPlacesAcrossParagraphs)
{
    const AttributedString text(QStringLiteral("one two\nthree  four\n"));
    const struct {
        const char* name;
        int options;
        TextRange range;
        std::string units; // "text loc+len enclosingLoc+len; ..."
        int stopAfter = -1;
    } cases[] = {
        {"all words", Performance::ByWords, TextRange(0, 20), "one 0+3 0+4; two 4+3 4+3; three 8+5 8+7; four 15+4 15+4"},
        {"a range starting inside a word", Performance::ByWords, TextRange(5, 5), "two 4+3 4+3; three 8+5 8+7"},
        {"stop in the second paragraph", Performance::ByWords, TextRange(0, 20), "one 0+3 0+4; two 4+3 4+3; three 8+5 8+7", 2},
        {"characters across a line break", Performance::ByComposedCharacterSequences, TextRange(6, 3),
         "o 6+1 6+1; \n 7+1 7+1; t 8+1 8+1"},
        {"no text wanted", Performance::ByWords | Performance::SubstringNotRequired, TextRange(14, 6), " 15+4 15+4"},
    };
    for (const auto& c : cases) {
        std::string units;
        int seen = 0;
        Performance::enumerateSubstrings(text, c.range, c.options, [&](const QString& s, TextRange unit, TextRange enclosing, bool& stop) {
            units += (units.empty() ? "" : "; ") + s.toStdString() + " " + std::to_string(unit.location) + "+"
                + std::to_string(unit.length) + " " + std::to_string(enclosing.location) + "+" + std::to_string(enclosing.length);
            stop = seen++ == c.stopAfter;
        });
        EXPECT_EQ(units, c.units) << c.name;
    }
}

} // namespace
