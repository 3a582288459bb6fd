// The atomic save and extended attributes, on real files in a temporary folder.
#include "fakes.h"

#include "platform/documents/atomicsave.h"
#include "platform/documents/extendedattributes.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

using namespace platform;

namespace {

// Each test gets a fresh QTemporaryDir, which deletes itself with the fixture. path joins a bare
// name into that folder.
class SaveFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(SaveFileTest, ReplacesTheFileKeepingItsPermissionsAndOtherAttributes)
{
    const QString file = path(QStringLiteral("a.txt"));
    // The old text is longer than "new", so any old bytes left past the new end would show in the
    // readAll check below.
    writeAll(file, "old text that is longer than the new");
    // Owner read/write plus group read is an unusual mode, so the check below can tell it apart
    // from a default one.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // An attribute the save knows nothing about, to show that all attributes are carried over and
    // not only known ones.
    ASSERT_TRUE(writeExtendedAttribute(file, QStringLiteral("user.other.tool"), "kept"));

    ASSERT_EQ(writeFileAtomically(file, "new"), std::nullopt);

    EXPECT_EQ(readAll(file), "new");
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(file.toStdString()).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(readExtendedAttribute(file, QStringLiteral("user.other.tool")), QByteArray("kept"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
}

TEST_F(SaveFileTest, SavesThroughASymbolicLinkChain)
{
    const QString target = path(QStringLiteral("real.txt"));
    const QString first = path(QStringLiteral("first.txt"));
    const QString second = path(QStringLiteral("second.txt"));
    writeAll(target, "old");
    ASSERT_TRUE(QFile::link(target, first));
    // second holds the relative target "first.txt", which is resolved against the folder. So the
    // save follows second → first → real.txt and must leave both links in place.
    ASSERT_TRUE(QFile::link(QStringLiteral("first.txt"), second)); // relative link to a link

    ASSERT_EQ(writeFileAtomically(second, "new"), std::nullopt);

    EXPECT_TRUE(QFileInfo(second).isSymLink());
    EXPECT_TRUE(QFileInfo(first).isSymLink());
    EXPECT_EQ(readAll(target), "new");
    EXPECT_EQ(resolvedSavePath(second), target);
}

TEST_F(SaveFileTest, WritesANewFileAndAFileDeletedMeanwhile)
{
    const QString file = path(QStringLiteral("gone.txt"));
    writeAll(file, "x");
    QFile::remove(file);
    ASSERT_EQ(writeFileAtomically(file, "again"), std::nullopt);
    EXPECT_EQ(readAll(file), "again");
    // The parent folder does not exist, so no temporary file can be made and an error is returned.
    EXPECT_NE(writeFileAtomically(path(QStringLiteral("no/such/folder.txt")), "x"), std::nullopt);
}

TEST_F(SaveFileTest, AWriterThatFailsPartWayLeavesTheOriginalAsItWas)
{
    const QString file = path(QStringLiteral("a.txt"));
    writeAll(file, "old");
    // In the writer form the callback writes into the device. A returned message aborts the save
    // after part of the data has been written.
    const std::optional<QString> error = writeFileAtomically(file, [](QIODevice& device) -> std::optional<QString> {
        device.write("the first piece, ");
        return QStringLiteral("the second piece failed");
    });
    ASSERT_NE(error, std::nullopt);
    // The reported error names the file and also carries the writer's own message.
    EXPECT_TRUE(error->contains(QStringLiteral("a.txt")) && error->contains(QStringLiteral("the second piece failed"))) << error->toStdString();
    EXPECT_EQ(readAll(file), "old");
    // The half-written temporary file is removed, so only the original is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
    // Pieces written one after another make the file.
    ASSERT_EQ(writeFileAtomically(file, [](QIODevice& device) -> std::optional<QString> {
                  device.write("new ");
                  device.write("text");
                  return std::nullopt;
              }),
              std::nullopt);
    EXPECT_EQ(readAll(file), "new text");
}

TEST_F(SaveFileTest, AttributesRoundTripIncludingEmptyAndMissing)
{
    const QString file = path(QStringLiteral("a.txt"));
    writeAll(file, "x");
    // A missing attribute gives nullopt, while one set to empty bytes gives an empty QByteArray.
    // The two stay distinct.
    EXPECT_EQ(readExtendedAttribute(file, QStringLiteral("user.none")), std::nullopt);
    ASSERT_TRUE(writeExtendedAttribute(file, QStringLiteral("user.empty"), QByteArray()));
    EXPECT_EQ(readExtendedAttribute(file, QStringLiteral("user.empty")), QByteArray());
    ASSERT_TRUE(writeExtendedAttribute(file, QStringLiteral("user.v"), "one"));
    // Rewriting with a longer value replaces it fully: "two!" and not "one" with a byte appended.
    ASSERT_TRUE(writeExtendedAttribute(file, QStringLiteral("user.v"), "two!"));
    EXPECT_EQ(readExtendedAttribute(file, QStringLiteral("user.v")), QByteArray("two!"));
    EXPECT_TRUE(extendedAttributeNames(file).contains(QStringLiteral("user.empty")));
}

// A value that another program rewrites between the size query and the read.
struct ChangingValue {
    // Call n sees values[n]. Calls past the end keep seeing the last value, because of the
    // std::min below.
    static inline QList<QByteArray> values; // the value each get call sees, in turn
    static inline int calls = 0;
    static ssize_t get(const char*, const char*, void* buffer, size_t size)
    {
        const QByteArray value = values.at(std::min<int>(calls++, values.size() - 1));
        // A null buffer is a size query, as with getxattr: it answers the current length.
        if (!buffer)
            return value.size();
        // A value larger than the caller's buffer fails with ERANGE, as getxattr does. This makes
        // the reader ask again.
        if (size_t(value.size()) > size) {
            errno = ERANGE;
            return -1;
        }
        std::memcpy(buffer, value.constData(), value.size());
        return value.size();
    }
};

TEST_F(SaveFileTest, ReadsAValueThatChangesSizeWhileRead)
{
    // Starts from the system calls and swaps only get. The nullptr at the end undoes the swap so
    // that later tests use the default calls.
    ExtendedAttributeCalls calls = systemExtendedAttributeCalls();
    calls.get = ChangingValue::get;
    setExtendedAttributeCalls(&calls);
    const struct {
        QList<QByteArray> values;
        QByteArray expected;
    } cases[] = {
        {{"abc", "abcdefghij", "abcdefghij", "abcdefghij"}, "abcdefghij"}, // grew: asked again
        {{"abc", "abcd", "abcd", "abcd"}, "abcd"},                         // grew by exactly one byte
        {{"abcdefghij", "ab"}, "ab"},                                      // shrank: the shorter value
    };
    for (const auto& c : cases) {
        ChangingValue::values = c.values;
        ChangingValue::calls = 0;
        // The path is never touched, because the faked get ignores it.
        EXPECT_EQ(readExtendedAttribute(QStringLiteral("/any"), QStringLiteral("user.v")), c.expected) << c.expected.constData();
    }
    setExtendedAttributeCalls(nullptr);
}

// A file system that refuses extended attributes.
int refuseSet(const char*, const char*, const void*, size_t, int)
{
    errno = ENOTSUP;
    return -1;
}
int refuseFset(int, const char*, const void*, size_t, int)
{
    errno = ENOTSUP;
    return -1;
}
ssize_t refuseGet(const char*, const char*, void*, size_t)
{
    errno = ENOTSUP;
    return -1;
}
ssize_t refuseList(const char*, char*, size_t)
{
    errno = ENOTSUP;
    return -1;
}

TEST_F(SaveFileTest, AFileSystemWithoutAttributesStillSaves)
{
    // Every attribute call fails with ENOTSUP, as on a file system without extended attributes.
    const ExtendedAttributeCalls refusing{refuseGet, refuseSet, refuseFset, refuseList};
    setExtendedAttributeCalls(&refusing);
    const QString file = path(QStringLiteral("a.txt"));
    writeAll(file, "old");
    EXPECT_FALSE(writeExtendedAttribute(file, QStringLiteral("user.v"), "x"));
    EXPECT_EQ(readExtendedAttribute(file, QStringLiteral("user.v")), std::nullopt);
    // Copying attributes fails here, but the content save still succeeds.
    EXPECT_EQ(writeFileAtomically(file, "new"), std::nullopt);
    EXPECT_EQ(readAll(file), "new");
    setExtendedAttributeCalls(nullptr);
}

} // namespace
