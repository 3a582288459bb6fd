// The columns of a document's most common tags, read from the UTF-8 bytes of its file the way
// the editor script reads them from its text (the rows of outline/rows.js, the tag grammar of
// format/line.js), so that a thread of their own can read them while the script reads the
// same text into rows. A first query naming those tags then finds its columns read.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tagcolumns {

// The lines with a value of a tag, and each one's value. As the script keeps a column, a
// line's value is an index in a list of values: value k lies at k - 2 in `values` (0 and 1
// stand for none there). Lines are numbered from 1.
struct Column {
    QString name;
    QStringList values; // each value once, in the order first met, escapes undone
    std::vector<std::uint32_t> rows; // in order
    std::vector<std::uint16_t> indexes; // beside each row, its value's index
};

struct Columns {
    // What the script's text must be for the columns to be its own: its count of lines and its
    // length in UTF-16 code units (both without a leading byte-order mark).
    qsizetype lineCount = 0;
    qsizetype textLength = 0;
    std::vector<Column> columns;
};

// A text to read: its size in bytes, and read(into, size, offset), which copies up to `size`
// bytes from `offset` on and answers how many (fewer only at the end; -1 when it fails).
struct Source {
    std::size_t size = 0;
    std::function<qsizetype(char* into, std::size_t size, std::size_t offset)> read;
};

// The tags a first query most likely names: those on at least one in 50 lines of a sample of
// 4,096 lines spread over the text, the most frequent first, `maxNames` at most. A tag with
// more than `maxValues` values (an id, a time) is left out, as its column would hold a string a
// line. The text must be UTF-8 (a leading byte-order mark is read off); it is read a piece at a
// time, so a file need not be held whole. A source that fails answers a line count of -1.
Columns readLikely(const Source& source, int maxNames = 6, int maxValues = 16384);
// The same from text in memory.
Columns readLikely(std::string_view utf8, int maxNames = 6, int maxValues = 16384);
// The columns of the tags named, read as readLikely reads its own.
Columns readNamed(std::string_view utf8, const QStringList& names, int maxValues = 16384);

} // namespace tagcolumns
