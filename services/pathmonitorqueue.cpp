/*
 * Runs a serial task queue and inotify file watches together on one dedicated thread. The public
 * object and the thread each hold a shared_ptr to Core, so Core outlives the object when the
 * destructor detaches. run() polls an eventfd, which enqueue and the destructor write to, together
 * with the inotify descriptor. It then hands merged inotify masks to source handlers and runs the
 * tasks that are due. Every Core container is guarded by its mutex, and tasks and handlers are
 * called with the mutex released, so they may call back into the queue. Once stopping is set under
 * the lock, enqueue drops new tasks and addSource refuses new sources.
 */
#include "pathmonitorqueue.h"
#include "services/logging.h"

#include "quillet_config.h"

#include <QDebug>

#include <algorithm>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <vector>

#include <cerrno>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Without an eventfd the loop cannot be woken, so it looks at its tasks this often instead.
constexpr int kPollIntervalWithoutWakeMs = 20;

// An exception escaping a std::thread's function terminates the program, so each task and handler
// is wrapped here and a failure is only logged with the queue label.
void runGuarded(const QString& label, const std::function<void()>& task)
{
    try {
        task();
    } catch (const std::exception& e) {
        qCWarning(lcServices).noquote() << label << "task failed:" << e.what();
    } catch (...) {
        qCWarning(lcServices).noquote() << label << "task failed with an unknown exception";
    }
}

} // namespace

struct PathMonitorQueue::Core {
    // One registered source: several watchers can share a single kernel watch descriptor when they
    // watch the same file.
    struct Watcher {
        int sourceId;
        SourceHandler handler;
    };

    QString label;
    // Stays -1 when eventfd failed; pollTimeoutMs then caps every wait at
    // kPollIntervalWithoutWakeMs so new tasks are still picked up.
    int wakeFd = -1;
    // Stays -1 when inotify_init1 failed; addSource then returns nothing, and poll ignores the
    // negative descriptor.
    int inotifyFd = -1;

    std::mutex mutex;
    bool stopping = false;
    std::deque<Task> ready;
    // Delayed tasks keyed by due time; the multimap keeps equal times in insertion order and
    // begin() is the earliest.
    std::multimap<Clock::time_point, Task> timed;
    std::map<int, std::vector<Watcher>> watchersByWatch; // inotify watch descriptor -> sources
    // Reverse index from source id to watch descriptor; a source counts as live for deliver() only
    // while it has an entry here.
    std::map<int, int> watchBySource;
    int nextSourceId = 1;

    // Both descriptors are nonblocking, so draining inotify and reading the wake counter never
    // stall the loop.
    explicit Core(const QString& queueLabel)
        : label(queueLabel)
        , wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
        , inotifyFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (inotifyFd < 0)
            qCWarning(lcServices).noquote() << label << "cannot watch files:" << qt_error_string(errno);
    }

    ~Core()
    {
        if (wakeFd >= 0)
            ::close(wakeFd);
        if (inotifyFd >= 0)
            ::close(inotifyFd);
    }

    // Adding 1 to the eventfd counter makes it readable, which ends the loop's current poll wait.
    void wake()
    {
        if (wakeFd >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] auto written = ::write(wakeFd, &one, sizeof one);
        }
    }

    // A task due now or earlier goes to ready, a later one to timed; the wake comes after the lock
    // is released so the loop recomputes its timeout with the new entry.
    void enqueue(Clock::time_point when, Task task)
    {
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return; // the task is destroyed here, outside the lock
            if (when <= Clock::now())
                ready.push_back(std::move(task));
            else
                timed.emplace(when, std::move(task));
        }
        wake();
    }

    // Example: nothing ready and the earliest timed task due in 2.3 ms gives 3, because rounding
    // up keeps poll from returning before the task is due. Waits are capped at 60 s; an empty
    // queue gives -1, which waits until woken.
    int pollTimeoutMs()
    {
        std::lock_guard lock(mutex);
        int timeout = -1;
        if (!ready.empty()) {
            timeout = 0;
        } else if (!timed.empty()) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(timed.begin()->first - Clock::now());
            timeout = int(std::clamp<long long>(wait.count(), 0, 60'000));
        }
        // Without an eventfd, -1 or 500 become 20, while a shorter wait such as 5 is kept.
        if (wakeFd < 0 && (timeout < 0 || timeout > kPollIntervalWithoutWakeMs))
            timeout = kPollIntervalWithoutWakeMs;
        return timeout;
    }

    // Due work is taken out in one locked step and run unlocked, so tasks queued by these tasks
    // wait for the next loop pass; checking isStopping before each one drops the rest once the
    // destructor has set the flag.
    void runDueTasks()
    {
        std::deque<Task> due;
        {
            std::lock_guard lock(mutex);
            due.swap(ready);
            const auto now = Clock::now();
            while (!timed.empty() && timed.begin()->first <= now) {
                due.push_back(std::move(timed.begin()->second));
                timed.erase(timed.begin());
            }
        }
        for (auto& task : due) {
            if (isStopping())
                break;
            runGuarded(label, task);
        }
    }

    bool isStopping()
    {
        std::lock_guard lock(mutex);
        return stopping;
    }

    // Reads every pending inotify event and hands each source the union of its bits, so a burst
    // that arrived together is seen as one event set (a delete and a rename together are a delete).
    void readEvents()
    {
        // A linear search over a small vector keeps the first-arrival order that a map would lose.
        std::vector<std::pair<int, std::uint32_t>> masks; // in order of first arrival
        alignas(struct inotify_event) char buffer[16 * 1024];
        for (;;) {
            // Reads until the nonblocking descriptor has nothing left (or fails); each read
            // returns whole event records.
            const ssize_t length = ::read(inotifyFd, buffer, sizeof buffer);
            if (length <= 0)
                break;
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + offset);
                auto found = std::find_if(masks.begin(), masks.end(), [&](auto& entry) { return entry.first == event->wd; });
                if (found == masks.end())
                    masks.emplace_back(event->wd, event->mask);
                else
                    found->second |= event->mask;
                // Each record is the fixed header plus len bytes of name padding, so this steps to
                // the next record.
                offset += ssize_t(sizeof(struct inotify_event) + event->len);
            }
        }
        for (const auto& [watch, mask] : masks) {
            // The queue-overflow event carries watch descriptor -1 and belongs to no source.
            if (watch == -1 && (mask & IN_Q_OVERFLOW)) {
                // Events were lost: every source has to look for itself.
                std::vector<int> all;
                {
                    std::lock_guard lock(mutex);
                    for (const auto& entry : watchersByWatch)
                        all.push_back(entry.first);
                }
                // The ids are copied under the lock and delivered unlocked, because deliver takes
                // the lock itself.
                for (int each : all)
                    deliver(each, IN_Q_OVERFLOW);
            } else {
                deliver(watch, mask);
            }
        }
    }

    // The watcher list is copied under the lock and handlers run unlocked, so a handler may add or
    // remove sources; each source is rechecked first, so one removed by an earlier handler in the
    // same delivery is skipped.
    void deliver(int watch, std::uint32_t mask)
    {
        std::vector<Watcher> watchers;
        {
            std::lock_guard lock(mutex);
            auto found = watchersByWatch.find(watch);
            if (found == watchersByWatch.end())
                return; // a watch we removed ourselves
            watchers = found->second;
        }
        for (const auto& watcher : watchers) {
            {
                std::lock_guard lock(mutex);
                if (!watchBySource.count(watcher.sourceId))
                    continue;
            }
            runGuarded(label, [&] { watcher.handler(watcher.sourceId, mask); });
        }
        // Handled after the handlers, so they still receive the IN_IGNORED bit before the watch is
        // forgotten.
        if (mask & IN_IGNORED) {
            // The kernel dropped the watch (file gone or file system unmounted): forget it.
            std::lock_guard lock(mutex);
            auto found = watchersByWatch.find(watch);
            if (found != watchersByWatch.end()) {
                for (const auto& watcher : found->second)
                    watchBySource.erase(watcher.sourceId);
                watchersByWatch.erase(found);
            }
        }
    }

    // Each pass polls, clears the wake counter, delivers inotify events, then runs due tasks;
    // EINTR just starts another pass.
    void run()
    {
        while (!isStopping()) {
            struct pollfd fds[2] = {{wakeFd, POLLIN, 0}, {inotifyFd, POLLIN, 0}};
            const int result = ::poll(fds, 2, pollTimeoutMs());
            if (result < 0 && errno != EINTR) {
                qCWarning(lcServices).noquote() << label << "poll failed:" << qt_error_string(errno);
                break;
            }
            // Reading resets the eventfd counter to zero, so the next poll blocks again.
            if (result > 0 && (fds[0].revents & POLLIN)) {
                std::uint64_t count = 0;
                [[maybe_unused]] auto got = ::read(wakeFd, &count, sizeof count);
            }
            if (result > 0 && (fds[1].revents & POLLIN))
                readEvents();
            runDueTasks();
        }
        // Drop what is left here, outside the lock: a task's captures may own monitor state.
        std::deque<Task> dropped;
        std::multimap<Clock::time_point, Task> droppedTimed;
        std::map<int, std::vector<Watcher>> droppedWatchers;
        // The lock is declared after the three holders, so it is released first and the leftover
        // tasks and handlers are destroyed unlocked.
        std::lock_guard lock(mutex);
        dropped.swap(ready);
        droppedTimed.swap(timed);
        droppedWatchers.swap(watchersByWatch);
        watchBySource.clear();
    }
};

QString PathMonitorQueue::defaultLabel()
{
    return QStringLiteral(QUILLET_ID_PREFIX ".pathmonitor");
}

// The constructor is private, so std::make_shared cannot reach it.
std::shared_ptr<PathMonitorQueue> PathMonitorQueue::create(const QString& label)
{
    return std::shared_ptr<PathMonitorQueue>(new PathMonitorQueue(label));
}

PathMonitorQueue::PathMonitorQueue(const QString& label)
    : core_(std::make_shared<Core>(label))
{
    // The lambda holds its own copy of core_, which keeps Core alive while the thread runs even
    // after a detach.
    thread_ = std::thread([core = core_] {
        // Thread names are limited to 15 bytes; the end of the label is the telling part.
        const QByteArray name = core->label.toUtf8().right(15);
        pthread_setname_np(pthread_self(), name.constData());
        core->run();
    });
}

// Sets stopping and wakes the loop; run() ends after its current step and drops the leftovers on
// the queue thread.
PathMonitorQueue::~PathMonitorQueue()
{
    {
        std::lock_guard lock(core_->mutex);
        core_->stopping = true;
    }
    core_->wake();
    if (!thread_.joinable())
        return;
    // Released from one of its own tasks: the thread holds the core and ends after that task.
    if (isCurrent())
        thread_.detach();
    else
        thread_.join();
}

QString PathMonitorQueue::label() const
{
    return core_->label;
}

bool PathMonitorQueue::isCurrent() const
{
    return std::this_thread::get_id() == thread_.get_id();
}

void PathMonitorQueue::async(Task task)
{
    core_->enqueue(Clock::now(), std::move(task));
}

void PathMonitorQueue::asyncAfter(std::chrono::milliseconds delay, Task task)
{
    core_->enqueue(Clock::now() + delay, std::move(task));
}

// The mutex is held across inotify_add_watch, so the watch and its map entries appear together for
// deliver and removeSource. inotify returns the same descriptor for the same file, so such sources
// join one vector.
std::optional<int> PathMonitorQueue::addSource(const QByteArray& path, std::uint32_t mask, SourceHandler handler)
{
    std::lock_guard lock(core_->mutex);
    if (core_->inotifyFd < 0 || core_->stopping)
        return std::nullopt;
    // IN_MASK_ADD: another source may already watch the same file through the same watch.
    const int watch = ::inotify_add_watch(core_->inotifyFd, path.constData(), mask | IN_MASK_ADD);
    if (watch < 0)
        return std::nullopt;
    // Ids start at 1 and only grow, so a removed id is not reused.
    const int id = core_->nextSourceId++;
    core_->watchersByWatch[watch].push_back({id, std::move(handler)});
    core_->watchBySource[id] = watch;
    return id;
}

// The handler is moved into dropped, which is declared before the lock and so destroyed after it
// is released.
void PathMonitorQueue::removeSource(int sourceId)
{
    SourceHandler dropped; // destroyed after the lock is released
    std::lock_guard lock(core_->mutex);
    auto source = core_->watchBySource.find(sourceId);
    if (source == core_->watchBySource.end())
        return;
    const int watch = source->second;
    core_->watchBySource.erase(source);
    auto& watchers = core_->watchersByWatch[watch];
    auto found = std::find_if(watchers.begin(), watchers.end(), [&](auto& w) { return w.sourceId == sourceId; });
    if (found != watchers.end()) {
        dropped = std::move(found->handler);
        watchers.erase(found);
    }
    // The kernel watch goes only with its last source; the IN_IGNORED that follows finds no entry
    // in deliver and is skipped.
    if (watchers.empty()) {
        core_->watchersByWatch.erase(watch);
        ::inotify_rm_watch(core_->inotifyFd, watch);
    }
}
