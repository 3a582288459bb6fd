/*
 * Tests launch-time behaviour: which short versions count as previews and which update feed each
 * gets, registering with the desktop once per new build, an Exec line that survives any executable
 * path, and picking the newest release from a feed. The rest runs the built executable beside the
 * test binary as a child process. Those runs check the printing switches with no display, and that
 * a missing or failing editor script stops start-up with a message naming it. They also check that
 * the first window shows and that a first launch makes the user's folders.
 */
#include "shell/appdelegate.h"
#include "shell/bundleinfo.h"
#include "services/defaultskeys.h"
#include "shell/desktopintegration.h"
#include "shell/updater.h"
#include "services/userdefaults.h"
#include "vetch/resources.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <glib.h>
#include <gtest/gtest.h>

TEST(Launch, PreviewBuildsAndTheirFeed)
{
    // shortVersion is the user-facing version, preview is what isPreview should answer, and feed
    // is the URL expected for the base address used below.
    struct Case { const char* shortVersion; bool preview; const char* feed; };
    const Case cases[] = {
        {"2.0", false, "https://u.example/assets/app/Quillet.rss"},
        {"2.0 Preview 3", true, "https://u.example/assets/app/Quillet-Preview.rss"},
        {"2.0 preview 3", false, "https://u.example/assets/app/Quillet.rss"},
        {"Preview", true, "https://u.example/assets/app/Quillet-Preview.rss"},
    };
    for (const Case& c : cases) {
        // Only a capitalised "Preview" marks a preview: "2.0 preview 3" does not, while "Preview"
        // alone does.
        const bool preview = isPreview(BundleInfo{QStringLiteral("1"), QString::fromUtf8(c.shortVersion)});
        EXPECT_EQ(preview, c.preview) << c.shortVersion;
        const auto url = QuilletAppDelegate::feedURL(QStringLiteral("https://u.example/"), preview);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->toString(), QString::fromUtf8(c.feed));
    }
    // Only a secure web address makes a feed.
    EXPECT_FALSE(QuilletAppDelegate::feedURL(QStringLiteral("http://u.example/"), false));
    EXPECT_FALSE(QuilletAppDelegate::feedURL(QStringLiteral("not a url at all/"), false));
}

TEST(Launch, ANewBuildRegistersWithTheDesktopOnce)
{
    OutlineEditorAppDelegate delegate;
    // Clearing the last run build and removing the entry makes the first appVersionSetup() see a
    // new build.
    userDefaults().removeObject(DefaultsKeys::LastRunVersion);
    const QString entry = DesktopIntegration::desktopEntryPath();
    QFile::remove(entry);

    // LastRunVersion is expected to hold the build, "41", not the short version "1.0".
    BundleInfo::overrideMain({QStringLiteral("41"), QStringLiteral("1.0")});
    delegate.appVersionSetup();
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(QFile::exists(DesktopIntegration::mimePackagePath()));
    EXPECT_EQ(userDefaults().stringForKey(DefaultsKeys::LastRunVersion), QStringLiteral("41"));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("MimeType=text/x-quillet;"));
    // The entry is expected to name the running executable, here the test binary.
    EXPECT_TRUE(text.contains(QCoreApplication::applicationFilePath().toUtf8()));
    file.close();

    // With the entry removed, its staying absent shows that the second call wrote nothing.
    QFile::remove(entry);
    delegate.appVersionSetup(); // same build: nothing to do
    EXPECT_FALSE(QFile::exists(entry));

    BundleInfo::overrideMain({QStringLiteral("42"), QStringLiteral("1.1")});
    delegate.appVersionSetup();
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_EQ(userDefaults().stringForKey(DefaultsKeys::LastRunVersion), QStringLiteral("42"));
}

// The desktop runs the entry's Exec line as GLib does: the value's own escapes, then field codes
// ("%%" is "%", "%F" the files, none here), then the quoting.
TEST(Launch, TheDesktopEntryRunsTheExecutableWhateverItsPath)
{
    // Paths with a space, a percent sign, quotes, a dollar sign, a backtick and a backslash, each
    // needing its own escape in the Exec value.
    const QStringList paths = {
        QStringLiteral("/opt/Quillet/bin/quillet"),
        QStringLiteral("/home/me/my apps/100%fun/quillet"),
        QStringLiteral("/home/me/\"quoted\" $HOME `tick` back\\slash/quillet"),
    };
    for (const QString& path : paths) {
        ASSERT_TRUE(DesktopIntegration::install(path)) << qPrintable(path);
        GKeyFile* entry = g_key_file_new();
        GError* error = nullptr;
        ASSERT_TRUE(g_key_file_load_from_file(entry, QFile::encodeName(DesktopIntegration::desktopEntryPath()).constData(),
                                              G_KEY_FILE_NONE, &error));
        gchar* exec = g_key_file_get_string(entry, "Desktop Entry", "Exec", &error);
        g_key_file_free(entry);
        ASSERT_TRUE(exec) << qPrintable(path) << ": " << (error ? error->message : "");
        const QString value = QString::fromUtf8(exec);
        g_free(exec);
        // The %F field code must close the line, so the desktop appends the opened files after the
        // path.
        ASSERT_TRUE(value.endsWith(QStringLiteral(" %F"))) << qPrintable(value);
        QString line;
        // Undoes field codes: "%%" becomes "%" and any other code is dropped, so "100%%fun" gives
        // "100%fun" and the closing " %F" leaves a trailing space.
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value[i] != QLatin1Char('%'))
                line += value[i];
            else if (++i < value.size() && value[i] == QLatin1Char('%'))
                line += QLatin1Char('%'); // any other field code stands for files: none here
        }
        gchar** argv = nullptr;
        ASSERT_TRUE(g_shell_parse_argv(line.toUtf8().constData(), nullptr, &argv, &error)) << qPrintable(line);
        // Exactly one argument: the space left by %F adds none, and nothing in the path split it.
        ASSERT_TRUE(argv[0] && !argv[1]) << qPrintable(line);
        EXPECT_EQ(std::string(argv[0]), path.toStdString());
        g_strfreev(argv);
    }
}

TEST(Updater, NewestReleaseOfAFeed)
{
    // 1.10.0 beats 1.2.0 only when compared as version numbers, and its version comes from the
    // enclosure's attribute; the title-only item does not win. Its link is a local file address,
    // which the test expects to be dropped.
    const QByteArray feed = R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Quillet</title>
  <item><title>Quillet 1.2.0</title><link>https://example.org/1.2</link></item>
  <item><title>Quillet 1.10.0</title><enclosure url="https://example.org/x" version="1.10.0"/>
        <link>file:///etc/passwd</link></item>
  <item><title>Release notes only</title></item>
</channel></rss>)";
    const auto newest = Updater::newestRelease(feed);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->version, QVersionNumber(1, 10, 0));
    EXPECT_FALSE(newest->link.isValid()); // only web pages are ever opened from a feed
    // A cut-off document and a channel without items both give no release.
    EXPECT_FALSE(Updater::newestRelease("<rss><channel><item><title>1.0"));
    EXPECT_FALSE(Updater::newestRelease("<rss><channel></channel></rss>"));
}

namespace {
struct ProcessRun {
    int exitCode;
    QString out;
    QString err;
};

// Runs the executable built beside the test binary with the given environment, and waits up to 60
// s.
ProcessRun runQuillet(const QStringList& arguments, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quillet"), arguments);
    process.waitForFinished(60000);
    // A crash reports exit code -1, so it never passes for a normal exit code.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}
} // namespace

TEST(Launch, PrintMenusRendersTheMainMenuAsMarkdown)
{
    const ProcessRun run = runQuillet({QStringLiteral("--print-menus")});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    // The menu is printed as nested Markdown bullets, then as a shortcut table.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("* **File** – \n\t* **New <kbd>⌘N</kbd>** – \n"))) << qPrintable(run.out);
    EXPECT_TRUE(run.out.contains(QStringLiteral("\t* **Style Sheet** – \n"))) << qPrintable(run.out);
    EXPECT_TRUE(run.out.contains(QStringLiteral("| Shortcut | Description |\n| --- | --- |\n| ⌘N | New |\n")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("| ⌘, | Preferences… |\n")));
}

// What the command line prints and exits on needs no window system: no display is named and no
// platform chosen, so starting one would fail.
TEST(Launch, PrintingSwitchesNeedNoDisplay)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    const struct {
        const char* argument;
        const char* printed;
    } cases[] = {
        {"--help", "--print-menus"},
        {"--version", "Quillet "},
        {"--print-menus", "* **File**"},
        {"--print-menus --help", "Usage: "},
    };
    for (const auto& c : cases) {
        // Splitting on spaces makes "--print-menus --help" two arguments, where help is expected
        // to win.
        const ProcessRun run = runQuillet(QString::fromLatin1(c.argument).split(QLatin1Char(' ')), env);
        EXPECT_EQ(run.exitCode, 0) << c.argument << ": " << qPrintable(run.err);
        EXPECT_TRUE(run.out.contains(QString::fromLatin1(c.printed))) << c.argument << ": " << qPrintable(run.out);
    }
}

TEST(Launch, AMissingOrFailingEditorScriptStopsStartUpNamingIt)
{
    QTemporaryDir empty;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the app start without a display; the empty resource folder
    // leaves the editor script missing.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUILLET_RESOURCE_DIR"), empty.path());
    ProcessRun run = runQuillet({QStringLiteral("--quit-after-launch")}, env);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("\"vetcheditor.js\" is missing"))) << qPrintable(run.err);

    QFile broken(empty.filePath(QStringLiteral("vetcheditor.js")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The script is found and starts, then throws, so the load failure and its message are
    // reported.
    broken.write("var vetcheditor = {};\nthrow new Error('broken bundle');\n");
    broken.close();
    run = runQuillet({QStringLiteral("--quit-after-launch")}, env);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("\"vetcheditor.js\" failed to load"))) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains(QStringLiteral("broken bundle"))) << qPrintable(run.err);
}

TEST(Launch, StartsAndShowsItsFirstWindow)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const ProcessRun run = runQuillet({QStringLiteral("--quit-after-launch")}, env);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    // Printed once the first window shows; the rest of the line is not checked.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("first window shown after "))) << qPrintable(run.out);
}

// The launch steps that make the user's folders: a first launch finds the scripts folder made and
// the style-sheet folder holding the bundled sheet before its first window shows.
TEST(Launch, AFirstLaunchMakesTheScriptsFolderAndSeedsTheStyleSheets)
{
    QTemporaryDir data;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // An empty data folder makes this launch a first launch.
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    const ProcessRun run = runQuillet({QStringLiteral("--quit-after-launch")}, env);
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_TRUE(QFileInfo(data.filePath(QStringLiteral("Quillet/Scripts"))).isDir());
    QFile seeded(data.filePath(QStringLiteral("Quillet/StyleSheets/Light.less")));
    QFile bundled(resourcePath(QStringLiteral("Light"), QStringLiteral("less")));
    ASSERT_TRUE(seeded.open(QIODevice::ReadOnly));
    ASSERT_TRUE(bundled.open(QIODevice::ReadOnly));
    // The seeded sheet must match the bundled one byte for byte.
    EXPECT_EQ(seeded.readAll(), bundled.readAll());
}
