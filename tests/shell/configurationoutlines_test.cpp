// The configuration outlines and their files, through the real file watch: the defaults at the
// first launch, our own writes, another program's writes, deletes and moves, and bytes that are
// not UTF-8.
#include "expectreports.h"
#include "shelltest.h"
#include "shell/configurationoutlinescontroller.h"
#include "services/folders.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using ShellTest::context;
using ShellTest::read;

constexpr int kTimeoutMs = 5000;
// Longer than the file watch keeps trying to open a deleted path (10 x 50 ms).
constexpr int kWatchGivesUpMs = 800;
// Long enough for a stray event's reload (0.1 s after it) to have run.
constexpr int kSettleMs = 400;

// Another program's writes: over the same file, or to a new file renamed over it.
void writeInPlace(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void writeByRename(const QString& path, const QByteArray& bytes)
{
    writeInPlace(path + QStringLiteral(".new"), bytes);
    ASSERT_TRUE(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), QFile::encodeName(path).constData()) == 0);
}

ino_t inode(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QString text(const Outline& outline)
{
    return outline.serialize().value_or(QStringLiteral("<failed>"));
}

// A mirror of a new outline onto a file of a scratch folder, with the outline's changes counted.
class Mirrored : public ::testing::Test {
protected:
    void start(const QByteArray& fileText)
    {
        TearDown();
        path = dir.filePath(QStringLiteral("tags.quillet"));
        if (!fileText.isNull())
            writeInPlace(path, fileText);
        outline = Vetch::makeOutline(context());
        mirror = std::make_unique<ConfigurationOutlineMirror>(path, *outline, QString());
        changes = 0;
        counting = outline->onDidChange([this] { ++changes; });
    }
    void TearDown() override
    {
        counting.dispose();
        mirror.reset();
    }

    // Waits for the reload that follows the file events of what `act` does, then for any stray one.
    void afterReload(const std::function<void()>& act)
    {
        QSignalSpy reloads(mirror.get(), &ConfigurationOutlineMirror::didReload);
        act();
        EXPECT_TRUE(reloads.wait(kTimeoutMs)) << "no reload came";
        QTest::qWait(kSettleMs);
    }
    QString firstID() const { return outline->root().firstChild() ? outline->root().firstChild()->id() : QString(); }
    void append(const QString& line) const { outline->root().appendChildren({outline->createItem(line)}); }

    QTemporaryDir dir;
    QString path;
    std::optional<Outline> outline;
    std::unique_ptr<ConfigurationOutlineMirror> mirror;
    Disposable counting;
    int changes = 0;
};

TEST(ConfigurationOutlines, TheFirstLaunchCopiesTheDefaultsAndTheOutlinesHoldThem)
{
    VetchScriptContext& shared = context();
    const QString folder = urlForApplicationsConfigurationsDirectory(CreateFolder::No).path;
    ASSERT_FALSE(QFileInfo::exists(folder));
    ConfigurationOutlinesController::initConfigurationOutlines();

    const auto mirrors = ConfigurationOutlinesController::configurationOutlineMirrors();
    ASSERT_EQ(mirrors.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto& entry = ConfigurationOutlinesController::exports()[i];
        const QString file = QDir(folder).filePath(entry.fileName);
        EXPECT_EQ(mirrors[i]->filePath(), file);
        const QByteArray defaults = read(resourcePath(QFileInfo(entry.fileName).completeBaseName(), QStringLiteral("quillet")));
        ASSERT_FALSE(defaults.isEmpty()) << qPrintable(entry.fileName);
        EXPECT_EQ(read(file), defaults);
        // The exported outline holds the defaults, and gives back their very text.
        EXPECT_EQ(text(Outline(shared.jsExport(entry.name))), QString::fromUtf8(defaults)) << qPrintable(entry.name);
    }

    // At later launches the user's file is read, never replaced by the defaults.
    QTemporaryDir dir;
    const QString mine = dir.filePath(QStringLiteral("tags.quillet"));
    writeInPlace(mine, "@mine\n");
    const Outline outline = Vetch::makeOutline(shared);
    ConfigurationOutlineMirror mirror(mine, outline, resourcePath(QStringLiteral("tags"), QStringLiteral("quillet")));
    EXPECT_EQ(read(mine), "@mine\n");
    EXPECT_EQ(text(outline), QStringLiteral("@mine\n"));
}

TEST(ConfigurationOutlines, EachDefaultSearchFindsWhatItsLabelSaysAndEachDefaultTagIsATag)
{
    VetchScriptContext& shared = context();
    const auto day = [](int days) { return QDate::currentDate().addDays(days).toString(Qt::ISODate); };
    const Outline sample = Vetch::makeOutline(shared, std::nullopt, QStringLiteral(
        "Work:\n"
        "\t- call Ann @due(%1)\n"
        "\t- file taxes @due(%2)\n"
        "\t- late report @due(%3)\n"
        "\t- shipped @done @today @flag @due(%1)\n"
        "\t- this morning @today\n"
        "\t- flagged @flag\n"
        "\tnote\n").arg(day(1), day(30), day(-2)));
    const QMap<QString, QStringList> expected{
        {QStringLiteral("Today"), {QStringLiteral("this morning")}},
        {QStringLiteral("Due soon"), {QStringLiteral("call Ann"), QStringLiteral("late report")}},
        {QStringLiteral("Overdue"), {QStringLiteral("late report")}},
        {QStringLiteral("Flagged"), {QStringLiteral("flagged")}},
        {QStringLiteral("Not done"), {QStringLiteral("call Ann"), QStringLiteral("file taxes"), QStringLiteral("late report"),
                                      QStringLiteral("this morning"), QStringLiteral("flagged")}},
    };

    const Outline searches = Vetch::makeOutline(shared, std::nullopt,
                                                QString::fromUtf8(read(resourcePath(QStringLiteral("searches"), QStringLiteral("quillet")))));
    const ScriptValue itemPath = shared.jsExport(QStringLiteral("ItemPath"));
    QStringList labels;
    for (const ItemType& search : searches.root().children()) {
        const QString label = search.body();
        labels.append(label);
        const QString query = search.getAttribute(QStringLiteral("data-search")).value_or(QString());
        const ScriptValue parsed = itemPath.invoke(QStringLiteral("parse"), {shared.string(query)});
        EXPECT_TRUE(parsed.property(QStringLiteral("error")).isAbsent()) << qPrintable(label) << ": " << qPrintable(query);
        QStringList found;
        for (const ItemType& item : sample.evaluateItemPath(query))
            found.append(item.body());
        EXPECT_EQ(found, expected.value(label)) << qPrintable(label);
    }
    EXPECT_EQ(labels.size(), expected.size());

    const Outline tags = Vetch::makeOutline(shared, std::nullopt,
                                            QString::fromUtf8(read(resourcePath(QStringLiteral("tags"), QStringLiteral("quillet")))));
    for (const ItemType& tag : tags.root().children()) {
        const QString line = tag.plainText();
        EXPECT_TRUE(line.startsWith(QLatin1Char('@')) && tag.hasAttribute(QStringLiteral("data-") + line.mid(1))) << qPrintable(line);
    }
    EXPECT_FALSE(tags.root().children().isEmpty());
}

TEST_F(Mirrored, AChangeInTheAppIsWrittenOnceAndItsFileEventChangesNothing)
{
    start("@due\n");
    const QString firstItem = firstID();
    QByteArray written;
    ino_t writtenFile = 0;
    afterReload([&] {
        append(QStringLiteral("@flag"));
        written = read(path);
        writtenFile = inode(path);
    });
    EXPECT_EQ(written, "@due\n@flag\n");
    EXPECT_EQ(inode(path), writtenFile); // not written again
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(firstID(), firstItem); // not replaced by what was read back
}

// Our own write must count as the file's text: else a change back to the text read before is
// not written, and our own earlier write, read back, undoes it.
TEST_F(Mirrored, AChangeBackToTheTextLastReadIsWrittenToo)
{
    start("@due\n");
    afterReload([&] {
        append(QStringLiteral("@flag"));
        outline->root().lastChild()->removeFromParent();
    });
    EXPECT_EQ(read(path), "@due\n");
    EXPECT_EQ(text(*outline), QStringLiteral("@due\n"));
}

TEST_F(Mirrored, AnotherProgramsWriteIsReadBackUnlessItIsTheSameText)
{
    struct Writer {
        const char* name;
        void (*write)(const QString&, const QByteArray&);
    };
    for (const Writer& writer : {Writer{"in place", writeInPlace}, Writer{"by rename", writeByRename}}) {
        SCOPED_TRACE(writer.name);
        start("caf\xc3\xa9 @due\n");
        const QString firstItem = firstID();
        // The same bytes, then the same text in another canonical form (e + combining acute).
        afterReload([&] { writer.write(path, "caf\xc3\xa9 @due\n"); });
        afterReload([&] { writer.write(path, "cafe\xcc\x81 @due\n"); });
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(firstID(), firstItem);

        afterReload([&] { writer.write(path, "@due\n@start\n"); });
        EXPECT_EQ(text(*outline), QStringLiteral("@due\n@start\n"));
        afterReload([&] { writer.write(path, "@done\n"); }); // still watched after the first
        EXPECT_EQ(text(*outline), QStringLiteral("@done\n"));
        EXPECT_EQ(read(path), "@done\n"); // read, not rewritten
        TearDown();
    }
}

TEST_F(Mirrored, AFileDeletedOrMovedAwayIsWatchedAgainWhenMadeAgain)
{
    struct Removal {
        const char* name;
        bool (*remove)(const QString&);
    };
    const Removal removals[] = {
        {"deleted", [](const QString& file) { return QFile::remove(file); }},
        {"moved away", [](const QString& file) { return QFile::rename(file, file + QStringLiteral(".old")); }},
    };
    for (const Removal& removal : removals) {
        SCOPED_TRACE(removal.name);
        start("@due\n");
        afterReload([&] { ASSERT_TRUE(removal.remove(path)); });
        QTest::qWait(kWatchGivesUpMs);
        EXPECT_FALSE(QFileInfo::exists(path)); // not made again while the outline stays the same
        EXPECT_EQ(text(*outline), QStringLiteral("@due\n"));

        afterReload([&] { writeInPlace(path, "@start\n"); });
        EXPECT_EQ(text(*outline), QStringLiteral("@start\n"));
        afterReload([&] { writeInPlace(path, "@flag\n"); });
        EXPECT_EQ(text(*outline), QStringLiteral("@flag\n"));

        // Gone again: the next change of the outline writes it.
        afterReload([&] { ASSERT_TRUE(QFile::remove(path)); });
        afterReload([&] { append(QStringLiteral("@today")); });
        EXPECT_EQ(read(path), "@flag\n@today\n");
        EXPECT_EQ(text(*outline), QStringLiteral("@flag\n@today\n"));
        TearDown();
        QFile::remove(path + QStringLiteral(".old"));
    }
}

TEST_F(Mirrored, AFileThatIsNotUtf8IsNeitherReadNorWrittenOver)
{
    const QByteArray notUtf8("@due\n@caf\xe9\n");
    {
        ExpectWarning ignored(QRegularExpression(QStringLiteral("tags\\.quillet is not UTF-8 text \\(byte 9 .*not read")));
        start(notUtf8);
        EXPECT_EQ(text(*outline), QString());
    }
    start("@due\n");
    {
        ExpectWarning ignored(QRegularExpression(QStringLiteral("tags\\.quillet is not UTF-8 text .*not read")));
        afterReload([&] { writeByRename(path, notUtf8); });
        EXPECT_EQ(text(*outline), QStringLiteral("@due\n"));
    }
    {
        ExpectWarning kept(QRegularExpression(QStringLiteral("tags\\.quillet is not UTF-8 text .*not written over it")));
        append(QStringLiteral("@flag"));
        EXPECT_EQ(read(path), notUtf8);
    }
    afterReload([&] { writeInPlace(path, "@due\n@caf\xc3\xa9\n"); }); // mended
    EXPECT_EQ(text(*outline), QStringLiteral("@due\n@caf\u00e9\n"));
}

} // namespace
