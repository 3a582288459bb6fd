// Internal to vetch/: a full garbage collection put off until the application is idle, after
// scripts have let go of much text.
#pragma once

#include <QTimer>
#include <chrono>
#include <functional>

// A command over every line of a large outline replaces every line's text. What it lets go of
// (the old lines, and the script's records of them) has mostly lived long enough that only a
// full collection frees it, and the engine puts that off until its heap has about doubled: the
// same command again would take all its memory fresh from the system, page by page, and the
// process would grow by the outline's text at each. Told how much text went, this runs a full
// collection once that adds up to `threshold` characters and the application has had no more
// for `delay`: the next command reuses the memory.
class IdleCollection {
public:
    static constexpr qint64 defaultThreshold = qint64(1) << 21; // characters
    static constexpr std::chrono::milliseconds defaultDelay{400};

    explicit IdleCollection(std::function<void()> collect, qint64 threshold = defaultThreshold,
                            std::chrono::milliseconds delay = defaultDelay);

    // Scripts let go of about `characters` characters of text (those replaced by other text).
    // Past the threshold, each note puts the collection off by the delay again: it waits
    // for a pause, not for the first moment after the threshold.
    void noteReleasedText(qint64 characters);
    bool isPending() const { return m_timer.isActive(); }

private:
    void collectNow();

    std::function<void()> m_collect;
    qint64 m_threshold;
    qint64 m_released = 0; // since the last collection
    QTimer m_timer;
};
