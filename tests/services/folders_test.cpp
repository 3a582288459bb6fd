/*
 * Checks the lookups that build the application's folders under the XDG data folder. The fixture
 * points XDG_DATA_HOME at a subfolder of a scratch folder that is not yet made, and puts the old
 * value back afterwards, so each test starts with nothing on disk. A table runs each lookup with
 * CreateFolder::No and then Yes, checking the answered path and URL and that only Yes makes
 * folders. Other tests cover entries already present, a failed creation and a second application
 * name.
 */
#include "services/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Points the XDG data folder at a scratch folder that does not exist yet.
class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        // Both the value and whether it was set are kept, so TearDown can unset a variable that
        // was absent rather than leave it set to an empty value.
        savedDataHome = qgetenv("XDG_DATA_HOME");
        hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        dataHome = scratch.filePath(QStringLiteral("data"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    }
    void TearDown() override
    {
        if (hadDataHome)
            qputenv("XDG_DATA_HOME", savedDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    QTemporaryDir scratch;
    QString dataHome;
    QByteArray savedDataHome;
    bool hadDataHome = false;
};

struct Lookup {
    const char* name;
    // Each lookup takes whether to create the folder and an application name; the table's test
    // passes an empty name and expects the same paths the other tests get with no name at all.
    FolderLookup (*function)(CreateFolder, const QString&);
    const char* relativePath;
};

const Lookup kLookups[] = {
    {"support", urlForApplicationsSupportDirectory, "Quillet"},
    {"style sheets", urlForApplicationsStyleSheetsDirectory, "Quillet/StyleSheets"},
    {"configurations", urlForApplicationsConfigurationsDirectory, "Quillet/Configurations"},
    {"scripts", urlForApplicationsScriptsDirectory, "Quillet/Scripts"},
};

TEST_F(FoldersTest, AnswersThePathAndCreatesOnlyWhenAsked)
{
    for (const auto& lookup : kLookups) {
        const QString expected = dataHome + QLatin1Char('/') + QLatin1String(lookup.relativePath);

        const FolderLookup answer = lookup.function(CreateFolder::No, QString());
        ASSERT_TRUE(answer.ok()) << lookup.name;
        EXPECT_EQ(answer.path, expected) << lookup.name;
        EXPECT_EQ(answer.url(), QUrl::fromLocalFile(expected)) << lookup.name;
        // The data folder itself is checked, so not even the top of the chain may be made.
        EXPECT_FALSE(QFileInfo::exists(dataHome)) << lookup.name << ": nothing is created without asking";

        // With every folder above it missing, one call makes them all.
        const FolderLookup created = lookup.function(CreateFolder::Yes, QString());
        EXPECT_EQ(created.path, expected) << lookup.name;
        EXPECT_TRUE(QFileInfo(expected).isDir()) << lookup.name;

        // Removing everything puts the next lookup back in front of a fully missing chain.
        ASSERT_TRUE(QDir(dataHome).removeRecursively());
    }
}

TEST_F(FoldersTest, ExistingEntriesAreLeftAsTheyAre)
{
    // A plain file with the folder's name counts as existing.
    const QString support = dataHome + QStringLiteral("/Quillet");
    ASSERT_TRUE(QDir().mkpath(support));
    const QString sheets = support + QStringLiteral("/StyleSheets");
    {
        QFile file(sheets);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const FolderLookup answer = urlForApplicationsStyleSheetsDirectory(CreateFolder::Yes);
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.path, sheets);
    EXPECT_TRUE(QFileInfo(sheets).isFile());

    // An existing folder keeps what it holds.
    const QString scripts = support + QStringLiteral("/Scripts");
    ASSERT_TRUE(QDir().mkpath(scripts + QStringLiteral("/mine")));
    EXPECT_EQ(urlForApplicationsScriptsDirectory(CreateFolder::Yes).path, scripts);
    EXPECT_TRUE(QFileInfo(scripts + QStringLiteral("/mine")).isDir());
}

TEST_F(FoldersTest, CreationFailureIsSilent)
{
    // The support folder's name is taken by a plain file, so nothing can be made below it.
    ASSERT_TRUE(QDir().mkpath(dataHome));
    {
        QFile file(dataHome + QStringLiteral("/Quillet"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Creation fails because the parent is a file, yet the answer still reports ok and gives the
    // path; only the folder is absent.
    const FolderLookup answer = urlForApplicationsConfigurationsDirectory(CreateFolder::Yes);
    EXPECT_TRUE(answer.ok());
    EXPECT_EQ(answer.path, dataHome + QStringLiteral("/Quillet/Configurations"));
    EXPECT_FALSE(QFileInfo::exists(answer.path));
}

TEST_F(FoldersTest, ApplicationNamesGiveSeparateSupportFolders)
{
    // The second argument replaces the support folder's name, and the folders below it follow that
    // name.
    const FolderLookup mine = urlForApplicationsSupportDirectory(CreateFolder::Yes, QStringLiteral("Quillet"));
    const FolderLookup other = urlForApplicationsSupportDirectory(CreateFolder::Yes, QStringLiteral("Other"));
    EXPECT_EQ(mine.path, dataHome + QStringLiteral("/Quillet"));
    EXPECT_EQ(other.path, dataHome + QStringLiteral("/Other"));
    EXPECT_TRUE(QFileInfo(other.path).isDir());
    EXPECT_EQ(urlForApplicationsStyleSheetsDirectory(CreateFolder::No, QStringLiteral("Other")).path,
        other.path + QStringLiteral("/StyleSheets"));
}

} // namespace
