// What text checking leaves alone in a line of text: "@name" and "@name(value)" tags (a tag
// starts at the line start or after a space; "\)" inside a value does not end it) and links
// ("scheme://…", "www.…", "mailto:…", mail addresses, each up to the next space).
#pragma once

#include "platform/textchecking/textcheckrange.h"

#include <QList>
#include <QStringView>

namespace TextScan {

bool isSpace(QChar c);
bool isLineBreak(QChar c);

// The start of the line that holds `index` (just after the line break before it, or 0) and
// the end of the line that holds `index` (its line break, or the text's end).
qsizetype lineStart(QStringView text, qsizetype index);
qsizetype lineEnd(QStringView text, qsizetype index);

// The tags and links of one line, in order; the ranges are indices into `line`.
QList<TextCheckRange> tagsAndLinks(QStringView line);

// Whether the end of `text` (the text before the caret) lies inside a tag, counting a value
// whose ")" is still to be typed, or inside a link.
bool endsInsideTagOrLink(QStringView text);

} // namespace TextScan
