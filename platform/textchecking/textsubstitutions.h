// The substitutions the editor view makes while the user types. Each function is given the text
// before the caret (its line at least) and the text just typed, and answers a replacement or
// nothing. The range of an answer indexes `before + typed`: the view inserts the typed text as
// usual, then replaces that range with the string.
//
// Nothing is substituted inside a tag ("@search(\"x\")" keeps its straight quotes) or a link, or
// when more than one character was typed at once (a paste).
//
// - Smart quotes: a typed " or ' becomes an opening quote (“ ‘) at the line start, after a space
//   or after an opening bracket, quote or dash; otherwise a closing one (” ’), which is also the
//   apostrophe inside a word ("don’t"). A leading apostrophe ("'90s") reads as an opening quote.
// - Smart dashes: "--" becomes an em dash "—" when the next character is typed (so "---" stays,
//   and "-->" stays an arrow); a hyphen standing alone between spaces becomes an en dash "–" when
//   the space after it is typed, except at the line start, where "- " marks a task.
// - Text replacement: a table key typed as a whole word (at the line start or after a space)
//   becomes its replacement when a space, a line break or one of . , ; : ! ? is typed after it.
#pragma once

#include "platform/textchecking/textcheckrange.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <utility>

class TextCheckingSwitches;

struct TextSubstitution {
    TextCheckRange range;
    QString replacement;
    friend bool operator==(const TextSubstitution&, const TextSubstitution&) = default;
};

// (typed text, replacement) pairs; when several keys end the text, the longest wins.
using ReplacementTable = QList<std::pair<QString, QString>>;

namespace TextSubstitutions {

std::optional<TextSubstitution> smartQuote(QStringView before, QStringView typed);
std::optional<TextSubstitution> smartDash(QStringView before, QStringView typed);
std::optional<TextSubstitution> textReplacement(QStringView before, QStringView typed, const ReplacementTable& table);

// The first of the three above whose switch is on: quotes, dashes, then text replacement.
std::optional<TextSubstitution> substitute(QStringView before, QStringView typed, const TextCheckingSwitches& switches,
                                           const ReplacementTable& table);

// A small table for when the user has none: "(c)" → "©", "(r)" → "®", "(tm)" → "™".
const ReplacementTable& defaultReplacements();

} // namespace TextSubstitutions
