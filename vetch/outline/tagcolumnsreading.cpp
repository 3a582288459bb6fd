/*
 * Reads a large file's tag columns on a thread of its own while the script reads the same file
 * into rows, then lends those columns to the script one tag at a time. start duplicates the
 * QFile's descriptor and launches readFile through std::async. The future's result is taken once,
 * by columns(), the first time the script asks for a tag. handTo registers a native function that
 * the script's ItemPath.useTagColumns calls by tag name. Each answered column is removed from the
 * shared result, so the same tag asked for again answers null.
 */
#include "vetch/outline/tagcolumnsreading.h"

#include "vetch/outline/outline.h"
#include "vetch/vetchscriptcontext.h"

#include <QFile>

#include <jsc/jsc.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The columns of the file open as `fd` (closed here), read a piece at a time into memory of
// their own: a mapping of the file would fault its pages in one by one, and hold them.
tagcolumns::Columns readFile(int fd)
{
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        close(fd);
        return {-1, -1, {}}; // fits no rows
    }
    // The size is clamped at zero before the unsigned cast, so a negative st_size cannot become a
    // huge length.
    const tagcolumns::Source file{std::size_t(std::max<off_t>(status.st_size, 0)), [fd](char* into, std::size_t size, std::size_t offset) {
                                      std::size_t got = 0;
                                      while (got < size) {
                                          // pread leaves the descriptor's offset alone, and the
                                          // duplicate shares that offset with the QFile, so the
                                          // script's own reads are not moved. A short read loops
                                          // from offset + got, and EINTR retries. End of file (0)
                                          // or an error (-1) returns what was gathered, or else
                                          // that 0 or -1. Example: 65536 bytes asked with 10240
                                          // left returns 10240.
                                          const ssize_t n = pread(fd, into + got, size - got, off_t(offset + got));
                                          if (n < 0 && errno == EINTR)
                                              continue;
                                          if (n <= 0)
                                              return got > 0 ? qsizetype(got) : qsizetype(n);
                                          got += std::size_t(n);
                                      }
                                      return qsizetype(got);
                                  }};
    tagcolumns::Columns columns = tagcolumns::readLikely(file);
    // Closed only after readLikely returns, because the reader lambda calls pread on this
    // descriptor.
    close(fd);
    return columns;
}

// A column's indexes as the script keeps them, row by row: a byte each while the values allow.
ScriptValue indexesArray(VetchScriptContext& context, const tagcolumns::Column& column, qsizetype lineCount)
{
    // Keeps the script's values array, two leading nulls plus the values, at 256 entries or fewer
    // for byte indexes. With 254 values the largest entry is 255 and still fits a byte; with 255
    // values the array switches to 16 bits.
    const bool bytes = column.values.size() + 2 <= 256;
    // One slot per line, 0 through lineCount. Rows missing from column.rows keep the zero that a
    // new typed array starts with.
    JSCValue* array = jsc_value_new_typed_array(context.jsContext(), bytes ? JSC_TYPED_ARRAY_UINT8 : JSC_TYPED_ARRAY_UINT16,
                                                std::size_t(lineCount) + 1);
    // Adopted at once, so the array's reference is released whichever way this function returns.
    ScriptValue value = ScriptValue::adopt(array);
    void* data = jsc_value_typed_array_get_data(array, nullptr);
    for (std::size_t k = 0; k < column.rows.size(); ++k) {
        if (bytes)
            static_cast<std::uint8_t*>(data)[column.rows[k]] = std::uint8_t(column.indexes[k]);
        else
            static_cast<std::uint16_t*>(data)[column.rows[k]] = column.indexes[k];
    }
    return value;
}

} // namespace

// Only a QFile that is open, positioned at 0 and at least minimumSize (1 MiB) long qualifies. A
// 512 KB file, or a buffer that is not a QFile, gives nullptr and the script reads the columns
// itself.
std::shared_ptr<TagColumnsReading> TagColumnsReading::start(QIODevice& device)
{
    auto* file = qobject_cast<QFile*>(&device);
    if (!file || file->handle() < 0 || file->pos() != 0 || file->size() < minimumSize)
        return nullptr;
    // The thread closes its own descriptor when done, which leaves the QFile's open. CLOEXEC keeps
    // the copy out of child processes.
    const int fd = fcntl(file->handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    try {
        // The constructor is private, so the pointer is made with new. std::async with
        // launch::async throws std::system_error when no thread can be started.
        return std::shared_ptr<TagColumnsReading>(new TagColumnsReading(fd));
    } catch (const std::system_error&) { // no thread to be had: the script reads the columns
        close(fd);
        return nullptr;
    }
}

TagColumnsReading::TagColumnsReading(int fileDescriptor)
    : m_reading(std::async(std::launch::async, readFile, fileDescriptor))
{
}

TagColumnsReading::~TagColumnsReading()
{
    // valid() is false once columns() has taken the result. Otherwise this blocks until readFile
    // finishes and its descriptor is closed.
    if (m_reading.valid())
        m_reading.wait();
}

tagcolumns::Columns& TagColumnsReading::columns()
{
    // A future's get may be called only once, so the result is moved into m_columns. Later calls
    // reuse it and do not wait.
    if (!m_columns)
        m_columns = m_reading.get();
    return *m_columns;
}

void TagColumnsReading::handTo(VetchScriptContext& context, const Outline& outline)
{
    const ScriptValue itemPath = context.jsExport(QStringLiteral("ItemPath"));
    // Without that script member nothing is handed over, and the columns are dropped with this
    // object.
    if (!itemPath.property(QStringLiteral("useTagColumns")).isFunction())
        return;
    // source(name): [indexes, values, lineCount, textLength], or null for a tag not read. Each
    // column crosses once: the rows keep it.
    const ScriptValue source = context.function(
        QStringLiteral("tagColumns"), [self = shared_from_this(), host = &context](const QList<ScriptValue>& args) {
            tagcolumns::Columns& read = self->columns();
            const QString name = args.value(0).toString();
            const auto found = std::find_if(read.columns.begin(), read.columns.end(),
                                            [&](const tagcolumns::Column& column) { return column.name == name; });
            if (found == read.columns.end())
                return host->null();
            // The two leading nulls shift the values array, which the byte-or-short choice in
            // indexesArray allows for.
            QList<ScriptValue> values{host->null(), host->null()};
            values.reserve(found->values.size() + 2);
            for (const QString& value : std::as_const(found->values))
                values.append(host->string(value));
            const ScriptValue answer = host->array({indexesArray(*host, *found, read.lineCount), host->array(values),
                                                    host->number(double(read.lineCount)), host->number(double(read.textLength))});
            // Erased only after the answer is built from found.
            read.columns.erase(found);
            return answer;
        });
    // A script exception from useTagColumns is reported, not thrown.
    const ScriptResult done = itemPath.tryInvoke(QStringLiteral("useTagColumns"), {outline.jsOutline(), source});
    if (!done.ok())
        context.reportError(*done.error);
}
