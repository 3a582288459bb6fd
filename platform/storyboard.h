#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

// Interface objects made by name: each storyboard name and identifier has a factory function, registered
// at start-up by the code that defines the object.
namespace platform {

class Storyboard {
public:
    using Factory = std::function<QObject*()>;

    Storyboard() = delete;

    // Registers (or replaces) the factory for `identifier` in `storyboard`.
    static void registerFactory(const QString& storyboard, const QString& identifier, Factory factory);
    static bool hasFactory(const QString& storyboard, const QString& identifier);
    // A new object from the factory; nullptr when none is registered, or when it fails or answers nothing.
    // The caller owns the object.
    static QObject* instantiate(const QString& storyboard, const QString& identifier);

    // As instantiate(), for objects the program cannot run without: stops the program with a message
    // naming the identifier when nothing, or an object of another type, comes back.
    template <typename T>
    static T* instantiateOrDie(const QString& storyboard, const QString& identifier)
    {
        QObject* object = instantiate(storyboard, identifier);
        if (!object)
            die(storyboard, identifier, "nothing was made");
        T* typed = dynamic_cast<T*>(object);
        if (!typed)
            die(storyboard, identifier,
                QByteArray("made a ") + object->metaObject()->className() + ", not the type asked for");
        return typed;
    }

private:
    [[noreturn]] static void die(const QString& storyboard, const QString& identifier, const QByteArray& what);
};

} // namespace platform
