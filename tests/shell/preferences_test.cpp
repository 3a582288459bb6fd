/*
 * Tests the user-defaults store that keeps preferences in a JSON settings file, and its bridge
 * into the editor script's preferences object. Each test builds a UserDefaults over a QSettings in
 * a fresh temporary directory. ScriptPreferences hands that same store to the script as the global
 * prefs, so a value written on one side is read on the other. The tests cover registered defaults,
 * typed round trips through the file, refusal of values that cannot be stored, and keeping an
 * unreadable file aside before it is written over.
 */
#include "services/defaultskeys.h"
#include "expectreports.h"
#include "services/jsonsettingsformat.h"
#include "services/userdefaults.h"
#include "vetch/outline/vetchexport.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Every call makes a new QSettings on settings.json inside dir, read and written in the JSON
// format from jsonSettingsFormat; the UserDefaults it is passed to takes ownership.
std::unique_ptr<QSettings> settingsIn(const QTemporaryDir& dir)
{
    return std::make_unique<QSettings>(dir.filePath(QStringLiteral("settings.json")), jsonSettingsFormat());
}

// A context with the real editor script whose preferences object talks to `defaults`. A script
// error fails the test (the test main's report policy).
struct ScriptPreferences {
    // The order matters: the script's preferences member is fetched first, then given defaults'
    // script object as nativePreferences, and only then published as the global prefs, so every
    // prefs call that run evaluates reaches this defaults.
    explicit ScriptPreferences(UserDefaults& defaults)
        : context(resourcePath(QStringLiteral("vetcheditor"), QStringLiteral("js")))
    {
        preferences = Vetch::member(context, QStringLiteral("preferences"));
        preferences.setProperty(QStringLiteral("nativePreferences"), defaults.scriptObject(context));
        context.globalObject().setProperty(QStringLiteral("prefs"), preferences);
    }
    ScriptValue run(const QString& code) { return context.evaluate(code); }

    // Declared before preferences, so the context exists when the body assigns preferences, and
    // preferences is destroyed before the context that made it.
    VetchScriptContext context;
    ScriptValue preferences;
};

} // namespace

TEST(Preferences, RegisteredDefaultsReadNativelyAndFromScripts)
{
    QTemporaryDir dir;
    UserDefaults defaults(settingsIn(dir));
    defaults.registerDefaults(DefaultsKeys::registeredDefaults());
    // Pins the table at 24 entries; adding or dropping a registered key means changing this
    // number.
    ASSERT_EQ(DefaultsKeys::registeredDefaults().size(), 24u);

    ScriptPreferences script(defaults);
    for (const auto& [key, value] : DefaultsKeys::registeredDefaults()) {
        EXPECT_EQ(defaults.object(key), value) << qPrintable(key);
        // The key is wrapped in double quotes to form a string literal in the script call.
        // Comparing as text keeps the check independent of which QVariant type the script's number
        // or Boolean converts back to.
        const QVariant fromScript = script.run(QStringLiteral("prefs.get(%1)").arg(QLatin1Char('"') + key + QLatin1Char('"'))).toVariant();
        EXPECT_EQ(fromScript.toString(), value.toString()) << qPrintable(key);
    }
    // Natively the font size stays an Int and does not become a double.
    EXPECT_EQ(defaults.object(DefaultsKeys::UserFontSize).typeId(), QMetaType::Int);
    EXPECT_TRUE(script.run(QStringLiteral("typeof prefs.get('BShowWelcomeText') === 'boolean'")).toBool());
    // A key neither registered nor set reads as undefined in the script.
    EXPECT_TRUE(script.run(QStringLiteral("prefs.get('NeverSet') === undefined")).toBool());
}

TEST(Preferences, TypedValuesSurviveARoundTripThroughTheSettingsFile)
{
    QTemporaryDir dir;
    // A fixed instant with a millisecond part, in UTC, so the comparison also checks that
    // milliseconds survive.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1765000000123, Qt::UTC);
    // Each entry is one value the file must bring back with the same typeId and the same value,
    // both checked after the reread.
    const QList<std::pair<QString, QVariant>> values = {
        {"BBool", true},
        {"BInt", 42},
        {"BBig", qint64(1) << 40},
        {"BDouble", 2.5},
        {"BText", QStringLiteral("true")}, // text that looks like a Boolean stays text
        {"BList", QVariantList{1, QStringLiteral("two"), false}},
        {"BMap", QVariantMap{{"a", 1}, {"b", QVariantList{QStringLiteral("x")}}}},
        {"BDate", when},
        {"DefaultStyleSheetURL", QUrl::fromLocalFile(QStringLiteral("/tmp/Light.less"))},
        // Plain maps shaped like the file's own markers for other types stay plain maps.
        {"BDollarDate", QVariantMap{{"$date", QStringLiteral("not a date")}}},
        {"BDollarVariant", QVariantMap{{"$variant", QStringLiteral("AAAAAA==")}}},
        {"BDollarMap", QVariantMap{{"$map", QVariantMap{{"$url", 1}}}}},
    };
    {
        UserDefaults defaults(settingsIn(dir));
        for (const auto& [key, value] : values)
            ASSERT_TRUE(defaults.setObject(value, key)) << qPrintable(key);
        // Flushes to settings.json before the scope ends and this store goes away.
        defaults.sync();
    }
    // Read through another name: QSettings would answer its own cache for the same file.
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("settings.json")), dir.filePath(QStringLiteral("copy.json"))));
    UserDefaults reread(std::make_unique<QSettings>(dir.filePath(QStringLiteral("copy.json")), jsonSettingsFormat()));
    for (const auto& [key, value] : values) {
        const QVariant read = reread.object(key);
        // Fails if, for example, 42 came back as a double or the 1 << 40 value came back as
        // another integer type, even when the values compare equal.
        EXPECT_EQ(read.typeId(), value.typeId()) << qPrintable(key);
        EXPECT_EQ(read, value) << qPrintable(key);
    }
    // NaN has no JSON number form: setObject reports false, and hasUserValue shows nothing was
    // kept.
    EXPECT_FALSE(reread.setObject(std::numeric_limits<double>::quiet_NaN(), QStringLiteral("BNaN")));
    EXPECT_FALSE(reread.hasUserValue(QStringLiteral("BNaN")));
}

TEST(Preferences, ScriptAndNativeWritesReachEachOther)
{
    QTemporaryDir dir;
    UserDefaults defaults(settingsIn(dir));
    defaults.registerDefaults(DefaultsKeys::registeredDefaults());
    ScriptPreferences script(defaults);
    QStringList changed;
    // Records each changed key in the order the signal is emitted.
    QObject::connect(&defaults, &UserDefaults::changed, [&](const QString& key) { changed << key; });

    script.run(QStringLiteral("prefs.set('BUserFontSizeDefaultsKey', 18); prefs.set('BShowWelcomeText', false);"));
    EXPECT_EQ(defaults.object(DefaultsKeys::UserFontSize), QVariant(18));
    EXPECT_EQ(defaults.object(DefaultsKeys::ShowWelcomeText), QVariant(false));
    // One changed signal per script set, in call order.
    EXPECT_EQ(changed, (QStringList{DefaultsKeys::UserFontSize, DefaultsKeys::ShowWelcomeText}));

    // A map written natively arrives in the script as an object whose fields can be read.
    defaults.setObject(QVariantMap{{"x", 1}}, QStringLiteral("BNative"));
    EXPECT_EQ(script.run(QStringLiteral("prefs.get('BNative').x")).toInt(), 1);

    // null and undefined remove the user's value: the registered default reads again.
    script.run(QStringLiteral("prefs.set('BUserFontSizeDefaultsKey', null); prefs.set('BShowWelcomeText', undefined);"));
    EXPECT_FALSE(defaults.hasUserValue(DefaultsKeys::UserFontSize));
    // 14 is what the registered default gives back once the user's 18 is removed.
    EXPECT_EQ(script.run(QStringLiteral("prefs.get('BUserFontSizeDefaultsKey')")).toInt(), 14);
    EXPECT_TRUE(script.run(QStringLiteral("prefs.get('BShowWelcomeText')")).toBool());
}

TEST(Preferences, UnstorableValuesFailWithAScriptErrorAndStoreNothing)
{
    QTemporaryDir dir;
    UserDefaults defaults(settingsIn(dir));
    ScriptPreferences script(defaults);
    // Each value has no stored form: a function, NaN, Infinity inside an array, a function nested
    // in an object, a Map, and the native preferences object itself.
    const QStringList cases = {
        QStringLiteral("() => 1"),
        QStringLiteral("NaN"),
        QStringLiteral("[1, Infinity]"),
        QStringLiteral("{ nested: { fn() {} } }"),
        QStringLiteral("new Map()"),
        QStringLiteral("prefs.nativePreferences"),
    };
    for (const QString& value : cases) {
        // Returns 'refused' only for a TypeError; 'stored' means set accepted the value, and any
        // other error's text is returned so the failure message shows it.
        const QString code = QStringLiteral("(() => { try { prefs.set('BValue', %1); return 'stored'; } "
                                            "catch (e) { return e instanceof TypeError ? 'refused' : String(e); } })()")
                                 .arg(value);
        EXPECT_EQ(script.run(code).toString(), QStringLiteral("refused")) << qPrintable(value);
        // A refused set leaves nothing stored for the key, not even part of a value.
        EXPECT_FALSE(defaults.hasUserValue(QStringLiteral("BValue"))) << qPrintable(value);
    }
    // Keys are texts.
    for (const char* call : {"prefs.nativePreferences.getPreference()", "prefs.nativePreferences.getPreference(7)",
                             "prefs.nativePreferences.storePreference({}, true)"}) {
        // A missing key, a number key and an object key must each throw a TypeError.
        EXPECT_EQ(script.run(QStringLiteral("(() => { try { %1; return 'taken'; } catch (e) { return e.name; } })()")
                                 .arg(QLatin1String(call)))
                      .toString(),
                  QStringLiteral("TypeError"))
            << call;
    }
    // Scripts change only the application's own preferences.
    EXPECT_EQ(script.run(QStringLiteral("(() => { try { prefs.set('ShowPreviewBadge', false); return 'stored'; } "
                                        "catch (e) { return e.name; } })()"))
                  .toString(),
              QStringLiteral("TypeError"));
}

TEST(Preferences, AnUnreadableSettingsFileIsKeptBeforeItIsWrittenOver)
{
    QTemporaryDir dir;
    // The comma before the closing brace makes this invalid JSON, so no value in it can be loaded.
    const QByteArray broken = "{\"BUserFontSizeDefaultsKey\": 20, \"BShowWelcomeText\": false,}\n";
    {
        QFile file(dir.filePath(QStringLiteral("settings.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(broken);
    }
    {
        // Held for the block: the store must warn with text matching this pattern while it is made
        // and used.
        ExpectWarning kept(QRegularExpression(QStringLiteral("cannot be read .* its contents were kept in")));
        UserDefaults defaults(settingsIn(dir));
        // None of the broken file's values is loaded, so its font size 20 is not a user value.
        EXPECT_FALSE(defaults.hasUserValue(DefaultsKeys::UserFontSize));
        // The write and sync replace settings.json, which is the point by which the broken
        // contents must already be copied aside.
        defaults.setBool(true, DefaultsKeys::SmartQuotes);
        defaults.sync();
    }
    // Exactly one copy, named settings.json.unreadable- plus a suffix; on failure the whole
    // directory listing is printed.
    const QStringList copies = QDir(dir.path()).entryList({QStringLiteral("settings.json.unreadable-*")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1) << qPrintable(QDir(dir.path()).entryList().join(' '));
    QFile copy(dir.filePath(copies.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy holds the broken file byte for byte.
    EXPECT_EQ(copy.readAll(), broken);
}
