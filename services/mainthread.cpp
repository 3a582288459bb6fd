/*
 * Queues tasks onto a QObject's thread through a queued invokeMethod. Each task is wrapped so that
 * any exception it throws is caught and logged, not passed to the event loop.
 */
#include "mainthread.h"
#include "services/logging.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>

#include <exception>

namespace {

void runGuarded(const std::function<void()>& task)
{
    try {
        task();
    } catch (const std::exception& e) {
        qCWarning(lcServices) << "Task on the main thread failed:" << e.what();
    } catch (...) {
        qCWarning(lcServices) << "Task on the main thread failed with an unknown exception";
    }
}

} // namespace

void postToMainThread(std::function<void()> task)
{
    // Without a QCoreApplication, instance() is null and the overload drops the task.
    postToMainThread(QCoreApplication::instance(), std::move(task));
}

void postToMainThread(QObject* context, std::function<void()> task)
{
    if (!context || !task)
        return;
    // The lambda is bound to context, so Qt discards it if context is destroyed before the queued
    // call runs.
    QMetaObject::invokeMethod(context, [task = std::move(task)] { runGuarded(task); }, Qt::QueuedConnection);
}
