// A large file's most common tags read into columns on a thread of their own while the script
// reads the same file into rows (vetch/outline/tagcolumns.h), then handed to those rows: a
// first query naming the tags finds them read, without the script reading them on the thread
// a person waits on.
#pragma once

#include "vetch/outline/tagcolumns.h"

#include <QtGlobal>

#include <future>
#include <memory>
#include <optional>

class QIODevice;
class Outline;
class VetchScriptContext;

class TagColumnsReading : public std::enable_shared_from_this<TagColumnsReading> {
public:
    // Files this large or larger are read so (about 12k lines): below it the script reads a
    // column in a few milliseconds.
    static constexpr qint64 minimumSize = 1 << 20;

    // Starts reading the file `device` reads, when it is a file of minimumSize bytes or more,
    // open at its start; none otherwise. The threads read the file the device has open (not one
    // put in its place meanwhile); rows whose text came out otherwise (a file changed in place
    // while both read it) find another count of lines or length, and do without the columns.
    static std::shared_ptr<TagColumnsReading> start(QIODevice& device);
    ~TagColumnsReading(); // waits for the thread

    // Hands the columns to the rows `outline` holds now, which must have been read from the
    // same file. The script asks for a column the first time a query names its tag, and waits
    // for the thread then; rows of another text (another count of lines, another length)
    // ignore them.
    void handTo(VetchScriptContext& context, const Outline& outline);

private:
    explicit TagColumnsReading(int fileDescriptor);
    tagcolumns::Columns& columns(); // waits for the thread

    std::future<tagcolumns::Columns> m_reading;
    std::optional<tagcolumns::Columns> m_columns;
};
