// A range of UTF-16 code units (QString indices) that text checking answers: a misspelt word,
// or the text a substitution replaces.
#pragma once

#include <QtGlobal>

struct TextCheckRange {
    qsizetype location = 0;
    qsizetype length = 0;

    constexpr qsizetype end() const { return location + length; }
    constexpr bool intersects(TextCheckRange other) const
    {
        return other.location < end() && location < other.end();
    }
    friend constexpr bool operator==(TextCheckRange, TextCheckRange) = default;
};
