#pragma once

#include <QTimer>

#include <functional>

// Runs a callback once, `delay` seconds after the last call() of a burst. Main thread only: the
// timer runs on the event loop of the thread that made the debouncer.
//
// Destroying a debouncer cancels its pending timer: the callback never runs after destruction, so
// it may safely capture its owner. An owner that wants a last pending run calls fire() first.
class Debouncer
{
public:
    using Callback = std::function<void()>;

    Debouncer(double delaySeconds, Callback callback);
    Debouncer() = delete;
    ~Debouncer();
    Debouncer(const Debouncer&) = delete;
    Debouncer& operator=(const Debouncer&) = delete;

    // Replaces the pending timer, if any, with one that fires after `delay`.
    void call();
    // Forgets the pending timer, if any.
    void cancel();
    // Runs the callback now; the pending timer, if any, stays.
    void fire();

    double delay() const { return delay_; }
    const Callback& callback() const { return callback_; }
    bool isPending() const { return timer_.isActive(); }

private:
    double delay_;
    Callback callback_;
    QTimer timer_;
};
