/*
 * Reads a key from the QSettings store first and falls back to the registered defaults held in
 * memory; writes go only to the settings and emit changed(key), which observe() filters per key.
 * standard() builds one process-wide store in the JSON settings format, in user scope, named after
 * the application. exportTable gives scripts a read method and a write method. Writes from scripts
 * must pass the key prefix check and unstorableReason before setObject, which can still refuse a
 * value through encodeSettingsValue.
 */
#include "services/userdefaults.h"

#include "services/jsonsettingsformat.h"
#include "vetch/scriptexception.h"
#include "vetch/vetchscriptcontext.h"

#include <QCoreApplication>

UserDefaults::UserDefaults(std::unique_ptr<QSettings> settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
}

UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard()
{
    // A function-local static, so the store is created once, on the first call, even with
    // concurrent callers; it is not deleted here.
    static UserDefaults* defaults = new UserDefaults(std::make_unique<QSettings>(
        jsonSettingsFormat(), QSettings::UserScope, QCoreApplication::applicationName(),
        QCoreApplication::applicationName()));
    return *defaults;
}

UserDefaults& userDefaults()
{
    return UserDefaults::standard();
}

// insert replaces an earlier value for the same key, so the last pair for a key wins.
void UserDefaults::registerDefaults(const std::vector<std::pair<QString, QVariant>>& defaults)
{
    for (const auto& [key, value] : defaults)
        m_registered.insert(key, value);
}

// Example: with a registered default of true and no user value this returns true; after
// setObject(false, key) it returns false.
QVariant UserDefaults::object(const QString& key) const
{
    if (m_settings->contains(key))
        return m_settings->value(key);
    return m_registered.value(key);
}

bool UserDefaults::hasUserValue(const QString& key) const
{
    return m_settings->contains(key);
}

bool UserDefaults::boolForKey(const QString& key) const
{
    return object(key).toBool();
}

int UserDefaults::integerForKey(const QString& key) const
{
    return object(key).toInt();
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = object(key);
    // A stored QUrl is turned into text through QUrl::toString; any other value uses QVariant's
    // text conversion.
    return value.typeId() == QMetaType::QUrl ? value.toUrl().toString() : value.toString();
}

QUrl UserDefaults::urlForKey(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::QUrl)
        return value.toUrl();
    const QString text = value.toString();
    // An empty text gives an empty QUrl instead of parsing "".
    return text.isEmpty() ? QUrl() : QUrl(text);
}

// An invalid value removes the key; a value that encodeSettingsValue refuses returns false before
// anything is written, and changed is emitted only after a write.
bool UserDefaults::setObject(const QVariant& value, const QString& key)
{
    if (!value.isValid()) {
        removeObject(key);
        return true;
    }
    if (!encodeSettingsValue(value))
        return false;
    m_settings->setValue(key, value);
    emit changed(key);
    return true;
}

// changed is emitted even when the key held no user value.
void UserDefaults::removeObject(const QString& key)
{
    m_settings->remove(key);
    emit changed(key);
}

QMetaObject::Connection UserDefaults::observe(const QString& key, QObject* context, std::function<void()> fn)
{
    // Each call makes its own connection that compares the key; Qt removes it when context is
    // destroyed.
    return connect(this, &UserDefaults::changed, context, [key, fn = std::move(fn)](const QString& changedKey) {
        if (changedKey == key)
            fn();
    });
}

void UserDefaults::sync()
{
    m_settings->sync();
}

QString UserDefaults::fileName() const
{
    return m_settings->fileName();
}

namespace {

// Only plain data can be kept: text, finite numbers, Booleans, dates, and arrays and plain
// objects of those. Functions and native objects are refused with the reason.
QString unstorableReason(const ScriptValue& value, int depth = 0)
{
    // The depth cap also stops an object that contains itself, which would otherwise recurse
    // without end.
    if (depth > 64)
        return QStringLiteral("it nests too deeply");
    if (value.isString() || value.isBoolean() || value.isDate())
        return {};
    if (value.isNumber()) {
        const double d = value.toNumber();
        // NaN and the infinities are refused, for example a script's 1/0.
        return std::isfinite(d) ? QString() : QStringLiteral("%1 is not a finite number").arg(d);
    }
    if (value.isFunction())
        return QStringLiteral("a function cannot be stored");
    if (value.isArray()) {
        for (const ScriptValue& element : value.toArray()) {
            const QString reason = unstorableReason(element, depth + 1);
            if (!reason.isEmpty())
                return reason;
        }
        return {};
    }
    // Only objects whose prototype is Object.prototype or null pass, so class instances are
    // refused; only the keys Object.keys lists are checked.
    if (value.isObject()) {
        VetchScriptContext* context = value.context();
        if (!context)
            return QStringLiteral("the value has no script context");
        static const QString plainTest =
            QStringLiteral("(v) => { const p = Object.getPrototypeOf(v); return p === Object.prototype || p === null; }");
        const ScriptValue isPlain = context->evaluate(plainTest).call({value});
        if (!isPlain.toBool())
            return QStringLiteral("only plain objects can be stored");
        const QStringList keys = context->evaluate(QStringLiteral("(v) => Object.keys(v)")).call({value}).toStringList();
        for (const QString& key : keys) {
            const QString reason = unstorableReason(value.property(key), depth + 1);
            if (!reason.isEmpty())
                return reason;
        }
        return {};
    }
    return QStringLiteral("this kind of value cannot be stored");
}

} // namespace

namespace {

// Preference keys are texts; anything else is the calling script's error.
QString keyArgument(const ScriptValue& value, const char* member)
{
    // A missing argument is reported as "missing", any other non-text by its text form.
    if (!value.isString())
        throw ScriptException{ScriptException::TypeError, QStringLiteral("%1: the key is %2, not a text")
                                                              .arg(QLatin1String(member), value.isUndefined() ? QStringLiteral("missing") : value.toString())};
    return value.toString();
}

} // namespace

const ExportTable& UserDefaults::exportTable() const
{
    // Built once; it maps two script method names to handlers that cast self back to UserDefaults.
    static const ExportTable table{
        QStringLiteral("PreferencesStore"),
        {
            {QStringLiteral("getPreference:"),
             [](ExportedObject& self, const QList<ScriptValue>& args, VetchScriptContext& context) {
                 const QString key = keyArgument(args.value(0), "getPreference");
                 // Returns the user's value, else the registered default, converted for the
                 // script.
                 return context.fromVariant(static_cast<UserDefaults&>(self).object(key));
             }},
            {QStringLiteral("storePreference::"),
             [](ExportedObject& self, const QList<ScriptValue>& args, VetchScriptContext& context) {
                 auto& defaults = static_cast<UserDefaults&>(self);
                 const QString key = keyArgument(args.value(0), "storePreference");
                 // Scripts change the application's own preferences only, never other settings.
                 if (!key.startsWith(QLatin1Char('B')))
                     throw ScriptException{ScriptException::TypeError,
                                           QStringLiteral("storePreference: \"%1\" is not a preference scripts may change").arg(key)};
                 const ScriptValue value = args.value(1);
                 // An absent second argument removes the user value, so the registered default
                 // shows again.
                 if (value.isAbsent()) {
                     defaults.removeObject(key);
                     return context.undefined();
                 }
                 const QString reason = unstorableReason(value);
                 // The message carries the script-side reason when there is one, else "unsupported
                 // value" for a refusal by setObject.
                 if (!reason.isEmpty() || !defaults.setObject(value.toVariant(), key))
                     throw ScriptException{ScriptException::TypeError,
                                           QStringLiteral("storePreference: cannot store \"%1\": %2")
                                               .arg(key, reason.isEmpty() ? QStringLiteral("unsupported value") : reason)};
                 return context.undefined();
             }},
        },
        {},
    };
    return table;
}
