/*
 * Keeps one process-wide table of factories keyed by (storyboard name, identifier) and makes
 * objects from it on request. registerFactory() fills the table, hasFactory() and instantiate()
 * look entries up, and instantiate() turns any exception a factory throws into a logged warning
 * and a null result. die() is the fatal end of instantiateOrDie() in the header.
 */
#include "platform/storyboard.h"
#include "platform/logging.h"

#include <QHash>
#include <QPair>

#include <exception>

namespace platform {

namespace {

using Key = QPair<QString, QString>;

QHash<Key, Storyboard::Factory>& factories()
{
    // A function-local static is built on first use, so registrations made by static initializers
    // in other files still find a ready table, whatever order those files start in.
    static QHash<Key, Storyboard::Factory> table;
    return table;
}

} // namespace

void Storyboard::registerFactory(const QString& storyboard, const QString& identifier, Factory factory)
{
    factories().insert(Key(storyboard, identifier), std::move(factory));
}

bool Storyboard::hasFactory(const QString& storyboard, const QString& identifier)
{
    const auto it = factories().constFind(Key(storyboard, identifier));
    // A registered but empty std::function counts as no factory, the same as in instantiate().
    return it != factories().constEnd() && *it;
}

QObject* Storyboard::instantiate(const QString& storyboard, const QString& identifier)
{
    const auto it = factories().constFind(Key(storyboard, identifier));
    if (it == factories().constEnd() || !*it)
        return nullptr;
    // Any exception from the factory is logged here with the names involved, and the caller gets
    // nullptr.
    try {
        return (*it)();
    } catch (const std::exception& e) {
        qCWarning(lcPlatform, "storyboard \"%s\": making \"%s\" failed: %s", qPrintable(storyboard), qPrintable(identifier),
            e.what());
    } catch (...) {
        qCWarning(lcPlatform, "storyboard \"%s\": making \"%s\" failed", qPrintable(storyboard), qPrintable(identifier));
    }
    return nullptr;
}

void Storyboard::die(const QString& storyboard, const QString& identifier, const QByteArray& what)
{
    // qFatal ends the program, which keeps the [[noreturn]] promise of die().
    qFatal("storyboard \"%s\": cannot instantiate \"%s\" (%s)", qPrintable(storyboard), qPrintable(identifier),
        what.constData());
}

} // namespace platform
