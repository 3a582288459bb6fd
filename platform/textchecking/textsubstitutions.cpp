/*
 * Decides, one keystroke at a time, whether the text before the caret should be rewritten as a
 * typographic quote, a dash or a table replacement. Each helper gets the text before the caret and
 * the text just typed. Each first asks mayReplace, which turns away multi-character input and
 * positions that TextScan finds inside a tag or link. substitute tries the helpers in a fixed
 * order, and the first answer wins. Every returned range indexes `before + typed`, so a range
 * starting at before.size() covers the typed character itself.
 */
#include "platform/textchecking/textsubstitutions.h"

#include "platform/textchecking/textcheckingswitches.h"
#include "platform/textchecking/textscan.h"

namespace TextSubstitutions {

namespace {

constexpr char16_t EmDash = 0x2014;
constexpr char16_t EnDash = 0x2013;

bool isSpaceOrBreak(QChar c)
{
    return TextScan::isSpace(c) || TextScan::isLineBreak(c);
}

// After these a quote opens.
bool opensQuote(QChar c)
{
    // Besides spaces and line breaks, the opening punctuation list covers brackets, opening
    // quotes, both dashes, a hyphen and a slash. Example: before "x(" and typed '"' gives the
    // opening form.
    return isSpaceOrBreak(c) || QStringView(u"([{<\u201c\u2018\u2014\u2013-/").contains(c);
}

// Whether a substitution may be made here at all.
bool mayReplace(QStringView before, QStringView typed)
{
    // Requiring exactly one typed character also makes typed[0] valid in every caller.
    return typed.size() == 1 && !TextScan::endsInsideTagOrLink(before);
}

bool endsReplacementKey(QChar c)
{
    return isSpaceOrBreak(c) || QStringView(u".,;:!?").contains(c);
}

} // namespace

std::optional<TextSubstitution> smartQuote(QStringView before, QStringView typed)
{
    if (!mayReplace(before, typed) || (typed[0] != u'"' && typed[0] != u'\''))
        return std::nullopt;
    // Example: before "don", typed "'": 'n' does not open a quote, so the closing single form
    // replaces the range {3, 1}, which is the typed apostrophe.
    const bool opening = before.isEmpty() || opensQuote(before.back());
    const bool isDouble = typed[0] == u'"';
    const char16_t quote = isDouble ? (opening ? 0x201c : 0x201d) : (opening ? 0x2018 : 0x2019);
    return TextSubstitution{{before.size(), 1}, QString(QChar(quote))};
}

std::optional<TextSubstitution> smartDash(QStringView before, QStringView typed)
{
    if (!mayReplace(before, typed))
        return std::nullopt;
    const QChar next = typed[0];
    // Example: before "a--", typed "x": n = 3 and before[0] is 'a', so the range {1, 2} becomes an
    // em dash. Before "---" fails the before[n - 3] test and stays.
    const qsizetype n = before.size();
    // "--" followed by anything but another hyphen or an arrow head.
    if (next != u'-' && next != u'>' && n >= 2 && before[n - 1] == u'-' && before[n - 2] == u'-'
        && (n == 2 || before[n - 3] != u'-'))
        return TextSubstitution{{n - 2, 2}, QString(QChar(EmDash))};
    // " - " with something other than indentation before the hyphen on its line.
    if (TextScan::isSpace(next) && n >= 2 && before[n - 1] == u'-' && TextScan::isSpace(before[n - 2])) {
        const qsizetype line = TextScan::lineStart(before, n);
        // The slice runs from the line start up to, but not including, the hyphen. For "  - " it
        // is "  ", which is only indentation, so it reads as a task marker. For "a - " it is "a ",
        // so the hyphen at {n - 1, 1} becomes an en dash and the typed space stays.
        const QStringView ahead = before.sliced(line, n - 1 - line);
        const bool onlyIndentation = std::all_of(ahead.begin(), ahead.end(), [](QChar c) { return TextScan::isSpace(c); });
        if (!onlyIndentation)
            return TextSubstitution{{n - 1, 1}, QString(QChar(EnDash))};
    }
    return std::nullopt;
}

std::optional<TextSubstitution> textReplacement(QStringView before, QStringView typed, const ReplacementTable& table)
{
    // The typed terminator is only a trigger: keys are matched against `before` alone, so the
    // terminator survives the replacement.
    if (!mayReplace(before, typed) || !endsReplacementKey(typed[0]))
        return std::nullopt;
    const std::pair<QString, QString>* best = nullptr;
    for (const auto& entry : table) {
        const QString& key = entry.first;
        // Keys no longer than the current best are skipped, so the longest key wins, and among
        // equal lengths the first in table order wins.
        if (key.isEmpty() || !before.endsWith(key) || (best && best->first.size() >= key.size()))
            continue;
        const qsizetype start = before.size() - key.size();
        // Whole-word test. Example: before "a (c)" and typed " ": start = 2 and before[1] is a
        // space, so {2, 3} becomes the replacement. "x(c)" is refused because 'x' precedes the
        // key.
        if (start == 0 || isSpaceOrBreak(before[start - 1]))
            best = &entry;
    }
    if (!best)
        return std::nullopt;
    return TextSubstitution{{before.size() - best->first.size(), best->first.size()}, best->second};
}

std::optional<TextSubstitution> substitute(QStringView before, QStringView typed, const TextCheckingSwitches& switches,
                                           const ReplacementTable& table)
{
    // Order matters when one keystroke qualifies twice. A space after " -" and after a key is
    // claimed by the dash before text replacement is tried.
    if (switches.value(TextCheckingSwitch::SmartQuotes))
        if (auto quote = smartQuote(before, typed))
            return quote;
    if (switches.value(TextCheckingSwitch::SmartDashes))
        if (auto dash = smartDash(before, typed))
            return dash;
    if (switches.value(TextCheckingSwitch::TextReplacement))
        return textReplacement(before, typed, table);
    return std::nullopt;
}

const ReplacementTable& defaultReplacements()
{
    // Function-local static: built once on the first call, then the same table is handed out by
    // reference.
    static const ReplacementTable table{
        {QStringLiteral("(c)"), QStringLiteral("\u00a9")},
        {QStringLiteral("(r)"), QStringLiteral("\u00ae")},
        {QStringLiteral("(tm)"), QStringLiteral("\u2122")},
    };
    return table;
}

} // namespace TextSubstitutions
