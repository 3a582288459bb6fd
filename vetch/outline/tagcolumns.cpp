#include "vetch/outline/tagcolumns.h"

#include "vetch/utf8text.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <future>
#include <system_error>
#include <thread>

namespace tagcolumns {

namespace {

constexpr int likelySample = 4096;
// How much of the text is read at a time, and how much around each line of the sample.
constexpr std::size_t pieceSize = 1 << 20;
constexpr std::size_t sampleWindow = 1 << 11;
// A text is read in stretches of this size, side by side, this many at most.
constexpr std::size_t stretchSize = 4 << 20;
constexpr std::size_t maxStretches = 4;
constexpr char16_t dot = u'.';
constexpr char16_t open = u'(';
constexpr char16_t close = u')';
constexpr char16_t backslash = u'\\';

bool isSpaceCode(char16_t c)
{
    if (c == 32 || c == 9)
        return true;
    if (c < 160)
        return false;
    return c == 160 || c == 5760 || (c >= 8192 && c <= 8202) || c == 8232 || c == 8233 || c == 8239 || c == 8287
        || c == 12288 || c == 65279;
}

bool isNameCode(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    if (c == u'_' || c == u'-' || c == dot)
        return true;
    return c > 127 && !isSpaceCode(c);
}

struct Tag {
    int start;
    int nameEnd;
    int valueStart; // -1: no value
    int valueEnd;
};

// The code point of the UTF-8 sequence at text[i] (the sequence's length in *length), as far
// as `to`. The script reads code units: every unit of a character above U+007F is one a name
// may hold unless it is a space, and no unit of a character above U+FFFF is a space, so the
// tests below answer for a code point what they answer for each of its units.
char32_t codeAt(const unsigned char* text, int i, int to, int* length)
{
    const unsigned char lead = text[i];
    int n = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    n = std::min(n, to - i);
    char32_t code = n == 1 ? lead : lead & (0x7f >> n);
    for (int k = 1; k < n; ++k)
        code = (code << 6) | (text[i + k] & 0x3f);
    *length = n;
    return code;
}

// The code point that ends just before text[i] (none before `from`).
char32_t codeBefore(const unsigned char* text, int i, int from)
{
    int start = i - 1;
    while (start > from && start > i - 4 && (text[start] & 0xc0) == 0x80)
        --start;
    int length = 0;
    return codeAt(text, start, i, &length);
}

bool isSpace(char32_t c) { return c < 0x10000 && isSpaceCode(char16_t(c)); }
bool isName(char32_t c) { return c >= 0x10000 || isNameCode(char16_t(c)); }

// The tags of one line, found as the script's scanLine finds them, over the line's UTF-8
// bytes (from after its indentation to before its line break); offsets are the line's own.
class LineScan {
public:
    LineScan(std::string_view line, std::vector<Tag>& tags)
        : m_text(reinterpret_cast<const unsigned char*>(line.data())), m_length(int(line.size())), m_tags(tags)
    {
    }

    void scanLine()
    {
        const int to = m_length;
        const bool isTask = to >= 2 && m_text[0] == '-' && m_text[1] == ' ';
        m_tags.clear();
        int unterminated = to;
        int atSign = indexOf('@', isTask ? 2 : 0);
        while (atSign != -1) {
            int next = atSign + 1;
            if (atSign == 0 || isSpace(codeBefore(m_text, atSign, 0))) {
                const int end = scanTag(atSign, unterminated);
                if (end != -1) {
                    next = end;
                    if (m_tags.back().valueStart == -1 && end < to && m_text[end] == '(')
                        unterminated = std::min(unterminated, end + 1);
                }
            }
            atSign = next < to ? indexOf('@', next) : -1;
        }
    }

    std::string_view slice(int from, int to) const
    {
        return {reinterpret_cast<const char*>(m_text) + from, std::size_t(to - from)};
    }

private:
    int indexOf(unsigned char c, int from) const
    {
        const void* found = std::memchr(m_text + from, c, std::size_t(m_length - from));
        return found ? int(static_cast<const unsigned char*>(found) - m_text) : -1;
    }

    // The tag starting with the "@" at `atSign`, pushed; its end, or -1 when none starts there.
    // No value that starts at or after `unterminated` has its ")".
    int scanTag(int atSign, int unterminated)
    {
        const int to = m_length;
        int i = atSign + 1;
        while (i < to) {
            int length = 1;
            if (!isName(codeAt(m_text, i, to, &length)))
                break;
            i += length;
        }
        int nameEnd = i;
        while (nameEnd > atSign + 1 && m_text[nameEnd - 1] == '.')
            --nameEnd;
        if (nameEnd == atSign + 1)
            return -1;
        if (nameEnd == i && i < to && m_text[i] == '(') {
            const int valueEnd = i + 1 >= unterminated ? -1 : findValueEnd(i + 1);
            if (valueEnd != -1) {
                m_tags.push_back({atSign, nameEnd, i + 1, valueEnd});
                return valueEnd + 1;
            }
        }
        m_tags.push_back({atSign, nameEnd, -1, -1});
        return nameEnd;
    }

    int findValueEnd(int from) const
    {
        for (int i = from; i < m_length; ++i) {
            const unsigned char c = m_text[i];
            if (c == ')')
                return i;
            if (c == '\\' && i + 1 < m_length && (m_text[i + 1] == ')' || m_text[i + 1] == '\\'))
                ++i;
        }
        return -1;
    }

    const unsigned char* m_text;
    int m_length;
    std::vector<Tag>& m_tags;
};

// A value as written in a tag, escapes undone ("\)" and "\\").
QString unescaped(std::string_view written)
{
    QString value = QString::fromUtf8(written.data(), qsizetype(written.size()));
    if (!value.contains(backslash))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == backslash && i + 1 < value.size() && (value.at(i + 1) == backslash || value.at(i + 1) == close))
            out.append(value.at(++i));
        else
            out.append(c);
    }
    return out;
}

// A line's text as the script's rows hold it: after its indentation, before its line break
// (and a "\r" before that). `line` runs to just after its "\n", or to where it is cut.
std::string_view contentOf(std::string_view line)
{
    std::size_t end = line.size();
    if (end > 0 && line[end - 1] == '\n') {
        --end;
        if (end > 0 && line[end - 1] == '\r')
            --end;
    }
    std::size_t start = 0;
    while (start < end && line[start] == '\t')
        ++start;
    return line.substr(start, end - start);
}

// The line around `offset` in `window`, the text read from `windowStart` on (a line longer than
// the window is cut to it), as contentOf gives it.
std::string_view lineIn(std::string_view window, std::size_t windowStart, std::size_t offset)
{
    const std::size_t at = offset - windowStart;
    const std::size_t newlineBefore = at == 0 ? std::string_view::npos : window.rfind('\n', at - 1);
    const std::size_t start = newlineBefore == std::string_view::npos ? 0 : newlineBefore + 1;
    const std::size_t newline = window.find('\n', at);
    const std::size_t end = newline == std::string_view::npos ? window.size() : newline + 1;
    return contentOf(window.substr(start, end - start));
}

// The tags on at least one in 50 lines of a sample of lines spread evenly over the text (the
// lines at evenly spaced bytes), the most frequent first, `maxNames` at most.
std::vector<QByteArray> likelyNames(const Source& source, std::size_t from, int maxNames)
{
    QHash<QByteArray, int> place; // name → its place in `counts`
    std::vector<std::pair<QByteArray, int>> counts; // in the order first met
    int sampled = 0;
    std::vector<Tag> tags;
    std::string window;
    const std::size_t size = source.size - from;
    std::size_t lastStart = std::string_view::npos;
    for (int k = 0; k < likelySample && size > 0; ++k) {
        const std::size_t offset = from + std::size_t(double(k) / likelySample * double(size));
        // The window starts where the line may start, at the text's start at the earliest.
        const std::size_t windowStart = std::max(from, offset >= sampleWindow / 2 ? offset - sampleWindow / 2 : 0);
        window.resize(std::min(sampleWindow, source.size - windowStart));
        window.resize(std::size_t(std::max<qsizetype>(0, source.read(window.data(), window.size(), windowStart))));
        if (offset - windowStart >= window.size())
            continue;
        const std::string_view line = lineIn(window, windowStart, offset);
        const std::size_t lineStart = windowStart + std::size_t(line.data() - window.data());
        if (lineStart == lastStart)
            continue; // a line sampled already
        lastStart = lineStart;
        ++sampled;
        LineScan scan(line, tags);
        scan.scanLine();
        for (int t = int(tags.size()) - 1; t >= 0; --t) {
            const std::string_view name = scan.slice(tags[t].start + 1, tags[t].nameEnd);
            const QByteArray key = QByteArray::fromRawData(name.data(), qsizetype(name.size()));
            auto it = place.constFind(key);
            if (it == place.cend()) {
                it = place.insert(QByteArray(name.data(), qsizetype(name.size())), int(counts.size()));
                counts.emplace_back(it.key(), 0);
            }
            ++counts[std::size_t(*it)].second;
        }
    }
    std::vector<std::pair<QByteArray, int>> frequent;
    for (const auto& entry : counts)
        if (qint64(entry.second) * 50 >= sampled)
            frequent.push_back(entry);
    std::stable_sort(frequent.begin(), frequent.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<QByteArray> names;
    for (const auto& entry : frequent) {
        if (int(names.size()) == maxNames)
            break;
        names.push_back(entry.first);
    }
    return names;
}

// A column as one stretch of the text holds it: the lines with a value (numbered from the
// stretch's first) and each one's value, a value kept once however many lines hold it.
struct ColumnRead {
    QStringList values; // in the order first met
    std::vector<std::uint32_t> rows;
    std::vector<std::uint16_t> indexes; // a row's value's place in `values`
    QHash<QByteArray, std::uint16_t> byWritten; // a value as written → its place
    QHash<QString, std::uint16_t> byValue; // a value, escapes undone → its place
    bool tooMany = false;

    void add(std::uint32_t row, std::string_view written, int maxValues)
    {
        const QByteArray key = QByteArray::fromRawData(written.data(), qsizetype(written.size()));
        auto known = byWritten.constFind(key);
        if (known == byWritten.cend()) {
            const QString value = unescaped(written);
            auto it = byValue.constFind(value);
            if (it == byValue.cend()) {
                if (values.size() >= maxValues) {
                    tooMany = true;
                    return;
                }
                it = byValue.insert(value, std::uint16_t(values.size()));
                values.append(value);
            }
            known = byWritten.insert(QByteArray(written.data(), qsizetype(written.size())), *it);
        }
        rows.push_back(row);
        indexes.push_back(*known);
    }
};

// What one stretch of the text holds: its lines, its length in UTF-16 code units, and the
// columns of the names read.
struct StretchRead {
    qsizetype rows = 0;
    qsizetype textLength = 0;
    bool failed = false;
    std::vector<ColumnRead> columns;
};

// The lines of text[from, to) (`to` just after a line break, or the text's end), a piece at a
// time: of each tag named, the first on a line tells the line's value.
StretchRead readStretch(const Source& source, std::size_t from, std::size_t to, const std::vector<QByteArray>& names,
                        int maxValues)
{
    StretchRead read;
    read.columns.resize(names.size());
    std::vector<Tag> tags;
    std::vector<bool> seen(names.size());
    const auto readLine = [&](std::string_view line) {
        const auto row = std::uint32_t(++read.rows);
        if (names.empty())
            return;
        LineScan scan(contentOf(line), tags);
        scan.scanLine();
        std::fill(seen.begin(), seen.end(), false);
        for (const Tag& tag : tags) {
            const std::string_view name = scan.slice(tag.start + 1, tag.nameEnd);
            for (std::size_t k = 0; k < names.size(); ++k) {
                ColumnRead& column = read.columns[k];
                if (seen[k] || column.tooMany || std::string_view(names[k].constData(), std::size_t(names[k].size())) != name)
                    continue;
                seen[k] = true;
                column.add(row, tag.valueStart < 0 ? std::string_view() : scan.slice(tag.valueStart, tag.valueEnd), maxValues);
            }
        }
    };
    std::string piece; // the lines read, after what was left of the last one of the piece before
    std::size_t kept = 0;
    for (std::size_t offset = from; offset < to;) {
        piece.resize(kept + std::min(pieceSize, to - offset));
        const qsizetype got = source.read(piece.data() + kept, piece.size() - kept, offset);
        if (got <= 0) {
            read.failed = true;
            return read;
        }
        piece.resize(kept + std::size_t(got));
        offset += std::size_t(got);
        const std::string_view lines(piece);
        const std::size_t lastNewline = lines.rfind('\n');
        const std::size_t whole = offset >= to ? lines.size() : lastNewline == std::string_view::npos ? 0 : lastNewline + 1;
        for (std::size_t start = 0; start < whole;) {
            const std::size_t newline = lines.find('\n', start);
            const std::size_t next = newline == std::string_view::npos || newline >= whole ? whole : newline + 1;
            readLine(lines.substr(start, next - start));
            start = next;
        }
        read.textLength += utf16Length(QByteArrayView(lines.data(), qsizetype(whole)));
        piece.erase(0, whole);
        kept = piece.size();
    }
    return read;
}

// Where to cut text[from, size) into about `count` stretches: just after a line break.
std::vector<std::size_t> stretchEnds(const Source& source, std::size_t from, std::size_t count)
{
    std::vector<std::size_t> ends;
    std::string window(sampleWindow, '\0');
    for (std::size_t k = 1; k < count; ++k) {
        std::size_t at = from + (source.size - from) / count * k;
        if (!ends.empty() && at <= ends.back())
            continue;
        for (;;) { // on to the next line break
            const qsizetype got = source.read(window.data(), window.size(), at);
            if (got <= 0) {
                at = source.size;
                break;
            }
            const std::size_t newline = std::string_view(window.data(), std::size_t(got)).find('\n');
            if (newline != std::string_view::npos) {
                at += newline + 1;
                break;
            }
            at += std::size_t(got);
        }
        if (at < source.size)
            ends.push_back(at);
    }
    ends.push_back(source.size);
    return ends;
}

// Where the script's text starts: after a leading byte-order mark.
std::size_t textStart(const Source& source)
{
    char bom[3] = {};
    return source.size >= 3 && source.read(bom, 3, 0) == 3 && std::string_view(bom, 3) == "\xef\xbb\xbf" ? 3 : 0;
}

Source inMemory(std::string_view utf8)
{
    return {utf8.size(), [utf8](char* into, std::size_t size, std::size_t offset) {
                const std::size_t count = std::min(size, utf8.size() - std::min(offset, utf8.size()));
                std::memcpy(into, utf8.data() + offset, count);
                return qsizetype(count);
            }};
}

Columns readColumns(const Source& source, std::size_t from, const std::vector<QByteArray>& names, int maxValues)
{
    // A large text is read in stretches, side by side, a thread each.
    const std::vector<std::size_t> ends = stretchEnds(source, from, std::clamp<std::size_t>((source.size - from) / stretchSize, 1, maxStretches));
    // A thread a stretch, leaving one processor to the thread that reads the text into rows
    // meanwhile; the stretches past them are read here, after the first.
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::max<std::size_t>(1, processors - 1);
    std::vector<std::future<StretchRead>> others;
    for (std::size_t k = 1; k < ends.size(); ++k) {
        const auto read = [&](std::launch policy) {
            return std::async(policy, readStretch, std::cref(source), ends[k - 1], ends[k], std::cref(names), maxValues);
        };
        try {
            others.push_back(read(k < threads ? std::launch::async : std::launch::deferred));
        } catch (const std::system_error&) { // no thread to be had
            others.push_back(read(std::launch::deferred));
        }
    }
    std::vector<StretchRead> stretches;
    stretches.push_back(readStretch(source, from, ends[0], names, maxValues));
    for (std::future<StretchRead>& other : others)
        stretches.push_back(other.get());

    // The stretches joined: their lines numbered on, their values kept once.
    Columns columns;
    for (const StretchRead& stretch : stretches) {
        if (stretch.failed)
            return Columns{-1, -1, {}}; // fits no text
        columns.lineCount += stretch.rows;
        columns.textLength += stretch.textLength;
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
        Column column{QString::fromUtf8(names[k]), {}, {}, {}};
        QHash<QString, std::uint16_t> places;
        bool tooMany = false;
        qsizetype rowsBefore = 0;
        for (const StretchRead& stretch : stretches) {
            const ColumnRead& read = stretch.columns[k];
            tooMany = tooMany || read.tooMany;
            std::vector<std::uint16_t> place(std::size_t(read.values.size()));
            for (qsizetype v = 0; v < read.values.size() && !tooMany; ++v) {
                auto it = places.constFind(read.values[v]);
                if (it == places.cend()) {
                    tooMany = column.values.size() >= maxValues;
                    it = places.insert(read.values[v], std::uint16_t(column.values.size() + 2));
                    column.values.append(read.values[v]);
                }
                place[std::size_t(v)] = *it;
            }
            if (tooMany)
                break;
            for (std::size_t r = 0; r < read.rows.size(); ++r) {
                column.rows.push_back(std::uint32_t(rowsBefore + read.rows[r]));
                column.indexes.push_back(place[read.indexes[r]]);
            }
            rowsBefore += stretch.rows;
        }
        if (!tooMany)
            columns.columns.push_back(std::move(column));
    }
    return columns;
}

} // namespace

Columns readLikely(const Source& source, int maxNames, int maxValues)
{
    const std::size_t from = textStart(source);
    return readColumns(source, from, likelyNames(source, from, maxNames), maxValues);
}

Columns readLikely(std::string_view utf8, int maxNames, int maxValues)
{
    return readLikely(inMemory(utf8), maxNames, maxValues);
}

Columns readNamed(std::string_view utf8, const QStringList& names, int maxValues)
{
    std::vector<QByteArray> named;
    for (const QString& name : names)
        named.push_back(name.toUtf8());
    const Source source = inMemory(utf8);
    return readColumns(source, textStart(source), named, maxValues);
}

} // namespace tagcolumns
