/*
 * Runs a callback once, after a delay, for the last call() of a burst. A single-shot precise
 * QTimer carries the delay. call() restarts it, so each call pushes the run back, while cancel()
 * and the destructor stop it. The timer's timeout runs fire(), and any exception the callback
 * throws is logged instead of reaching the event loop.
 */
#include "debouncer.h"
#include "services/logging.h"

#include <QDebug>

#include <cmath>
#include <exception>
#include <limits>

namespace {

int delayMilliseconds(double seconds)
{
    // NaN, infinite, zero and negative delays become 0 ms, so the timer fires on a later turn of
    // the event loop.
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    // Rounded to the nearest millisecond. For example, 1.2345 s gives 1235 ms, and 0.0004 s gives
    // 0 ms.
    const double milliseconds = std::round(seconds * 1000);
    // Delays beyond the int range are clamped to INT_MAX milliseconds, about 24.8 days.
    return milliseconds >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(milliseconds);
}

} // namespace

Debouncer::Debouncer(double delaySeconds, Callback callback)
    : delay_(delaySeconds)
    , callback_(std::move(callback))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(delayMilliseconds(delaySeconds));
    // Captures `this`. The connection belongs to timer_, which is destroyed with the debouncer.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        try {
            fire();
        } catch (const std::exception& e) {
            qCWarning(lcServices) << "Debounced callback failed:" << e.what();
        } catch (...) {
            qCWarning(lcServices) << "Debounced callback failed with an unknown exception";
        }
    });
}

Debouncer::~Debouncer()
{
    timer_.stop();
}

void Debouncer::call()
{
    timer_.start(); // restarting replaces the pending run
}

void Debouncer::cancel()
{
    timer_.stop();
}

void Debouncer::fire()
{
    // A copy: the callback may destroy this debouncer (an owner replacing it).
    const Callback callback = callback_;
    if (callback)
        callback();
}
