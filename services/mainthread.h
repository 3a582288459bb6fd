#pragma once

#include <functional>

class QObject;

// Hops from a worker thread (a PathMonitor callback, say) to the main thread's event loop.
// Exceptions thrown by `task` are logged there, never passed to the event loop.

// Runs `task` on the main thread later; dropped when there is no application object.
void postToMainThread(std::function<void()> task);

// Runs `task` later on `context`'s thread (the main thread for the usual owners); dropped when
// `context` is destroyed first, so the task may use it freely. `context` must still exist while this
// is called: an owner that destroys its PathMonitor first (which waits for a running callback) is safe.
void postToMainThread(QObject* context, std::function<void()> task);
